// SPDX-License-Identifier: Apache-2.0
#include "smooth_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The deepest interface by default, in longest spacings: below what the
// readings see, so that the index can tell where they stop seeing.
constexpr double depth_reach = 3.0;

}  // namespace

void spacing_range(const sounding& snd, double& low, double& high)
{
    low = 0;
    high = 0;
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[at(i)];
        if (m.masked || !(m.spacing > 0)) continue;
        if (low == 0 || m.spacing < low) low = m.spacing;
        high = std::max(high, static_cast<double>(m.spacing));
    }
}

std::vector<double> held_depths(const smooth_request& r)
{
    std::vector<double> out;
    const layer_model& hm = r.held_model;
    bool chain = true;  // every thickness above is held
    for (int k = 1; k < hm.nl; ++k) {
        chain = chain && r.held.t[at(k)];
        if (r.held.d[at(k)] || chain) out.push_back(hm.d[at(k)]);
    }
    return out;
}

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
