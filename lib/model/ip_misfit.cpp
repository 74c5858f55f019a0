// SPDX-License-Identifier: Apache-2.0
#include "ip_misfit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

void chargeability_errors(const sounding& s, double* sd)
{
    std::vector<double> given;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& x = s.m[static_cast<std::size_t>(i)];
        if (x.has_ma && !x.masked && x.ma_error > 0) given.push_back(x.ma_error);
    }
    double median = 0;
    if (!given.empty()) {
        std::sort(given.begin(), given.end());
        const std::size_t h = given.size() / 2;
        median = given.size() % 2 == 1 ? given[h] : 0.5 * (given[h - 1] + given[h]);
    }
    for (int i = 1; i <= s.n; ++i) {
        const measurement& x = s.m[static_cast<std::size_t>(i)];
        sd[i] = x.has_ma ? (x.ma_error > 0 ? x.ma_error : median) : 0.0;
    }
}

ip_misfit chargeability_misfit(const sounding& s)
{
    ip_misfit f;
    std::vector<double> sd(static_cast<std::size_t>(s.n) + 1);
    chargeability_errors(s, sd.data());
    double sum = 0, chi = 0;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& x = s.m[static_cast<std::size_t>(i)];
        if (!x.has_ma || x.masked) continue;
        if (f.used == 0) f.unit = x.ma_unit;
        ++f.used;
        const double e = static_cast<double>(x.ma) - x.ma_calculated;
        sum += e * e;
        if (sd[static_cast<std::size_t>(i)] > 0) {
            f.weighted = true;
            chi += e * e / (sd[static_cast<std::size_t>(i)] * sd[static_cast<std::size_t>(i)]);
        }
    }
    if (f.used > 0) {
        f.rms = std::sqrt(sum / f.used);
        f.chi_square = f.weighted ? chi / f.used : 0.0;
    }
    return f;
}

std::string ip_misfit_words(const ip_misfit& f)
{
    char text[160];
    if (f.weighted)
        std::snprintf(text, sizeof text, "IP RMS %.2f %s, weighted misfit %.2f (chi-square per reading)",
                      f.rms, ip_unit_name(f.unit), f.chi_square);
    else
        std::snprintf(text, sizeof text, "IP RMS %.2f %s (unweighted)", f.rms, ip_unit_name(f.unit));
    return text;
}
