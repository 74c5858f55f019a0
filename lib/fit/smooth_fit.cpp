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

}  // namespace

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

