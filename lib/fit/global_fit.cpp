// SPDX-License-Identifier: Apache-2.0
#include "global_fit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <random>


#include "fit_solve.h"
#include "worker_pool.h"

namespace {

// Fits a layered earth model to a sounding from many starting models on a thread pool and keeps
// the one with the least misfit. Start 0 is the request's own, start 1 is read off the data and
// the rest are drawn from a seeded generator. Each job runs fit_start on one index of a shared
// start_task, whose vectors are sized before the pool runs. Where a thinned request is available,
// these fits only rank the starts, and a second pool run refits the chosen ones on all readings,
// stored from full_from on. The ranking, the final polish of the winner and the totals are then
// done on the calling thread.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The box's resistivities: from a tenth of the least observed value, not
// below least_rho unless the data go below it (then down to what the
// report stores, least_stored_rho), to decades_above decades above the
// greatest, so that a resistive basement beyond the data is decided by the
// data and not by the box.
constexpr double least_rho = 0.1, greatest_rho = 1e8;
constexpr double decades_above = 3;
constexpr double least_depth = 0.01;

// The distance a reading is plotted at.
double distance_of(const settings& set, const measurement& m)
{
    return plotting_distance(set.array_type, m);
}

// The least and greatest observed value and distance of the readings used.
struct data_extent {
    double rho_low = 0, rho_high = 0, x_low = 0, x_high = 0;
};

data_extent extent_of(const settings& set, const sounding& snd)
{
    // The lows begin huge so that the first reading replaces them; a high still 0 after the loop
    // means that nothing was found.
    data_extent e{1e30, 0, 1e30, 0};
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[at(i)];
        const double x = distance_of(set, m);
        // The distance is taken before the mask is tested, so a masked reading still widens the
        // distance range but not the resistivity range.
        if (x > 0) {
            e.x_low = std::min(e.x_low, x);
            e.x_high = std::max(e.x_high, x);
        }
        // Written as a negation so that a NaN is passed over along with zero and negative values.
        if (m.masked || !(m.observed > 0)) continue;
        e.rho_low = std::min(e.rho_low, static_cast<double>(m.observed));
        e.rho_high = std::max(e.rho_high, static_cast<double>(m.observed));
    }
    // With no usable value both ends become 100, which physical_bounds turns into a box of 10 to
    // 1000.
    if (e.rho_high == 0) e.rho_low = e.rho_high = 100;
    if (e.x_high == 0) e.x_low = e.x_high = 1;
    return e;
}

// Draws evenly in the logarithm: from 1 to 100, as many values fall below 10 as above. Needs 0 <
// low <= high, which is why callers pass max(high, low).
double log_uniform(std::mt19937& gen, double low, double high)
{
    std::uniform_real_distribution<double> u(std::log(low), std::log(high));
    return std::exp(u(gen));
}

// Held values of the request's start put into start.
void keep_held(const fit_request& r, layer_model& start)
{
    for (int i = 1; i <= start.nl; ++i)
        if (r.held.r[at(i)]) start.r[at(i)] = r.start.r[at(i)];
    bool thickness_held = false;
    for (int k = 1; k < start.nl; ++k) thickness_held = thickness_held || r.held.t[at(k)];
    // A thickness is the difference of two depths, so one held thickness brings in all the
    // request's depths, replacing the free ones too.
    if (thickness_held) {
        start.d = r.start.d;
        return;
    }
    for (int k = 1; k < start.nl; ++k)
        if (r.held.d[at(k)]) start.d[at(k)] = r.start.d[at(k)];
    // Free depths around held ones kept in order by nudging them aside.
    for (int k = 2; k < start.nl; ++k)
        if (!(start.d[at(k)] > start.d[at(k - 1)])) {
            // Depths 10 and 8 with the second one free become 10 and 13.
            if (!r.held.d[at(k)]) start.d[at(k)] = start.d[at(k - 1)] * 1.3f;
            else start.d[at(k - 1)] = start.d[at(k)] / 1.3f;
        }
}

// Starts fitted in both stages: the request's own and the data's; the
// spread ones are fitted once, from the start itself.
constexpr int staged_starts = 2;

// A sounding screened (see screening_request) has its starts fitted on the
// thinned readings for at most screen_iterations, and the best screened
// ones refitted on all readings: a start is judged by the valley it finds,
// which a thinned sounding finds as well at a fraction of the cost, and the
// crawl along a flat valley's floor is left to the refit.
constexpr int screen_iterations = 30;

// Shared by all jobs of a pool run. Each job writes only its own index of requests, results and
// fitted, so no lock is needed, but the vectors must not be resized while jobs run. fitted holds
// char because neighbouring bits of a vector<bool> share storage and could not be written from
// several threads.
struct start_task {
    const fit_request* request;
    const fit_request* screen = nullptr;  // the thinned request of the screened starts
    std::size_t full_from = 0;            // starts from here on use every reading
    int threads = 1;                      // threads of each fit (the pool's, shared)
    const std::vector<layer_model>* starts;
    std::vector<fit_request> requests;
    std::vector<staged_fit> results;
    std::vector<char> fitted;
    std::atomic<bool> stop{false};
};

void fit_start(void* context, int s)
{
    start_task& t = *static_cast<start_task*>(context);
    const fit_request& r = *t.request;
    fit_request& one = t.requests[at(s)];
    const bool screened = t.screen != nullptr && at(s) < t.full_from;
    one = screened ? *t.screen : r;
    one.start = (*t.starts)[at(s)];
    one.threads = t.threads;  // idle threads of the pool help the last starts
    // Cancelling goes through the progress function below, which looks at the request's flag and
    // at stop together.
    one.cancel = nullptr;
    // A start that the request check rejects keeps fitted at 0 and so drops out of the ranking;
    // start 0 is run regardless.
    if (s > 0 && !fit_problem(one).empty()) return;
    const fit_progress_fn& told = r.progress;
    // The refit of the request's own start on every reading (the first one
    // refitted) is told as well.
    const bool own = s == 0 || (t.screen != nullptr && at(s) == t.full_from);
    // The function stays in t.requests and goes with the request to finish_staged, so what it
    // refers to must live until global_fit returns.
    one.progress = [&t, &r, &told, own](const fit_progress& p) {
        if (t.stop.load() || (r.cancel && r.cancel->load())) return false;
        if (own && told && !told(p)) {
            // A refusal by the caller's function is passed to the other fits through stop; each
            // sees it at its next progress call.
            t.stop = true;
            return false;
        }
        return true;
    };
    // Unscreened, full_from is the number of starts and the first test decides; refits lie at or
    // beyond full_from and run one stage.
    t.results[at(s)] = run_fit(one, s < staged_starts && at(s) < t.full_from);
    t.fitted[at(s)] = t.results[at(s)].outcome.usable ? 1 : 0;
}

}  // namespace

std::string unstorable_reading(const sounding& snd)
{
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[at(i)];
        if (m.masked || !(m.observed > 0) || m.observed >= least_stored_rho) continue;
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "reading %d reads %g ohm-m, below the least resistivity a report stores (%g); "
                      "mask it (--mask %d) or check its unit",
                      i, static_cast<double>(m.observed), least_stored_rho, i);
        return buf;
    }
    return "";
}

fit_bounds physical_bounds(const settings& set, const sounding& snd, const layer_model& start,
                           const held_parameters& held)
{
    const data_extent e = extent_of(set, snd);
    fit_bounds b;
    const double floor = e.rho_low < least_rho ? least_stored_rho : least_rho;
    b.rho_low = std::clamp(0.1 * e.rho_low, floor, greatest_rho);
    b.rho_high = std::clamp(std::pow(10.0, decades_above) * e.rho_high, floor, greatest_rho);
    b.depth_low = std::max(e.x_low / 20.0, least_depth);
    b.depth_high = std::max(e.x_high, 2 * b.depth_low);
    for (int i = 1; i <= start.nl; ++i)
        if (held.r[at(i)]) {
            b.rho_low = std::min(b.rho_low, static_cast<double>(start.r[at(i)]));
            b.rho_high = std::max(b.rho_high, static_cast<double>(start.r[at(i)]));
        }
    bool thickness_held = false;
    for (int k = 1; k < start.nl; ++k) thickness_held = thickness_held || held.t[at(k)];
    for (int k = 1; k < start.nl; ++k)
        if (held.d[at(k)] || thickness_held) {
            b.depth_low = std::min(b.depth_low, static_cast<double>(start.d[at(k)]));
            b.depth_high = std::max(b.depth_high, static_cast<double>(start.d[at(k)]));
        }
    return b;
}

layer_model data_start(const settings& box, const sounding& snd, int nl)
{
    const data_extent e = extent_of(box, snd);
    layer_model m;
    m.nl = nl;
    const double span = std::log(e.x_high / e.x_low);
    for (int i = 1; i <= nl; ++i) {
        // Parts have equal ratios: distances 1 to 100 in two layers give 1 to 10 and 10 to 100,
        // with the interface at 5.
        const double low = e.x_low * std::exp(span * (i - 1) / nl);
        const double high = e.x_low * std::exp(span * i / nl);
        double sum = 0.0, nearest = 0.0, nearest_gap = 1e30;
        int count = 0;
        for (int j = 1; j <= snd.n; ++j) {
            const measurement& r = snd.m[at(j)];
            if (r.masked || !(r.observed > 0)) continue;
            const double x = distance_of(box, r);
            // The small tolerance keeps the end readings in despite the rounding of log and exp. A
            // reading where two parts meet counts in both.
            if (x >= low * (1 - 1e-9) && x <= high * (1 + 1e-9)) {
                sum += std::log(r.observed);
                ++count;
            }
            // Distance from the part's geometric middle as a log ratio; the nearest reading stands
            // in when the part holds none.
            const double gap = std::fabs(std::log(x / std::sqrt(low * high)));
            if (gap < nearest_gap) {
                nearest_gap = gap;
                nearest = r.observed;
            }
        }
        const double rho = count > 0 ? std::exp(sum / count) : nearest;
        m.r[at(i)] = static_cast<float>(std::clamp(rho, static_cast<double>(box.ymin),
                                                   static_cast<double>(box.ymax)));
        if (i < nl)
            m.d[at(i)] = static_cast<float>(std::clamp(0.5 * high, static_cast<double>(box.xmin),
                                                       static_cast<double>(box.xmax)));
    }
    return m;
}

std::vector<layer_model> global_starts(const fit_request& r, const global_options& o)
{
    const settings box = bounded_settings(r.set, r.bounds);
    const data_extent e = extent_of(box, r.snd);
    const int nl = r.start.nl;
    std::vector<layer_model> out;
    layer_model from_data = data_start(box, r.snd, nl);
    keep_held(r, from_data);
    out.push_back(from_data);

    // One generator serves all starts in turn, so raising spread_starts keeps the earlier ones,
    // while changing the order of the draws changes them. The standard fixes the output of mt19937
    // but not of the distribution, so starts can differ between standard libraries.
    std::mt19937 gen(o.seed + static_cast<unsigned>(nl));
    const double rho_low = std::max(static_cast<double>(box.ymin), e.rho_low / 3);
    const double rho_high = std::min(static_cast<double>(box.ymax), e.rho_high * 3);
    const double x_low = std::max(static_cast<double>(box.xmin), e.x_low / 2);
    const double x_high = std::min(static_cast<double>(box.xmax), e.x_high / 1.5);
    for (int s = 0; s < o.spread_starts; ++s) {
        layer_model m;
        m.nl = nl;
        for (int i = 1; i <= nl; ++i)
            m.r[at(i)] = static_cast<float>(log_uniform(gen, rho_low, std::max(rho_high, rho_low)));
        std::vector<double> depths;
        for (int k = 1; k < nl; ++k) depths.push_back(log_uniform(gen, x_low, std::max(x_high, x_low)));
        std::sort(depths.begin(), depths.end());
        // Layers at least a fifth of their depth thick, so that the start
        // does not begin with a squeezed layer.
        for (std::size_t k = 1; k < depths.size(); ++k)
            depths[k] = std::max(depths[k], depths[k - 1] * 1.2);
        for (int k = 1; k < nl; ++k) m.d[at(k)] = static_cast<float>(depths[at(k - 1)]);
        // Comes last, so that held values replace the drawn ones and free depths are then moved
        // around them.
        keep_held(r, m);
        out.push_back(m);
    }
    return out;
}

global_fit_result global_fit(const fit_request& r, const global_options& o)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<layer_model> starts = {r.start};
    // The order matters: fit_start tells progress for index 0 and fits indices 0 and 1 in both
    // stages.
    for (const layer_model& m : global_starts(r, o)) starts.push_back(m);
    start_task t;
    t.request = &r;
    t.starts = &starts;
    fit_request screen;
    if (screening_request(r, screen)) {
        screen.max_iterations = std::min(r.max_iterations, screen_iterations);
        screen.stop_below = screen.give_up_above = 0;  // misfits of all readings
        t.screen = &screen;
    }
    // Must be set before the pool runs, since fit_start uses it to tell screened starts from
    // refits. With 14 spread starts it is 16.
    t.full_from = starts.size();
    t.threads = solve_threads(r.threads);
    t.requests.resize(starts.size());
    t.results.resize(starts.size());
    t.fitted.assign(starts.size(), 0);
    run_on_pool(static_cast<int>(starts.size()), solve_threads(r.threads), fit_start, &t);
    auto rms_of = [&](std::size_t s) { return t.results[s].outcome.rms; };

    // Screened: the request's own start and the best few of the others
    // refitted on every reading from where they ended, in parallel.
    int screened_at_best = 0, screened = 0;
    // Index of the fit that speaks for the request's own start: its refit when screened, otherwise
    // start 0.
    const std::size_t own = t.screen != nullptr ? t.full_from : 0;
    if (t.screen != nullptr) {
        std::vector<std::size_t> order;
        for (std::size_t s = 1; s < t.full_from; ++s)
            if (t.fitted[s]) order.push_back(s);
        // A stable sort leaves ties in start order, so the choice does not depend on which thread
        // finished first.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return rms_of(a) < rms_of(b); });
        screened = static_cast<int>(order.size());
        // Screened misfits are compared only with each other, as they come from fewer readings.
        // With no fitted start the loop body, and so front(), is not reached.
        for (std::size_t s : order) screened_at_best += rms_of(s) <= rms_of(order.front()) * 1.01;
        // Putting start 0 first makes its refit land exactly at full_from, where fit_start and own
        // expect it. The loop's <= then allows for it: with refined_starts at 2, up to three
        // refits run.
        order.insert(order.begin(), 0);
        for (std::size_t k = 0; k < order.size() && k <= at(o.refined_starts); ++k) {
            const staged_fit& f = t.results[order[k]];
            // Appending may move the vector's elements, which is fine here because no job is
            // running and t.starts points to the vector itself.
            starts.push_back(to_layer_model(from_values(f.map, f.values.data()),
                                            t.requests[order[k]].start, f.map, r.held));
        }
        const std::size_t more = starts.size() - t.full_from;
        t.requests.resize(starts.size());
        t.results.resize(starts.size());
        t.fitted.resize(starts.size(), 0);
        struct refine {
            start_task* t;
        } context{&t};
        run_on_pool(static_cast<int>(more), solve_threads(r.threads),
                    [](void* c, int k) {
                        start_task& task = *static_cast<refine*>(c)->t;
                        // Pool jobs count from 0, so k is shifted to the refits' indices.
                        fit_start(&task, static_cast<int>(task.full_from) + k);
                    },
                    &context);
    }

    global_fit_result out;
    std::vector<std::size_t> order;
    for (std::size_t s = 0; s < starts.size(); ++s)
        if (t.fitted[s] && (t.screen == nullptr || s >= t.full_from)) order.push_back(s);
    if (order.empty()) order.push_back(own);  // the request's start always has a result
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rms_of(a) < rms_of(b); });
    const std::size_t best = order.front();
    out.best = finish_staged(t.requests[best], t.results[best]);
    out.local_rms = rms_of(own);
    // The winner's own count is taken off here because the loop over order adds it again.
    long evaluations = out.best.evaluations - t.results[best].outcome.evaluations;
    // Screening fits are not in order, so their evaluations are added separately.
    for (std::size_t s = 0; s < t.full_from && t.screen != nullptr; ++s)
        evaluations += t.results[s].outcome.evaluations;
    for (std::size_t s : order) {
        evaluations += t.results[s].outcome.evaluations;
        const staged_fit& f = t.results[s];
        out.ends.push_back(to_layer_model(from_values(f.map, f.values.data()), t.requests[s].start,
                                          f.map, t.requests[s].held));
        out.end_rms.push_back(rms_of(s));
        if (s == own && rms_of(s) <= out.best.rms * 1.01) ++out.reached_best;
        // Only for unscreened runs; otherwise the other starts come in through screened_at_best.
        if (t.screen == nullptr && s != own && rms_of(s) <= out.best.rms * 1.01) ++out.reached_best;
    }
    // Screened starts count by their screened misfits.
    out.starts = t.screen == nullptr ? static_cast<int>(order.size()) : 1 + screened;
    out.reached_best += screened_at_best;
    out.best.evaluations = evaluations;
    // Reports the misfit of the request's start even when another start won.
    out.best.start_rms = t.results[0].outcome.start_rms;
    if (t.screen != nullptr) {
        const staged_fit& f = t.results[own];
        // The screened fit of start 0 measured its start on the thinned readings, so the misfit is
        // worked out anew on all of them.
        out.best.start_rms = rms_at(f.box, r.snd, f.map,
                                    to_values(f.map, start_values(f.map, f.box, r.start)));
    }
    out.best.cancelled = t.stop.load() || (r.cancel && r.cancel->load());
    out.local_missed = out.local_rms > equivalence_threshold(out.best.rms, o.threshold_percent);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.best.seconds = out.seconds;
    return out;
}
