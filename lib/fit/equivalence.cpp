// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <mutex>

#include "fit_engine.h"
#include "fit_solve.h"
#include "global_fit.h"
#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr int profile_steps = 24;    // steps outwards before giving up
constexpr double first_step = 0.04;  // in natural log units (4 %)
constexpr double step_growth = 1.6;  // each step 1.6 times the one before
constexpr double crossing = 0.015;   // the crossing narrowed to this (log units, 1.5 %)
constexpr double beyond[] = {0.03, 0.06};  // an end is checked by refits this far beyond it
constexpr int checks = 10;           // ends moved outwards by a check, at most
constexpr int refit_iterations = 50;
constexpr int most_valleys = 5;      // other valleys a refit may start from
constexpr int check_spread_starts = 14; // spread starts of the global check of an end

// What every profile shares.
struct profile_context {
    const fit_request* request = nullptr;
    const parameter_map* map = nullptr;  // of the fit itself
    const settings* box = nullptr;       // the fit's box in the settings' ranges
    double threshold = 0;
    // Many readings: a refit first comes near its minimum on a thinned
    // sounding, whose misfits scale by the best model's there; the refit on
    // every reading, from where that one ended, decides.
    const fit_request* screen = nullptr;
    double screen_threshold = 0;
    std::vector<model_values> valleys;  // the best model, then other minima of the global start
    std::atomic<long>* evaluations = nullptr;
    std::atomic<bool>* stop = nullptr;  // set when the profiles are to end

    bool stopped() const
    {
        return stop->load() || (request->cancel && request->cancel->load());
    }
};

// Sets parameter p of model to value and, for a depth, pushes the depths
// beside it so that they still increase. False when that would move a held
// depth or leave the distance range.
bool place(const parameter_map& map, model_values& model, int p, double value)
{
    if (p < map.nl) {
        model.r[at(p + 1)] = value;
        return true;
    }
    const int k = p - map.nl + 1;
    const double gap = 2.0 * map.min_thickness;
    model.d[at(k)] = value;
    for (int i = k + 1; i <= map.nl - 1; ++i) {
        const double least = model.d[at(i - 1)] + gap;
        if (model.d[at(i)] >= least) break;
        if (map.depth_held[at(i)] || least > map.xmax) return false;
        model.d[at(i)] = least;
    }
    for (int i = k - 1; i >= 1; --i) {
        const double most = model.d[at(i + 1)] - gap;
        if (model.d[at(i)] <= most) break;
        if (map.depth_held[at(i)] || most < map.xmin) return false;
        model.d[at(i)] = most;
    }
    return model.d[1] >= map.min_thickness;
}

// values (of map) moved towards the refit's minimum by a refit of the
// thinned sounding from them: it ends once its misfit there is within the
// scaled threshold or plainly cannot get there (the refit on every reading
// that follows decides, with its own effort).
void approach(const profile_context& c, const layer_model& start, const held_parameters& held,
              std::vector<double>& values, const parameter_map& map)
{
    parameter_map thin_map;
    settings thin_box;
    if (!fit_map(*c.screen, start, held, thin_box, thin_map).empty() ||
        thin_map.held.size() != map.held.size())
        return;
    std::vector<double> thin = to_values(thin_map, from_values(map, values.data()));
    if (rms_at(thin_box, c.screen->snd, thin_map, thin) < 0.0) return;
    solve_setup setup;
    setup.set = &thin_box;
    setup.snd = &c.screen->snd;
    setup.map = &thin_map;
    setup.max_iterations = refit_iterations;
    setup.function_tolerance = 1e-6;
    setup.threads = 1;
    setup.cancel = c.request->cancel;
    setup.stop_below = c.screen_threshold;
    setup.give_up_above = c.screen_threshold;
    const solve_outcome s = solve_values(setup, thin);
    *c.evaluations += s.evaluations;
    if (s.usable) values = to_values(map, from_values(thin_map, thin.data()));
}

// How hard a refit tries: along the profile it gives up as soon as its
// pace cannot bring it inside; one that checks an end never does (it may
// crawl along a valley's floor for long before it is inside).
enum class effort { profile, check };

// The RMS of the best refit with parameter p held at value, started from
// `from`; the refitted model in fitted. Negative when there is none.

double refit(const profile_context& c, int p, double value, const model_values& from,
             model_values& fitted, effort e)
{
    const fit_request& r = *c.request;
    model_values placed = from;
    if (!place(*c.map, placed, p, value)) return -1.0;
    held_parameters held = r.held;
    if (p < c.map->nl) {
        held.r[at(p + 1)] = true;
    } else {
        held.d[at(p - c.map->nl + 1)] = true;
    }
    const layer_model start = to_layer_model(placed, r.start, *c.map, r.held);
    parameter_map map;
    settings box;
    if (!fit_map(r, start, held, box, map).empty()) return -1.0;
    model_values begin = model_values_of(start);
    begin.factors = placed.factors;
    std::vector<double> values = to_values(map, begin);
    // Inside already (at the start, or once come near on the thinned
    // sounding): no solve is needed.
    const std::vector<double> placed_values = values;
    if (c.screen != nullptr) approach(c, start, held, values, map);
    double at_start = rms_at(box, r.snd, map, values);
    if (at_start < 0.0 && c.screen != nullptr) {
        values = placed_values;
        at_start = rms_at(box, r.snd, map, values);
    }
    if (at_start < 0.0) return -1.0;
    *c.evaluations += 1;
    if (at_start <= c.threshold) {
        fitted = from_values(map, values.data());
        return at_start;
    }

    solve_setup setup;
    setup.set = &box;
    setup.snd = &r.snd;
    setup.map = &map;
    setup.max_iterations = refit_iterations;
    setup.function_tolerance = 1e-6;  // a profile needs the RMS, not the last digits
    setup.threads = solve_threads(r.threads);  // the pool helps once other profiles end
    setup.cancel = r.cancel;
    setup.stop_below = c.threshold;  // showing one model inside is enough
    if (e == effort::profile) setup.give_up_above = c.threshold;
    const solve_outcome s = solve_values(setup, values);
    *c.evaluations += s.evaluations;
    if (!s.usable) return -1.0;
    fitted = from_values(map, values.data());
    return s.rms;
}

struct profile_end {
    double value = 0;     // the parameter at the end of the range
    model_values model;   // the refitted model there
    bool at_bound = false;
    std::vector<model_values> inside;  // every refitted model found within the threshold
};

bool within(const profile_context& c, double rms) { return rms >= 0.0 && rms <= c.threshold; }

// The refit with p held at value that is inside the threshold, started from
// the model reached so far and, while none is inside, from each valley in
// turn; else the lowest of them. Models inside are kept in end.inside.
double refit_any(const profile_context& c, int p, double value, const model_values& from,
                 model_values& fitted, profile_end& end, bool check = false)
{
    model_values m;
    double best = refit(c, p, value, from, m, check ? effort::check : effort::profile);
    if (best >= 0.0) fitted = m;
    for (const model_values& v : c.valleys) {
        if (within(c, best) || c.stopped()) break;
        const double rms = refit(c, p, value, v, m, check ? effort::check : effort::profile);
        if (rms >= 0.0 && (best < 0.0 || rms < best)) {
            best = rms;
            fitted = m;
        }
    }
    if (within(c, best)) end.inside.push_back(fitted);
    return best;
}

// The check of an end: p held at value, fitted with the global start
// (spread starts that keep the held value) from the model reached.
double refit_global(const profile_context& c, int p, double value, const model_values& from,
                    model_values& fitted, profile_end& end)
{
    const fit_request& r = *c.request;
    model_values placed = from;
    if (!place(*c.map, placed, p, value)) return -1.0;
    fit_request held = r;
    if (p < c.map->nl) {
        held.held.r[at(p + 1)] = true;
    } else {
        held.held.d[at(p - c.map->nl + 1)] = true;
    }
    held.start = to_layer_model(placed, r.start, *c.map, r.held);
    held.threads = r.threads;
    held.progress = nullptr;
    held.stop_below = c.threshold;  // (no give up: a start may crawl for long before it is inside)
    if (!fit_problem(held).empty()) return -1.0;
    global_options o;
    o.spread_starts = check_spread_starts;
    o.refined_starts = 1;  // the model reached itself is refitted by refit_any
    const global_fit_result g = global_fit(held, o);
    *c.evaluations += g.best.evaluations;
    fitted = model_values_of(g.best.model);
    for (double f : g.best.segment_factors) fitted.factors.push_back(-std::log(f));
    if (within(c, g.best.rms)) end.inside.push_back(fitted);
    return g.best.rms;
}

// One side of the profile of parameter p: stepped in direction dir (+1 or
// -1) in log steps that grow, until no refit is within the threshold, then
// the crossing narrowed by bisection in log to 1.5 %, then checked by
// refits 3 % and 6 % beyond it, from every valley and then with the global
// start: when one is inside (another valley), the profile goes on from there.
profile_end walk(const profile_context& c, const model_values& best, int p, int dir)
{
    const settings& set = *c.box;
    const bool is_r = p < c.map->nl;
    const double best_value = is_r ? best.r[at(p + 1)] : best.d[at(p - c.map->nl + 1)];
    const float bound_value = dir > 0 ? (is_r ? set.ymax : set.xmax) : (is_r ? set.ymin : set.xmin);
    const double limit = std::log(bound_value);
    // The value at a log offset: on the limit, the bound itself, so that the
    // held value (single precision in the layer model) is not rounded just
    // outside the box, where no refit could be made.
    auto value_at = [&](double target) {
        return target == limit ? static_cast<double>(bound_value) : std::exp(target);
    };

    profile_end end;
    end.value = best_value;
    end.model = best;
    double inside = std::log(best_value);
    for (int check = 0; check <= checks && !end.at_bound; ++check) {
        double offset = 0.0;
        double step = first_step;
        const double from = inside;
        double outside = 0.0;
        bool crossed = false;
        for (int k = 0; k < profile_steps && !c.stopped(); ++k) {
            offset += step;
            step *= step_growth;
            double target = from + dir * offset;
            const bool bound = dir > 0 ? target >= limit : target <= limit;
            if (bound) target = limit;
            model_values fitted;
            const double rms = refit_any(c, p, value_at(target), end.model, fitted, end);
            if (within(c, rms)) {
                inside = target;
                end.value = value_at(target);
                end.model = fitted;
                if (bound) {
                    end.at_bound = true;
                    break;
                }
                continue;
            }
            outside = target;
            crossed = true;
            break;
        }
        if (!crossed || c.stopped()) break;
        while (std::fabs(outside - inside) > crossing && !c.stopped()) {
            const double mid = 0.5 * (inside + outside);
            model_values fitted;
            if (within(c, refit_any(c, p, std::exp(mid), end.model, fitted, end))) {
                inside = mid;
                end.value = std::exp(mid);
                end.model = fitted;
            } else {
                outside = mid;
            }
        }
        // The check beyond the end, at two distances: from every valley,
        // then with the global start.
        double target = 0.0;
        model_values fitted;
        bool further = false;
        bool bound = false;
        for (double distance : beyond) {
            target = inside + dir * distance;
            // Beyond the bound the check is made on it.
            bound = dir > 0 ? target >= limit : target <= limit;
            if (bound) target = limit;
            if (within(c, refit_any(c, p, value_at(target), end.model, fitted, end, true)) ||
                within(c, refit_global(c, p, value_at(target), end.model, fitted, end))) {
                further = true;
                break;
            }
            if (bound) break;
        }
        if (!further) break;
        end.at_bound = bound;
        inside = target;
        end.value = value_at(target);
        end.model = fitted;
    }
    return end;
}

// The sides of every profile, for the worker pool: task t is the side
// t % 2 (low, high) of free parameter t / 2.
struct profile_tasks {
    const profile_context* c;
    const model_values* best;
    const std::vector<int>* free_parameters;
    const equivalence_progress_fn* progress;
    std::vector<profile_end> ends;
    std::mutex told;
    int done;
};

void run_profile(void* context, int task)
{
    profile_tasks& w = *static_cast<profile_tasks*>(context);
    const std::size_t t = at(task);
    w.ends[t] = walk(*w.c, *w.best, (*w.free_parameters)[t / 2], t % 2 == 0 ? -1 : 1);
    if (!*w.progress) return;
    const std::lock_guard<std::mutex> lock(w.told);
    if (!(*w.progress)(++w.done, static_cast<int>(w.ends.size()))) *w.c->stop = true;
}

}  // namespace

double equivalence_threshold(double best_rms, double percent)
{
    return std::max(best_rms * (1.0 + percent / 100.0), best_rms + 0.1);
}

equivalence_result equivalence_ranges(const fit_request& r, const fit_result& best,
                                      double percent, const equivalence_progress_fn& progress)
{
    global_fit_result g;
    g.best = best;
    return equivalence_ranges(r, g, percent, progress);
}

equivalence_result equivalence_ranges(const fit_request& r, const global_fit_result& g,
                                      double percent, const equivalence_progress_fn& progress)
{
    const auto t0 = std::chrono::steady_clock::now();
    const fit_result& best = g.best;
    equivalence_result out;
    parameter_map map;
    settings box;
    fit_map(r, r.start, r.held, box, map);
    out.threshold_rms = equivalence_threshold(best.rms, percent);
    std::atomic<long> evaluations{0};
    std::atomic<bool> stop{false};
    profile_context c;
    c.request = &r;
    c.map = &map;
    c.box = &box;
    c.threshold = out.threshold_rms;
    c.evaluations = &evaluations;
    c.stop = &stop;
    model_values best_model = model_values_of(best.model);
    for (double f : best.segment_factors) best_model.factors.push_back(-std::log(f));
    fit_request screen;
    if (best.rms > 0 && screening_request(r, screen)) {
        parameter_map thin_map;
        settings thin_box;
        fit_map(screen, r.start, r.held, thin_box, thin_map);
        const double thin_best =
            rms_at(thin_box, screen.snd, thin_map, to_values(thin_map, best_model));
        if (thin_best > 0) {
            c.screen = &screen;
            c.screen_threshold = thin_best * out.threshold_rms / best.rms;
        }
    }

    // The valleys a refit may start from: the best model and the other
    // minima the global start found (one of each misfit), lowest first.
    c.valleys.push_back(best_model);
    double last = best.rms;
    for (std::size_t e = 0; e < g.ends.size() && c.valleys.size() <= most_valleys; ++e) {
        if (g.end_rms[e] <= last * 1.01 || g.ends[e].nl != best.model.nl) continue;
        model_values v = model_values_of(g.ends[e]);
        v.factors = best_model.factors;
        c.valleys.push_back(v);
        last = g.end_rms[e];
    }

    // Tasks: each free parameter in both directions, on a pool of threads.
    std::vector<int> free_parameters;
    for (int p = 0; p < static_cast<int>(best.parameters.size()); ++p)
        if (!best.parameters[at(p)].held) free_parameters.push_back(p);
    const std::size_t tasks = 2 * free_parameters.size();
    profile_tasks work{&c, &best_model, &free_parameters, &progress,
                       std::vector<profile_end>(tasks), {}, 0};
    run_on_pool(static_cast<int>(tasks), solve_threads(r.threads), run_profile, &work);
    const std::vector<profile_end>& ends = work.ends;

    out.ranges.resize(best.parameters.size());
    for (std::size_t p = 0; p < best.parameters.size(); ++p) {
        parameter_range& pr = out.ranges[p];
        pr.low = pr.high = best.parameters[p].value;
        pr.low_model = pr.high_model = best.model;
    }
    for (std::size_t t = 0; t < tasks; t += 2) {
        parameter_range& pr = out.ranges[at(free_parameters[t / 2])];
        pr.computed = true;
        pr.low = ends[t].value;
        pr.high = ends[t + 1].value;
        pr.low_model = to_layer_model(ends[t].model, r.start, map, r.held);
        pr.high_model = to_layer_model(ends[t + 1].model, r.start, map, r.held);
        pr.low_at_bound = ends[t].at_bound;
        pr.high_at_bound = ends[t + 1].at_bound;
    }

    // Conductance and transverse resistance of each layer above the
    // half-space: their extent over every model the profiles found inside.
    const int nl = best.model.nl;
    out.conductance.resize(at(nl));
    out.transverse.resize(at(nl));
    auto take = [&](const model_values& m, bool first) {
        for (int k = 1; k < nl; ++k) {
            const double h = m.d[at(k)] - (k > 1 ? m.d[at(k - 1)] : 0.0);
            const double values[2] = {h / m.r[at(k)], h * m.r[at(k)]};
            derived_range* ranges[2] = {&out.conductance[at(k)], &out.transverse[at(k)]};
            for (int q = 0; q < 2; ++q) {
                derived_range& d = *ranges[q];
                if (first) {
                    d.value = d.low = d.high = values[q];
                } else {
                    d.low = std::min(d.low, values[q]);
                    d.high = std::max(d.high, values[q]);
                }
            }
        }
    };
    take(model_values_of(best.model), true);
    for (const profile_end& e : ends)
        for (const model_values& m : e.inside) take(m, false);

    out.evaluations = evaluations.load();
    out.cancelled = c.stopped();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}
