// SPDX-License-Identifier: Apache-2.0
#include "smooth_start.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

layer_model smooth_start(const std::vector<double>& top, const std::vector<double>& log_rho, int nl)
{
    const std::size_t n = top.size();
    layer_model m;
    m.nl = nl;
    // Interface k lies between thin layers k and k+1, at depth top[k+1].
    struct step {
        std::size_t k;
        double size;
        bool peak;
    };
    std::vector<step> steps;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double size = std::fabs(log_rho[k + 1] - log_rho[k]);
        const double before = k > 0 ? std::fabs(log_rho[k] - log_rho[k - 1]) : -1.0;
        const double after = k + 2 < n ? std::fabs(log_rho[k + 2] - log_rho[k + 1]) : -1.0;
        steps.push_back({k, size, size >= before && size > after});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const step& a, const step& b) {
        if (a.peak != b.peak) return a.peak;
        return a.size > b.size;
    });
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < steps.size() && static_cast<int>(chosen.size()) < nl - 1; ++i)
        chosen.push_back(steps[i].k);
    std::sort(chosen.begin(), chosen.end());
    // Each layer: the mean log10 resistivity of its thin layers.
    std::size_t first = 0;
    for (int i = 1; i <= nl; ++i) {
        const std::size_t last = i < nl ? chosen[static_cast<std::size_t>(i - 1)] : n - 1;
        double sum = 0;
        for (std::size_t k = first; k <= last; ++k) sum += log_rho[k];
        m.r[static_cast<std::size_t>(i)] =
            static_cast<float>(std::pow(10.0, sum / static_cast<double>(last - first + 1)));
        if (i < nl) m.d[static_cast<std::size_t>(i)] = static_cast<float>(top[last + 1]);
        first = last + 1;
    }
    return m;
}
