// SPDX-License-Identifier: Apache-2.0
#include "fit_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "fit_solve.h"
#include "fortran_write.h"
#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The thickness that solver value j (the log of one) stands for.
double values_t(const std::vector<double>& values, std::size_t j) { return std::exp(values[j]); }

}  // namespace

std::string fit_map(const fit_request& r, const layer_model& start, const held_parameters& held,
                    settings& box, parameter_map& map)
{
    box = bounded_settings(r.set, r.bounds);
    const std::string problem = make_parameter_map(box, start, held, map);
    if (!problem.empty()) return problem;
    return add_readings(map, box, r.snd, r.shift_segments, r.reference_mn2, r.weights);
}

std::string fit_problem(const fit_request& r)
{
    if (r.set.nlayer < min_layers || r.set.nlayer > max_layers)
        return "the number of layers is " + std::to_string(r.set.nlayer) + ", it should be " +
               std::to_string(min_layers) + " to " + std::to_string(max_layers);
    if (r.start.nl != r.set.nlayer)
        return "the start model has " + std::to_string(r.start.nl) +
               " layers and the form file asks for " + std::to_string(r.set.nlayer);
    if (!known_array(r.set.array_type))
        return "the array type is " + std::to_string(array_digit(r.set.array_type)) + ", it should be 1 to 4";
    if (r.set.rms_method != 1 && r.set.rms_method != 2)
        return "the RMS method is " + std::to_string(r.set.rms_method) +
               "; a fit needs 1 (log scale) or 2 (linear scale)";
    if (r.snd.n < 1 || r.snd.n > max_measurements) return "the sounding has no readings";
    for (int i = 1; i <= r.start.nl; ++i)
        if (!(r.start.r[at(i)] > 0.0f))
            return "the start model's resistivity r" + std::to_string(i) + " is not positive";
    if (!(r.bounds.rho_low >= 0 && r.bounds.rho_high >= 0 && r.bounds.depth_low >= 0 &&
          r.bounds.depth_high >= 0))
        return "the bounds of the fit are not positive";
    settings box;
    parameter_map map;
    const std::string problem = fit_map(r, r.start, r.held, box, map);
    if (!problem.empty()) return problem;
    if (!(box.ymin < box.ymax) || !(box.xmin < box.xmax))
        return "the bounds of the fit are empty (resistivity " + free_number(box.ymin) + " to " +
               free_number(box.ymax) + ", depth " + free_number(box.xmin) + " to " +
               free_number(box.xmax) + ")";
    if (rms_at(box, r.snd, map, to_values(map, start_values(map, box, r.start))) < 0.0)
        return "the start model cannot be brought into the distance range " +
               free_number(box.xmin) + " to " + free_number(box.xmax) +
               " with its held depths and thicknesses";
    return "";
}

namespace {

// Soundings of more readings used than twice this are screened on this many.
constexpr int screen_readings = 48;

// The readings used of snd, thinned to at most screen_readings (the first
// and the last kept).
sounding thinned(const sounding& snd)
{
    std::vector<int> used;
    for (int i = 1; i <= snd.n; ++i)
        if (!snd.m[at(i)].masked) used.push_back(i);
    sounding out;
    const int count = static_cast<int>(used.size());
    const int keep = std::min(count, screen_readings);
    for (int k = 0; k < keep; ++k) {
        const int index = keep > 1 ? k * (count - 1) / (keep - 1) : 0;
        out.m[at(++out.n)] = snd.m[at(used[at(index)])];
    }
    return out;
}

// Within this of a bound (in log units, 1 %) a value is at the bound.
constexpr double bound_margin = 0.01;

// Which solver values ended at a bound of the box.
std::vector<bool> values_at_bound(const parameter_map& map, const std::vector<double>& values)
{
    std::vector<bool> out(values.size(), false);
    for (std::size_t j = 0; j < values.size(); ++j)
        out[j] = !map.held[j] && (values[j] - map.lower[j] < bound_margin ||
                                  map.upper[j] - values[j] < bound_margin);
    return out;
}

// The result of a fit that ended at values: the model, its misfits and
// residuals, the parameters with their uncertainties.
fit_result finish_fit(const fit_request& r, const settings& box, const parameter_map& map,
                      std::vector<double>& values, const solve_outcome& s, solve_setup setup)
{
    fit_result out;
    const model_values mv = from_values(map, values.data());
    out.model = to_layer_model(mv, r.start, map, r.held);
    out.rms = s.rms;
    out.start_rms = s.start_rms;
    out.iterations = s.iterations;
    out.converged = s.converged;
    out.at_limit = s.at_limit;
    out.cancelled = s.cancelled;
    out.evaluations = s.evaluations;
    out.used = map.used;
    out.weighted = map.weighted;
    out.error_floor = map.error_floor;
    reading_residuals(box, r.snd, map, values, out.residuals);
    out.plain_rms = rms_at(box, r.snd, map, values, false);
    if (map.weighted) out.chi_square = map.used * std::pow(out.rms / 100 / map.reference_sd, 2);
    const std::size_t first_factor = values.size() - at(map.factors);
    const std::vector<bool> factor_bound = values_at_bound(map, values);
    for (int f = 0; f < map.factors; ++f) {
        out.segment_mn2.push_back(map.factor_mn2[at(f)]);
        out.segment_factors.push_back(std::exp(-values[first_factor + at(f)]));
        out.segment_at_bound.push_back(factor_bound[first_factor + at(f)]);
    }

    // Uncertainties: the covariance of the solver values (those at a bound
    // held), scaled by the residual variance; a depth's is that of the sum
    // of the thicknesses above it down from the nearest held depth.
    const std::vector<bool> bound = values_at_bound(map, values);
    setup.extra_held = bound;
    std::vector<double> cov;
    int free_count = 0;
    for (std::size_t j = 0; j < values.size(); ++j) free_count += !map.held[j] && !bound[j];
    const int dof = map.used - free_count;
    out.cov_ok = !s.cancelled && dof > 0 && value_covariance(setup, values, cov);
    out.evaluations += 1;
    const double scale = dof > 0 ? std::sqrt(s.rms * s.rms / 1e4 * map.used / dof) : 0.0;
    const std::size_t m = values.size();

    const std::vector<std::string> names = parameter_names(map.nl);
    for (int p = 0; p < static_cast<int>(names.size()); ++p) {
        fit_parameter fp;
        fp.name = names[at(p)];
        fp.value = parameter_value(out.model, p);
        double unit = 0.0;
        if (p < map.nl) {
            fp.held = map.held[at(p)];
            fp.at_bound = bound[at(p)];
            fp.at_high = fp.at_bound && map.upper[at(p)] - values[at(p)] < bound_margin;
            if (out.cov_ok) unit = std::sqrt(cov[at(p) * m + at(p)]);
        } else {
            const int k = p - map.nl + 1;
            fp.held = map.depth_held[at(k)];
            const int j = map.value_of[at(k)];
            const bool near_top = std::log(mv.d[at(k)] / map.xmin) < bound_margin;
            const bool near_bottom = std::log(map.xmax / mv.d[at(k)]) < bound_margin;
            fp.at_bound = !fp.held && ((j >= 0 && bound[at(j)]) || near_top || near_bottom);
            // A thickness at its bound: the high one when it is the
            // thickest the box allows or the depth is at the box's bottom.
            fp.at_high = fp.at_bound && !near_top &&
                         (near_bottom || (j >= 0 && map.upper[at(j)] - values[at(j)] < bound_margin));
            std::vector<std::size_t> above;  // free thickness values summed into d[k]
            for (int i = k; i >= 1 && !map.depth_held[at(i)]; --i) above.push_back(at(map.value_of[at(i)]));
            double var = 0.0;
            for (std::size_t a : above)
                for (std::size_t b : above) var += values_t(values, a) * values_t(values, b) * (out.cov_ok ? cov[a * m + b] : 0.0);
            unit = fp.held ? 0.0 : std::sqrt(std::max(var, 0.0)) / mv.d[at(k)];
        }
        if (fp.at_bound) unit = 0.0;
        out.parameters.push_back(fp);
        out.log_sd_unit.push_back(unit);
        out.log_sd.push_back(unit * scale);
    }
    return out;
}

// The two paths of a staged fit, run at the same time: item 0 the two
// stages (resistivities, then everything) in values, item 1 the fit of
// everything from the start in direct.
// The two fits that follow the first stage of a staged fit, made at the
// same time: item 0 the fit of everything from where the first stage
// ended, in values; item 1 the fit of everything from the start, in direct,
// which gives up once it plainly cannot end below where the first stage
// ended (item 0 never ends above that).
struct two_paths {
    const solve_setup* setup;
    std::vector<double>* values;
    solve_outcome* outcome;
    std::vector<double> direct;
    solve_outcome direct_outcome;
    double first_rms = 0;
    std::atomic<bool> cancelled{false};  // item 0 was cancelled by its progress
};

void run_path(void* context, int item)
{
    two_paths& p = *static_cast<two_paths*>(context);
    const solve_setup& setup = *p.setup;
    if (item == 1) {
        solve_setup plain = setup;
        const fit_progress_fn watch = [&p](const fit_progress&) { return !p.cancelled.load(); };
        plain.progress = &watch;
        plain.give_up_above = setup.give_up_above > 0 ? std::min(setup.give_up_above, p.first_rms)
                                                      : p.first_rms;
        p.direct_outcome = solve_values(plain, p.direct);
        return;
    }
    solve_setup all = setup;
    const fit_progress_fn told = [&p, &setup](const fit_progress& progress) {
        if (!setup.progress || !*setup.progress || (*setup.progress)(progress)) return true;
        p.cancelled = true;
        return false;
    };
    all.progress = &told;
    *p.outcome = solve_values(all, *p.values);
}

}  // namespace

bool screening_request(const fit_request& r, fit_request& screen)
{
    int used = 0;
    for (int i = 1; i <= r.snd.n; ++i) used += r.snd.m[at(i)].masked ? 0 : 1;
    if (used <= 2 * screen_readings || r.shift_segments) return false;
    screen = r;
    screen.snd = thinned(r.snd);
    return true;
}

staged_fit run_fit(const fit_request& r, bool two_stage)
{
    staged_fit f;
    fit_map(r, r.start, r.held, f.box, f.map);
    const std::vector<double> begin = to_values(f.map, start_values(f.map, f.box, r.start));
    solve_setup setup;
    setup.set = &f.box;
    setup.snd = &r.snd;
    setup.map = &f.map;
    setup.max_iterations = r.max_iterations;
    setup.threads = solve_threads(r.threads);
    setup.progress = &r.progress;
    setup.cancel = r.cancel;
    setup.stop_below = r.stop_below;
    setup.give_up_above = r.give_up_above;
    // A fit from a start far off may crawl before it finds its way down:
    // it gives up only when three times its pace would not do.
    setup.give_up_safety = 3;
    setup.give_up_after = 10;
    f.values = begin;
    solve_outcome& s = f.outcome;
    if (!two_stage) {
        s = solve_values(setup, f.values);
        return f;
    }
    // First the resistivities alone under the start depths, which moves the
    // model towards the data without squeezing layers; then everything.
    solve_setup first = setup;
    first.extra_held.assign(f.values.size(), false);
    for (std::size_t j = at(f.map.nl); j < f.values.size(); ++j) first.extra_held[j] = true;
    first.progress = nullptr;
    first.stop_below = first.give_up_above = 0;
    first.max_iterations = std::min(r.max_iterations, 20);
    const solve_outcome pre = solve_values(first, f.values);
    if (pre.cancelled || r.max_iterations <= 0) {
        s = pre;
        return f;
    }
    // The first stage may lead into another valley than the start lies in:
    // the fit of everything from the start itself, made at the same time as
    // the second stage, is kept when it ends lower, so the two stages never
    // end worse than one.
    two_paths paths;
    paths.setup = &setup;
    paths.values = &f.values;
    paths.outcome = &s;
    paths.direct = begin;
    paths.first_rms = pre.usable ? pre.rms : 1e300;
    run_on_pool(2, setup.threads, run_path, &paths);
    s.start_rms = pre.start_rms;
    s.evaluations += pre.evaluations;
    solve_outcome& d = paths.direct_outcome;
    d.evaluations += s.evaluations;
    if (!s.cancelled && d.usable && !d.cancelled && d.rms < s.rms) {
        d.start_rms = s.start_rms;
        f.values = paths.direct;
        s = d;
    } else {
        s.evaluations = d.evaluations;
    }
    return f;
}

fit_result finish_staged(const fit_request& r, staged_fit& f)
{
    solve_setup setup;
    setup.set = &f.box;
    setup.snd = &r.snd;
    setup.map = &f.map;
    setup.threads = solve_threads(r.threads);
    return finish_fit(r, f.box, f.map, f.values, f.outcome, setup);
}

fit_result fit_model(const fit_request& r)
{
    const auto t0 = std::chrono::steady_clock::now();
    staged_fit f = run_fit(r, true);
    fit_result out = finish_staged(r, f);
    out.seconds = seconds_since(t0);
    return out;
}
