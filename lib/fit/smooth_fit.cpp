// SPDX-License-Identifier: Apache-2.0
#include "smooth_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "smooth_group.h"
#include "smooth_terms.h"
#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The deepest interface by default, in longest spacings: below what the
// readings see, so that the index can tell where they stop seeing.
constexpr double depth_reach = 3.0;

}  // namespace

std::string thin_layer_depths(double low, double high, int layers, double depth,
                              std::vector<double>& depths)
{
    depths.clear();
    if (!(high > 0)) return "no reading used has a positive spacing";
    const double first = low / 3.0;
    const double deepest = depth > 0 ? depth : depth_reach * high;
    if (!(deepest > first * 1.5))
        return "the deepest interface of the thin layers (" + std::to_string(deepest) +
               " m) is not below the first (" + std::to_string(first) + " m)";
    const bool given = layers > 0;
    if (!given)
        layers = std::clamp(static_cast<int>(std::lround(std::log10(deepest / first) * smooth_layers_per_decade)) + 2,
                            least_smooth_layers, most_smooth_layers);
    if (layers < least_smooth_layers || layers > most_smooth_layers)
        return "the thin layers are " + std::to_string(layers) + ", they should be " +
               std::to_string(least_smooth_layers) + " to " + std::to_string(most_smooth_layers);
    const int interfaces = layers - 1;
    for (int k = 0; k < interfaces; ++k)
        depths.push_back(first * std::pow(deepest / first, static_cast<double>(k) / (interfaces - 1)));
    return "";
}

std::string smooth_depths(const smooth_request& r, std::vector<double>& depths)
{
    depths.clear();
    if (!r.depths.empty()) {  // given, the same for every station of a profile
        for (std::size_t k = 0; k < r.depths.size(); ++k)
            if (!(r.depths[k] > 0) || (k > 0 && !(r.depths[k] > r.depths[k - 1])))
                return "the depths of the thin layers given do not increase from above 0";
        if (!held_depths(r).empty()) return "held depths need thin layers of the station's own";
        if (static_cast<int>(r.depths.size()) + 1 > most_smooth_layers)
            return "more than " + std::to_string(most_smooth_layers) + " thin layers";
        depths = r.depths;
        return "";
    }
    double low = 0, high = 0;
    spacing_range(r.snd, low, high);
    if (const std::string p = thin_layer_depths(low, high, r.layers, r.depth, depths); !p.empty())
        return p;
    // Each held depth takes the place of its nearest interface (in log depth).
    for (double d : held_depths(r)) {
        if (!(d > 0)) continue;
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < depths.size(); ++k)
            if (std::fabs(std::log(depths[k] / d)) < std::fabs(std::log(depths[nearest] / d)))
                nearest = k;
        depths[nearest] = d;
    }
    for (std::size_t k = 1; k < depths.size(); ++k)
        if (!(depths[k] > depths[k - 1]))
            return "the held depths are too close together for the thin layers; give more layers";
    return "";
}

std::string smooth_problem(const smooth_request& r)
{
    if (!known_array(r.set.array_type))
        return "the array type is " + std::to_string(array_digit(r.set.array_type)) + ", it should be 1 to 4";
    if (r.set.rms_method != 1 && r.set.rms_method != 2)
        return "the RMS method is " + std::to_string(r.set.rms_method) +
               "; a fit needs 1 (log scale) or 2 (linear scale)";
    if (r.snd.n < 1 || r.snd.n > max_measurements) return "the sounding has no readings";
    if (!(r.error_floor >= 0 && r.error_floor < 1)) return "the error floor should be from 0 to below 100 %";
    if (!(r.bounds.rho_low >= 0 && r.bounds.rho_high >= 0 && r.bounds.depth_low >= 0 &&
          r.bounds.depth_high >= 0))
        return "the bounds of the fit are not positive";
    for (int i = 1; i <= r.snd.n; ++i)
        if (!r.snd.m[at(i)].masked && !(r.snd.m[at(i)].observed > 0))
            return "reading " + std::to_string(i) + " has no positive observed value";
    const settings box = bounded_settings(r.set, r.bounds);
    if (!(box.ymin > 0 && box.ymax > box.ymin)) return "the resistivity bounds are empty";
    smooth_setup s;
    return make_smooth_setup(r, s);
}

smooth_result smooth_fit(const smooth_request& r)
{
    const auto t0 = std::chrono::steady_clock::now();
    smooth_group g;
    g.setups.resize(1);
    make_smooth_setup(r, g.setups[0]);
    g.setups[0].threads = r.threads > 0 ? r.threads : default_pool_threads();
    g.index = r.index;
    g.rougher = r.rougher;
    g.cancel = r.cancel;
    smooth_group_result fit = fit_smooth_group(g);
    smooth_result out = fit.stations[0];
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

bool investigation_depth(const std::vector<double>& top, const std::vector<double>& index,
                         double cutoff, double& depth)
{
    const std::size_t n = top.size();
    depth = n > 1 ? top[n - 1] : 0.0;
    if (n < 2 || index.size() != n) return false;
    // In log depth a layer's middle is the geometric mean of its top and
    // bottom; the first layer (top 0) and the half-space take the ratio of
    // their neighbours.
    std::vector<double> middle(n);
    for (std::size_t k = 1; k + 1 < n; ++k) middle[k] = std::sqrt(top[k] * top[k + 1]);
    const double ratio = n > 2 ? top[2] / top[1] : 2.0;
    middle[0] = top[1] / std::sqrt(ratio);
    middle[n - 1] = top[n - 1] * std::sqrt(ratio);
    if (index[0] >= cutoff) {
        depth = middle[0];
        return true;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if (index[k] < cutoff) continue;
        const double f = (cutoff - index[k - 1]) / (index[k] - index[k - 1]);
        depth = middle[k - 1] * std::pow(middle[k] / middle[k - 1], f);
        return true;
    }
    return false;
}
