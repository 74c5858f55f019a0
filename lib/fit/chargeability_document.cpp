// SPDX-License-Identifier: Apache-2.0
#include "chargeability_document.h"

#include <algorithm>

#include "apparent_chargeability.h"
#include "misfit_words.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A value as the number of its shortest single-precision text, as the
// report and the table write it.
double number(double v) { return std::stod(shortest_text(static_cast<float>(v))); }

}  // namespace

nlohmann::json ip_document(const chargeability_request& r, const chargeability_result& f, bool joint)
{
    using nlohmann::json;
    json layers = json::array();
    for (int i = 1; i <= f.model.nl; ++i) {
        const chargeability_range& g = f.ranges[at(i)];
        const double v = f.model.m[at(i)];
        layers.push_back({{"layer", i},
                          {"chargeability", number(v)},
                          {"low", g.computed ? json(number(std::min(v, g.low))) : json(nullptr)},
                          {"high", g.computed ? json(number(std::max(v, g.high))) : json(nullptr)},
                          {"held", static_cast<bool>(r.held[at(i)])},
                          {"low_at_bound", g.low_at_bound},
                          {"high_at_bound", g.high_at_bound}});
    }
    sounding s = r.snd;
    chargeability_pass(f.model, r.array_type, s);
    json readings = json::array();
    for (int i = 1; i <= s.n; ++i) {
        const measurement& x = s.m[at(i)];
        if (!x.has_ma) continue;
        readings.push_back({{"reading", i},
                            {"observed", number(x.ma)},
                            {"error", x.ma_error > 0 ? json(number(x.ma_error)) : json(nullptr)},
                            {"calculated", number(x.ma_calculated)},
                            {"masked", x.masked}});
    }
    return {{"unit", ip_unit_name(r.unit)},
            {"mode", joint ? "joint" : "after"},
            {"layers", layers},
            {"threshold", f.threshold > 0 ? json(number(f.threshold)) : json(nullptr)},
            {"misfit",
             {{"rms", number(f.ip.rms)},
              {"weighted", f.ip.weighted},
              {"weighted_misfit", f.ip.weighted ? json(number(f.ip.chi_square)) : json(nullptr)},
              {"readings_used", f.ip.used}}},
            {"readings", readings}};
}

