#include "fit_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fortran_write.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The thinnest layer the fit may make, so that depths written with three
// decimals still increase; smaller when the start model has thinner layers.
constexpr double least_thickness = 0.002;

std::string number_text(double v) { return free_number(static_cast<float>(v)); }

}  // namespace

std::string parse_held_list(const std::string& list, int nl, held_parameters& held)
{
    if (list.empty()) return "";
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = list.substr(pos, comma - pos);
        pos = comma + 1;
        if (item.empty()) return "an empty name in the list \"" + list + "\"";
        const char kind = item[0];
        const std::string digits = item.substr(1);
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
            if (k < 1 || k > nl - 1)
                return "\"" + item + "\": the model has " +
                       (kind == 'd' ? std::string("interfaces") : std::string("layers above the half-space")) +
                       " 1 to " + std::to_string(nl - 1);
            (kind == 'd' ? held.d : held.t)[at(k)] = true;
        }
    }
    return "";
}

std::vector<std::string> parameter_names(int nl)
{
    std::vector<std::string> names;
    for (int i = 1; i <= nl; ++i) names.push_back("r" + std::to_string(i));
    for (int k = 1; k <= nl - 1; ++k) names.push_back("d" + std::to_string(k));
    return names;
}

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
        if (held.r[at(i)] && (r < ymin || r > ymax))
            return "the held resistivity r" + std::to_string(i) + " = " + number_text(r) +
                   " is outside the resistivity range " + number_text(ymin) + " to " +
                   number_text(ymax);
        map.held.push_back(held.r[at(i)]);
        map.lower.push_back(std::log(ymin));
        map.upper.push_back(std::log(ymax));
    }

    double thinnest = least_thickness;
    double above = 0.0;
    for (int k = 1; k <= nl - 1; ++k) {
        const double d = start.d[at(k)];
        if (!(d - above > 0.0))
            return "the depths of the start model do not increase (d" + std::to_string(k) +
                   " = " + number_text(d) + ")";
        thinnest = std::min(thinnest, 0.5 * (d - above));
        above = d;
    }
    map.min_thickness = thinnest;

    // Held depths, and the depths that held thicknesses tie to them.
    for (int k = 1; k <= nl - 1; ++k) map.depth_held[at(k)] = held.d[at(k)] || (k == 1 && held.t[1]);
    for (bool changed = true; changed;) {
        changed = false;
        for (int k = 2; k <= nl - 1; ++k) {
            if (!held.t[at(k)] || map.depth_held[at(k)] == map.depth_held[at(k - 1)]) continue;
            map.depth_held[at(k)] = map.depth_held[at(k - 1)] = true;
            changed = true;
        }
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
        map.value_of[at(k)] = static_cast<int>(map.held.size());
        map.held.push_back(held.t[at(k)]);
        const bool top = k == 1;
        map.lower.push_back(std::log(top ? map.xmin : map.min_thickness));
        map.upper.push_back(std::log(map.xmax - (top ? 0.0 : map.xmin)));
    }
    // A held thickness keeps its value only where it fits the range.
    const model_values mv = model_values_of(start);
    for (int k = 1; k <= nl - 1; ++k) {
        const int j = map.value_of[at(k)];
        if (j < 0 || !held.t[at(k)]) continue;
        const double t = mv.d[at(k)] - (k > 1 ? mv.d[at(k - 1)] : 0.0);
        if (std::log(t) < map.lower[at(j)] || std::log(t) > map.upper[at(j)])
            return "the held thickness t" + std::to_string(k) + " = " + number_text(t) +
                   " does not fit the distance range " + number_text(map.xmin) + " to " +
                   number_text(map.xmax);
    }
    return "";
}

model_values model_values_of(const layer_model& model)
{
    model_values mv;
    for (int i = 1; i <= model.nl; ++i) mv.r[at(i)] = model.r[at(i)];
    for (int k = 1; k <= model.nl - 1; ++k) mv.d[at(k)] = model.d[at(k)];
    return mv;
}

std::vector<double> to_values(const parameter_map& map, const model_values& model)
{
    std::vector<double> v;
    for (int i = 1; i <= map.nl; ++i) v.push_back(std::log(model.r[at(i)]));
    for (int k = 1; k <= map.nl - 1; ++k)
        if (map.value_of[at(k)] >= 0)
            v.push_back(std::log(model.d[at(k)] - (k > 1 ? model.d[at(k - 1)] : 0.0)));
    for (std::size_t j = 0; j < v.size(); ++j)
        if (!map.held[j]) v[j] = std::clamp(v[j], map.lower[j], map.upper[j]);
    return v;
}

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
    return mv;
}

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
    const double gap = 2.0 * map.min_thickness;
    double above = 0.0;
    for (int k = 1; k <= nl - 1; ++k) {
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
        if (!(mv.d[at(k)] - above >= map.min_thickness)) return false;
        above = mv.d[at(k)];
    }
    return map.nl < 2 || (mv.d[1] >= map.xmin * (1 - 1e-12) && above <= map.xmax * (1 + 1e-12));
}

layer_model to_layer_model(const model_values& mv, const layer_model& start,
                           const parameter_map& map, const held_parameters& held)
{
    layer_model lm;
    lm.nl = map.nl;
    for (int i = 1; i <= map.nl; ++i)
        lm.r[at(i)] = held.r[at(i)] ? start.r[at(i)] : static_cast<float>(mv.r[at(i)]);
    for (int k = 1; k <= map.nl - 1; ++k)
        lm.d[at(k)] = map.depth_held[at(k)] ? start.d[at(k)] : static_cast<float>(mv.d[at(k)]);
    return lm;
}

double parameter_value(const layer_model& model, int p)
{
    return p < model.nl ? model.r[at(p + 1)] : model.d[at(p - model.nl + 1)];
}
