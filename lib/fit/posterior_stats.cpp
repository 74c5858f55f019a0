// SPDX-License-Identifier: Apache-2.0
#include "posterior_stats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

struct moments {
    double mean = 0, variance = 0;  // the variance with n - 1
};

moments moments_of(const double* x, std::size_t n)
{
    moments m;
    for (std::size_t i = 0; i < n; ++i) m.mean += x[i];
    m.mean /= static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) m.variance += (x[i] - m.mean) * (x[i] - m.mean);
    m.variance /= static_cast<double>(n - 1);
    return m;
}

// The integrated autocorrelation time of one chain: 1 + 2 sum of the
// autocorrelations, summed in pairs while the pairs stay positive.
double autocorrelation_time(const std::vector<double>& x)
{
    const std::size_t n = x.size();
    const moments m = moments_of(x.data(), n);
    if (!(m.variance > 0)) return 1.0;
    auto rho = [&](std::size_t lag) {
        double s = 0;
        for (std::size_t i = 0; i + lag < n; ++i) s += (x[i] - m.mean) * (x[i + lag] - m.mean);
        return s / (static_cast<double>(n) * m.variance * (static_cast<double>(n - 1) / n));
    };
    double tau = -1.0;  // the pair of lag 0 and 1 gives 1 + 2 rho_1 after adding rho_0 twice
    for (std::size_t lag = 0; lag + 1 < n; lag += 2) {
        const double pair = rho(lag) + rho(lag + 1);
        if (!(pair > 0)) break;
        tau += 2.0 * pair;
    }
    return tau < 1.0 ? 1.0 : tau;
}

}  // namespace

double split_scale_reduction(const std::vector<std::vector<double>>& chains)
{
    std::vector<moments> halves;
    std::size_t n = std::numeric_limits<std::size_t>::max();
    for (const std::vector<double>& c : chains) n = std::min(n, c.size() / 2);
    if (chains.empty() || n < 2) return std::numeric_limits<double>::quiet_NaN();
    for (const std::vector<double>& c : chains) {
        halves.push_back(moments_of(c.data(), n));
        halves.push_back(moments_of(c.data() + n, n));
    }
    const double m = static_cast<double>(halves.size());
    double w = 0, mean = 0;
    for (const moments& h : halves) {
        w += h.variance / m;
        mean += h.mean / m;
    }
    double b = 0;  // B / n: the variance of the halves' means
    for (const moments& h : halves) b += (h.mean - mean) * (h.mean - mean) / (m - 1);
    if (!(w > 0)) return b > 0 ? std::numeric_limits<double>::infinity() : 1.0;
    const double nn = static_cast<double>(n);
    return std::sqrt(((nn - 1) / nn * w + b) / w);
}

double effective_sample_size(const std::vector<std::vector<double>>& chains)
{
    double ess = 0;
    for (const std::vector<double>& c : chains)
        if (c.size() >= 2) ess += static_cast<double>(c.size()) / autocorrelation_time(c);
    return ess;
}
