// SPDX-License-Identifier: Apache-2.0
#include "smooth_step.h"

#include <cmath>
#include <cstdio>

namespace {

std::string format(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}


}  // namespace

smooth_request smooth_request_of(const fit_request& request, const fit_options& o)
{
    smooth_request r;
    r.set = request.set;
    r.snd = request.snd;
    r.bounds = request.bounds;
    r.held_model = request.start;
    r.held = request.held;
    r.shift_segments = request.shift_segments;
    r.reference_mn2 = request.reference_mn2;
    r.layers = o.smooth_layers;
    r.depth = o.smooth_depth;
    r.use_errors = request.weights.use;
    r.error_floor = request.weights.floor;
    r.threads = request.threads;
    r.cancel = request.cancel;
    return r;
}

std::string smooth_console_lines(const smooth_result& s)
{
    std::string t = "smooth model: " + std::to_string(s.top.size()) + " thin layers, interfaces " +
                    format("%.3g", s.top.size() > 1 ? s.top[1] : 0.0) + " to " +
                    format("%.4g", s.top.back()) + " m, roughness " + smooth_roughness_words +
                    ", weight " + format("%.4g", s.weight) +
                    (s.target_reached ? "" : " (the least misfit: chi-square per reading 1 not reached)") +
                    "\n";
    t += "smooth model: RMS " + format("%.2f", s.rms) + " %, weighted misfit " +
         format("%.2f", s.chi_square) + " (chi-square per reading, " +
         (s.weighted ? std::string("the readings' errors, ") : std::string()) + "error floor " +
         format("%.3g", 100.0 * s.error_floor) + " %)\n";
    if (!s.index.empty()) {
        t += "depth of investigation: ";
        t += s.index_passes ? format("%.4g", s.investigation_depth) + " m"
                            : "below the smooth model (deeper than " +
                                  format("%.4g", s.investigation_depth) + " m)";
        t += " (where the index first passes " + format("%.2g", index_cutoff) +
             "; fits towards " + format("%.4g", s.reference_low) + " and " +
             format("%.4g", s.reference_high) + " ohm-m, smallness weight " +
             format("%.2g", smallness_weight) + ")\n";
    }
    for (std::size_t f = 0; f < s.segment_factors.size(); ++f)
        t += "smooth model: segment MN/2 " + format("%g", s.segment_mn2[f]) + " shifted by " +
             format("%.4f", s.segment_factors[f]) + "\n";
    return t;
}
