// SPDX-License-Identifier: Apache-2.0
#include "smooth_lateral.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "smooth_group.h"
#include "smooth_terms.h"
#include "worker_pool.h"

namespace {

// The stations' requests on the profile's thin layers.
std::vector<smooth_request> on_profile_layers(const std::vector<smooth_station>& stations,
                                              const std::vector<double>& depths)
{
    std::vector<smooth_request> out;
    for (const smooth_station& s : stations) {
        out.push_back(s.request);
        out.back().depths = depths;
    }
    return out;
}

}  // namespace

std::string smooth_profile_depths(const std::vector<smooth_station>& stations,
                                  const smooth_profile_options& o, std::vector<double>& depths)
{
    double low = 0, high = 0;
    for (const smooth_station& s : stations) {
        double l = 0, h = 0;
        spacing_range(s.request.snd, l, h);
        if (l > 0 && (low == 0 || l < low)) low = l;
        high = std::max(high, h);
    }
    return thin_layer_depths(low, high, o.layers, o.depth, depths);
}

std::string smooth_profile_problem(const std::vector<smooth_station>& stations,
                                   const smooth_profile_options& o)
{
    if (stations.size() < 2) return "a profile fitted together needs two stations or more";
    if (!(o.tie > 0.0) || !std::isfinite(o.tie))
        return "the relative standard deviation of the ties should be above 0";
    for (std::size_t i = 1; i < stations.size(); ++i)
        if (!(stations[i].position > stations[i - 1].position))
            return "the positions of stations " + std::to_string(i) + " and " + std::to_string(i + 1) +
                   " do not increase";
    std::vector<double> depths;
    if (const std::string p = smooth_profile_depths(stations, o, depths); !p.empty()) return p;
    const std::vector<smooth_request> requests = on_profile_layers(stations, depths);
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (const std::string p = smooth_problem(requests[i]); !p.empty())
            return "station " + std::to_string(i + 1) + ": " + p;
    return "";
}

smooth_profile_result smooth_profile_fit(const std::vector<smooth_station>& stations,
                                         const smooth_profile_options& o)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<double> depths;
    smooth_profile_depths(stations, o, depths);
    const std::vector<smooth_request> requests = on_profile_layers(stations, depths);
    smooth_group g;
    g.setups.resize(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) make_smooth_setup(requests[i], g.setups[i]);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < stations.size(); ++i) gaps.push_back(stations[i].position - stations[i - 1].position);
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    for (double gap : gaps) g.tie_sd.push_back(std::log10(1.0 + o.tie) * std::sqrt(gap / typical));
    g.threads = o.threads > 0 ? o.threads : default_pool_threads();
    g.index = o.index;
    g.cancel = o.cancel;
    const smooth_group_result fit = fit_smooth_group(g);
    smooth_profile_result out;
    out.stations = fit.stations;
    out.weight = fit.weight;
    out.target_reached = fit.target_reached;
    out.chi_square = fit.chi_square;
    out.solves = fit.solves;
    out.cancelled = fit.cancelled;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}
