// SPDX-License-Identifier: Apache-2.0
#include "fit_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fortran_write.h"

namespace {

// Layer, interface and solver numbers are ints here; a negative one would wrap to a huge index, so
// the -1 entries of value_of are sorted out before they get here.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The thinnest layer the fit may make: depths written with three decimals
// still increase, also after each is rounded to single precision, at any
// depth of the range (a float at 100 km is only 8 mm apart from the next,
// so a part of the deepest depth the range allows is added).
constexpr double least_thickness = 0.002;
// With a range ending at 1000 m the least thickness is 0.002 + 0.001 = 0.003 m; at 100 km it is
// 0.002 + 0.1 = 0.102 m.
constexpr double least_relative_thickness = 1e-6;

// Below this a relative error (after the floor) is taken as this, so that
// a weight stays finite for an error of 0 with --error-floor 0.
constexpr double least_error = 1e-6;

std::string number_text(double v) { return free_number(static_cast<float>(v)); }

}  // namespace

// Each end is replaced on its own, the resistivities going to y and the depths to x, so a box may
// give one end and leave the others to the form.
settings bounded_settings(const settings& set, const fit_bounds& b)
{
    settings s = set;
    if (b.rho_low > 0) s.ymin = static_cast<float>(b.rho_low);
    if (b.rho_high > 0) s.ymax = static_cast<float>(b.rho_high);
    if (b.depth_low > 0) s.xmin = static_cast<float>(b.depth_low);
    if (b.depth_high > 0) s.xmax = static_cast<float>(b.depth_high);
    return s;
}

// Items are marked in held as they are read, so after an error those before the bad one stay
// marked. An empty list holds nothing and is no error.
std::string parse_held_list(const std::string& list, int nl, held_parameters& held)
{
    if (list.empty()) return "";
    std::size_t pos = 0;
    // The <= gives a trailing comma one more turn: "r1," leaves pos at 3, the size, and the empty
    // item is reported. After a last item without a comma pos is size + 1 and the loop ends.
    while (pos <= list.size()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = list.substr(pos, comma - pos);
        pos = comma + 1;
        if (item.empty()) return "an empty name in the list \"" + list + "\"";
        const char kind = item[0];
        const std::string digits = item.substr(1);
        // Two digits at most keep std::stoi within an int, and the digit test refuses signs and
        // blanks. The number can still be as large as 99, so it is compared with nl before it
        // indexes held.
        const bool numeric = !digits.empty() && digits.size() <= 2 &&
                             std::all_of(digits.begin(), digits.end(),
                                         [](char c) { return c >= '0' && c <= '9'; });
        if ((kind != 'r' && kind != 'd' && kind != 't') || !numeric)
            return "\"" + item + "\" is not a parameter; use r1..r" + std::to_string(nl) +
                   " (resistivity), d1..d" + std::to_string(nl - 1) + " (depth) or t1..t" +
                   std::to_string(nl - 1) + " (thickness)";
        const int k = std::stoi(digits);
        if (kind == 'r') {
            if (k < 1 || k > nl)
                return "\"" + item + "\": the model has layers 1 to " + std::to_string(nl);
            held.r[at(k)] = true;
        } else {
            // The last layer is a half-space with neither lower interface nor thickness, so with
            // nl = 1 every d and t is refused.
            if (k < 1 || k > nl - 1)
                return "\"" + item + "\": the model has " +
                       (kind == 'd' ? std::string("interfaces") : std::string("layers above the half-space")) +
                       " 1 to " + std::to_string(nl - 1);
            (kind == 'd' ? held.d : held.t)[at(k)] = true;
        }
    }
    return "";
}

// parameter_value counts on this order: for nl = 3 it is r1, r2, r3, d1, d2.
std::vector<std::string> parameter_names(int nl)
{
    std::vector<std::string> names;
    for (int i = 1; i <= nl; ++i) names.push_back("r" + std::to_string(i));
    for (int k = 1; k <= nl - 1; ++k) names.push_back("d" + std::to_string(k));
    return names;
}

// Settles first which depths are fixed, then the least thickness, and only then the solver values,
// whose bounds need both. When it returns a reason the map is only partly filled. add_readings
// comes afterwards, since it appends the segment factors behind these values.
std::string make_parameter_map(const settings& set, const layer_model& start,
                               const held_parameters& held, parameter_map& map)
{
    const int nl = start.nl;
    map = {};
    map.nl = nl;
    map.xmin = set.xmin;
    map.xmax = set.xmax;
    const double ymin = set.ymin, ymax = set.ymax;

    for (int i = 1; i <= nl; ++i) {
        const double r = start.r[at(i)];
        // A held value is refused rather than moved, because to_values and start_values clamp free
        // values only.
        if (held.r[at(i)] && (r < ymin || r > ymax))
            return "the held resistivity r" + std::to_string(i) + " = " + number_text(r) +
                   " is outside the resistivity range " + number_text(ymin) + " to " +
                   number_text(ymax);
        // One value is pushed per layer, held or not, so that r[i] is solver value i - 1 wherever
        // the map is read.
        map.held.push_back(held.r[at(i)]);
        map.lower.push_back(std::log(ymin));
        map.upper.push_back(std::log(ymax));
    }

    double above = 0.0;
    for (int k = 1; k <= nl - 1; ++k) {
        const double d = start.d[at(k)];
        // Written as a negation so that a NaN depth is refused too. Positive thicknesses are what
        // to_values needs to take their logs.
        if (!(d - above > 0.0))
            return "the depths of the start model do not increase (d" + std::to_string(k) +
                   " = " + number_text(d) + ")";
        above = d;
    }

    // Held depths, and the depths that held thicknesses tie to them.
    for (int k = 1; k <= nl - 1; ++k) map.depth_held[at(k)] = held.d[at(k)] || (k == 1 && held.t[1]);
    // A held thickness ties the depths at its top and bottom: if one is held, so is the other. The
    // ties can run upwards, hence the repeated passes: with d3, t3 and t2 held, the first pass
    // holds d2 and the second d1. Each further pass needs a newly held depth, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int k = 2; k <= nl - 1; ++k) {
            if (!held.t[at(k)] || map.depth_held[at(k)] == map.depth_held[at(k - 1)]) continue;
            map.depth_held[at(k)] = map.depth_held[at(k - 1)] = true;
            changed = true;
        }
    }
    // A layer that the held values fix keeps its thickness, however thin.
    map.min_thickness = least_thickness + least_relative_thickness * map.xmax;
    // The minimum is one number for the whole model, so a thinner fixed layer lowers it for the
    // free layers as well; otherwise depths_usable would refuse every model with that layer. A
    // layer is fixed when its thickness is held or when the depths on both its sides are.
    for (int k = 1; k <= nl - 1; ++k) {
        const bool fixed = held.t[at(k)] || (map.depth_held[at(k)] && (k == 1 || map.depth_held[at(k - 1)]));
        const double top = k > 1 ? static_cast<double>(start.d[at(k - 1)]) : 0.0;
        if (fixed) map.min_thickness = std::min(map.min_thickness, start.d[at(k)] - top);
    }
    for (int k = 1; k <= nl - 1; ++k) {
        const double d = start.d[at(k)];
        if (map.depth_held[at(k)]) {
            if (d < map.xmin || d > map.xmax)
                return std::string("the held ") + (held.d[at(k)] ? "depth d" : "thickness t") +
                       std::to_string(k) + " puts the depth of interface " + std::to_string(k) +
                       " at " + number_text(d) + ", outside the distance range " +
                       number_text(map.xmin) + " to " + number_text(map.xmax);
            map.held_depth[at(k)] = d;
            map.value_of[at(k)] = -1;
            continue;
        }
        // The index is taken before the push. With nl = 3 and d1 held, interface 1 has -1 and
        // interface 2 gets value 3, right after the resistivities.
        map.value_of[at(k)] = static_cast<int>(map.held.size());
        map.held.push_back(held.t[at(k)]);
        const bool top = k == 1;
        // The first layer's thickness is itself a depth and takes the distance range. A deeper
        // layer has at least xmin above it, so it can be at most xmax - xmin thick.
        map.lower.push_back(std::log(top ? map.xmin : map.min_thickness));
        map.upper.push_back(std::log(map.xmax - (top ? 0.0 : map.xmin)));
    }
    // A held thickness keeps its value only where it fits the range.
    const model_values mv = model_values_of(start);
    for (int k = 1; k <= nl - 1; ++k) {
        const int j = map.value_of[at(k)];
        // A held thickness without a solver value lies between held depths, which were checked
        // above.
        if (j < 0 || !held.t[at(k)]) continue;
        const double t = mv.d[at(k)] - (k > 1 ? mv.d[at(k - 1)] : 0.0);
        if (std::log(t) < map.lower[at(j)] || std::log(t) > map.upper[at(j)])
            return "the held thickness t" + std::to_string(k) + " = " + number_text(t) +
                   " does not fit the distance range " + number_text(map.xmin) + " to " +
                   number_text(map.xmax);
    }
    return "";
}

std::string add_readings(parameter_map& map, const settings& set, const sounding& snd,
                         bool shift, float reference_mn2, const reading_weights& weights)
{
    const std::size_t n = at(snd.n);
    map.weight.assign(n + 1, 0.0);
    map.factor_of.assign(n + 1, -1);
    map.factors = 0;
    map.factor_mn2.clear();
    map.used = 0;
    std::vector<double> errors;
    for (std::size_t i = 1; i <= n; ++i) {
        if (snd.m[i].masked) continue;
        ++map.used;
        if (snd.m[i].error > 0) errors.push_back(snd.m[i].error);
    }
    if (map.used == 0) return "every reading is masked";
    map.weighted = weights.use && !errors.empty();
    map.error_floor = map.weighted ? std::max(weights.floor, 0.0) : 0.0;
    if (map.weighted) {
        std::sort(errors.begin(), errors.end());
        const double median = errors[errors.size() / 2];
        // The standard deviation of a residual: of log10 for method 1.
        auto sd_of = [&](double relative) {
            return set.rms_method == 1 ? std::log10(1.0 + relative) : relative;
        };
        double sum = 0.0;
        for (std::size_t i = 1; i <= n; ++i) {
            if (snd.m[i].masked) continue;
            const double relative = snd.m[i].error > 0 ? snd.m[i].error : median;
            const double sd = sd_of(std::max({relative, map.error_floor, least_error}));
            map.weight[i] = 1.0 / sd;
            sum += map.weight[i] * map.weight[i];
        }
        map.reference_sd = std::sqrt(sum / map.used);
        for (double& w : map.weight) w /= map.reference_sd;
        map.reference_sd = 1.0 / map.reference_sd;
    } else {
        for (std::size_t i = 1; i <= n; ++i) map.weight[i] = snd.m[i].masked ? 0.0 : 1.0;
    }
    if (!shift) return "";
    if (set.array_type != array_kind::symmetric) return "segments are those of MN/2, of array type 3 only";

    // Segments: the readings of one MN/2 (used ones counted).
    std::vector<float> mn2;
    std::vector<int> count;
    for (std::size_t i = 1; i <= n; ++i) {
        if (snd.m[i].masked) continue;
        const auto it = std::find(mn2.begin(), mn2.end(), snd.m[i].inner);
        if (it == mn2.end()) {
            mn2.push_back(snd.m[i].inner);
            count.push_back(1);
        } else {
            ++count[at(static_cast<int>(it - mn2.begin()))];
        }
    }
    std::size_t reference = 0;
    if (reference_mn2 > 0) {
        const auto it = std::find(mn2.begin(), mn2.end(), reference_mn2);
        if (it == mn2.end())
            return "no reading has MN/2 = " + number_text(reference_mn2);
        reference = static_cast<std::size_t>(it - mn2.begin());
    } else {
        for (std::size_t s = 1; s < mn2.size(); ++s)
            if (count[s] > count[reference]) reference = s;
    }
    for (std::size_t s = 0; s < mn2.size(); ++s) {
        if (s == reference || count[s] < 2) continue;
        const int j = static_cast<int>(map.held.size());
        map.held.push_back(false);
        map.lower.push_back(-std::log(greatest_segment_factor));
        map.upper.push_back(std::log(greatest_segment_factor));
        map.factor_mn2.push_back(mn2[s]);
        ++map.factors;
        for (std::size_t i = 1; i <= n; ++i)
            if (!snd.m[i].masked && snd.m[i].inner == mn2[s]) map.factor_of[i] = j;
    }
    if (map.factors == 0)
        return "no MN/2 segment of two or more readings besides the reference to shift";
    return "";
}

// Leaves factors empty, which to_values reads as logs of 0, that is, unshifted segments.
model_values model_values_of(const layer_model& model)
{
    model_values mv;
    for (int i = 1; i <= model.nl; ++i) mv.r[at(i)] = model.r[at(i)];
    for (int k = 1; k <= model.nl - 1; ++k) mv.d[at(k)] = model.d[at(k)];
    return mv;
}

// Pushes the values in the order the map was built in: resistivities, thicknesses above the
// interfaces not held, factors. The depths must increase: 5 m and 12 m give log 5 and log 7. Held
// values are not clamped.
std::vector<double> to_values(const parameter_map& map, const model_values& model)
{
    std::vector<double> v;
    for (int i = 1; i <= map.nl; ++i) v.push_back(std::log(model.r[at(i)]));
    for (int k = 1; k <= map.nl - 1; ++k)
        if (map.value_of[at(k)] >= 0)
            v.push_back(std::log(model.d[at(k)] - (k > 1 ? model.d[at(k - 1)] : 0.0)));
    for (int f = 0; f < map.factors; ++f)
        v.push_back(at(f) < model.factors.size() ? model.factors[at(f)] : 0.0);
    for (std::size_t j = 0; j < v.size(); ++j)
        if (!map.held[j]) v[j] = std::clamp(v[j], map.lower[j], map.upper[j]);
    return v;
}

// Depths are summed from the surface down, so a change in one thickness moves all interfaces below
// it as far as the next held depth. That one does not give way: values within their bounds can
// still put an interface below it, which is what depths_usable finds out.
model_values from_values(const parameter_map& map, const double* values)
{
    model_values mv;
    for (int i = 1; i <= map.nl; ++i) mv.r[at(i)] = std::exp(values[i - 1]);
    double above = 0.0;
    for (int k = 1; k <= map.nl - 1; ++k) {
        const int j = map.value_of[at(k)];
        mv.d[at(k)] = j < 0 ? map.held_depth[at(k)] : above + std::exp(values[j]);
        above = mv.d[at(k)];
    }
    const std::size_t first = map.held.size() - at(map.factors);
    for (int f = 0; f < map.factors; ++f) mv.factors.push_back(values[first + at(f)]);
    return mv;
}

// Works in two passes: downwards, each free interface is pushed below the one above it; upwards,
// it is lifted clear of the one below. Held depths stay put in both.
model_values start_values(const parameter_map& map, const settings& set, const layer_model& start)
{
    model_values mv = model_values_of(start);
    const int nl = map.nl;
    for (int i = 1; i <= nl; ++i)
        if (!map.held[at(i - 1)])
            mv.r[at(i)] = std::clamp(mv.r[at(i)], static_cast<double>(set.ymin),
                                     static_cast<double>(set.ymax));
    // An interface that moves freely: not held and not under a held thickness.
    auto free = [&](int k) {
        const int j = map.value_of[at(k)];
        return j >= 0 && !map.held[at(j)];
    };
    // Twice the minimum, so that a depth moved here does not start right at the thickness limit.
    const double gap = 2.0 * map.min_thickness;
    double above = 0.0;
    for (int k = 1; k <= nl - 1; ++k) {
        // Taken from the start model, not from mv, so that a held thickness survives when the
        // interface above it has been moved.
        const double thickness = static_cast<double>(start.d[at(k)]) - (k > 1 ? start.d[at(k - 1)] : 0.0);
        if (map.depth_held[at(k)]) {
            mv.d[at(k)] = start.d[at(k)];
        } else if (!free(k)) {
            mv.d[at(k)] = above + thickness;  // a held thickness
        } else {
            // (with no room left the depth goes to the range's end, and the
            // model is then refused as unusable)
            mv.d[at(k)] = std::min(std::max(mv.d[at(k)], std::max(map.xmin, above + gap)), map.xmax);
        }
        above = mv.d[at(k)];
    }
    // The added gap cancels for the deepest interface, which may lie at xmax itself. With xmax =
    // 100 the gap is 0.0042 m when no fixed layer is thinner; free depths of 150 and 200 both come
    // to 100 on the way down, and the upper one is then lifted to 99.9958.
    double below = map.xmax + gap;
    for (int k = nl - 1; k >= 1; --k) {
        if (free(k)) mv.d[at(k)] = std::min(mv.d[at(k)], below - gap);
        below = mv.d[at(k)];
    }
    return mv;
}

bool depths_usable(const parameter_map& map, const model_values& mv)
{
    double above = 0.0;
    for (int k = 1; k <= map.nl - 1; ++k) {
        // The negated test also refuses NaN depths.
        if (!(mv.d[at(k)] - above >= map.min_thickness)) return false;
        above = mv.d[at(k)];
    }
    // A depth at the edge of the range has been through log and exp, and the tiny slack keeps
    // rounding from refusing it. A model of one layer has no depth to test.
    return map.nl < 2 || (mv.d[1] >= map.xmin * (1 - 1e-12) && above <= map.xmax * (1 + 1e-12));
}

layer_model to_layer_model(const model_values& mv, const layer_model& start,
                           const parameter_map& map, const held_parameters& held)
{
    layer_model lm;
    lm.nl = map.nl;
    // Held values are copied because exp(log(x)) need not give back the same float. For depths it
    // is depth_held that counts, so those tied through held thicknesses are copied too.
    for (int i = 1; i <= map.nl; ++i)
        lm.r[at(i)] = held.r[at(i)] ? start.r[at(i)] : static_cast<float>(mv.r[at(i)]);
    for (int k = 1; k <= map.nl - 1; ++k)
        lm.d[at(k)] = map.depth_held[at(k)] ? start.d[at(k)] : static_cast<float>(mv.d[at(k)]);
    return lm;
}

double parameter_value(const layer_model& model, int p)
{
    // For nl = 3, p = 2 is r[3], p = 3 is d[1] and p = 4 is d[2].
    return p < model.nl ? model.r[at(p + 1)] : model.d[at(p - model.nl + 1)];
}
