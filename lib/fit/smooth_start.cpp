// SPDX-License-Identifier: Apache-2.0
#include "smooth_start.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// A run of steps of one sign: thin-layer interfaces first..last (interface
// k between thin layers k and k+1) and the change of log10 resistivity over
// it.
struct run {
    std::size_t first = 0, last = 0;
    double change = 0;
    int pieces = 0;  // interfaces of the start model placed in it
};

std::vector<run> runs_of(const std::vector<double>& log_rho)
{
    std::vector<run> out;
    for (std::size_t k = 0; k + 1 < log_rho.size(); ++k) {
        const double step = log_rho[k + 1] - log_rho[k];
        if (!out.empty() && (step == 0 || (step > 0) == (out.back().change > 0))) {
            out.back().last = k;
            out.back().change += step;
        } else {
            out.push_back({k, k, step, 0});
        }
    }
    return out;
}

// The interfaces of thin layers with the largest steps, local largest steps
// (larger than both neighbours) before the others.
std::vector<std::size_t> peak_interfaces(const std::vector<double>& log_rho, int nl)
{
    const std::size_t n = log_rho.size();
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
    return chosen;
}

// The nl-layer model of the thin layers cut at the interfaces chosen, each
// layer the mean log10 resistivity of its thin layers.
layer_model model_cut_at(std::vector<std::size_t> chosen, const std::vector<double>& top,
                         const std::vector<double>& log_rho, int nl)
{
    const std::size_t n = top.size();
    layer_model m;
    m.nl = nl;
    std::sort(chosen.begin(), chosen.end());
    // Two interfaces of one thin-layer interface move apart, within the model.
    for (std::size_t i = 1; i < chosen.size(); ++i)
        if (chosen[i] <= chosen[i - 1]) chosen[i] = chosen[i - 1] + 1;
    for (std::size_t i = chosen.size(); i-- > 0;) {
        const std::size_t limit = n - 2 - (chosen.size() - 1 - i);
        if (chosen[i] > limit) chosen[i] = limit;
    }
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

// The interfaces by the runs' changes.
std::vector<std::size_t> run_interfaces(const std::vector<double>& log_rho, int nl)
{
    // The interfaces go to the runs by their change: each next one to the
    // run whose change per interface it would leave largest.
    std::vector<run> runs = runs_of(log_rho);
    std::vector<std::size_t> chosen;
    for (int placed = 0; placed < nl - 1 && !runs.empty(); ++placed) {
        run* best = &runs.front();
        for (run& r : runs)
            if (std::fabs(r.change) / (r.pieces + 1) > std::fabs(best->change) / (best->pieces + 1))
                best = &r;
        ++best->pieces;
    }
    // Within a run of p interfaces, each where the run's change reaches
    // j/(p+1) of its whole (one interface: the middle of the transition).
    for (const run& r : runs) {
        for (int j = 1; j <= r.pieces; ++j) {
            const double want = std::fabs(r.change) * j / (r.pieces + 1);
            double sum = 0;
            std::size_t at = r.last;
            for (std::size_t k = r.first; k <= r.last; ++k) {
                sum += std::fabs(log_rho[k + 1] - log_rho[k]);
                if (sum >= want) {
                    at = k;
                    break;
                }
            }
            chosen.push_back(at);
        }
    }
    return chosen;
}

}  // namespace

std::vector<layer_model> smooth_starts(const std::vector<double>& top,
                                       const std::vector<double>& log_rho, int nl)
{
    if (top.size() < static_cast<std::size_t>(nl) + 1 || log_rho.size() != top.size()) return {};
    std::vector<layer_model> out = {model_cut_at(run_interfaces(log_rho, nl), top, log_rho, nl)};
    const layer_model peaks = model_cut_at(peak_interfaces(log_rho, nl), top, log_rho, nl);
    if (peaks.d != out[0].d) out.push_back(peaks);
    return out;
}
