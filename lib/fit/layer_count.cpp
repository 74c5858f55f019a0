// SPDX-License-Identifier: Apache-2.0
#include "layer_count.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The sum of squares per reading, held at a floor so that a perfect fit
// (noise-free data) keeps the criteria finite while they still penalise
// extra parameters.
double log_mean_square(const fit_result& fit)
{
    return std::log(std::max(std::pow(fit.rms / 100.0, 2), 1e-20));
}

// The model of nl + 1 layers that is model with layer i (1..nl) cut in two
// of its resistivity: at the geometric middle of a layer, below the last
// interface in the half-space. Its curve is the model's.
layer_model split_layer(const layer_model& m, int i, const settings& box)
{
    layer_model out;
    out.nl = m.nl + 1;
    for (int j = 1; j <= m.nl; ++j) out.r[at(j + (j > i ? 1 : 0))] = m.r[at(j)];
    out.r[at(i + 1)] = m.r[at(i)];
    const double top = i > 1 ? m.d[at(i - 1)] : 0.0;
    double cut = 0;
    if (i < m.nl) {
        const double bottom = m.d[at(i)];
        cut = top > 0 ? std::sqrt(top * bottom) : 0.5 * bottom;
    } else {
        cut = std::min(2.0 * top, std::sqrt(top * static_cast<double>(box.xmax)));
    }
    for (int k = 1; k < m.nl; ++k) out.d[at(k + (k >= i ? 1 : 0))] = m.d[at(k)];
    out.d[at(i)] = static_cast<float>(cut);
    return out;
}

// The model of nl - 1 layers that is model with interface k (1..nl-1)
// taken out: the two layers beside it one, of the mean of their log
// resistivities weighted by thickness (the half-space's when the lower one
// is the half-space).
layer_model merge_interface(const layer_model& m, int k)
{
    layer_model out;
    out.nl = m.nl - 1;
    double merged = m.r[at(k + 1)];
    if (k + 1 < m.nl) {
        const double top = k > 1 ? m.d[at(k - 1)] : 0.0;
        const double h1 = m.d[at(k)] - top, h2 = m.d[at(k + 1)] - m.d[at(k)];
        merged = std::exp((h1 * std::log(m.r[at(k)]) + h2 * std::log(m.r[at(k + 1)])) / (h1 + h2));
    }
    for (int j = 1; j <= out.nl; ++j) out.r[at(j)] = m.r[at(j < k ? j : j + 1)];
    out.r[at(k)] = static_cast<float>(merged);
    for (int j = 1; j < out.nl; ++j) out.d[at(j)] = m.d[at(j < k ? j : j + 1)];
    return out;
}

// Local fits of one layer count from a list of starts, on the pool.
struct neighbour_fits {
    const fit_request* request;
    const std::vector<layer_model>* starts;
    std::vector<fit_result> results;
    std::vector<char> fitted;
};

void fit_neighbour(void* context, int s)
{
    neighbour_fits& n = *static_cast<neighbour_fits*>(context);
    fit_request r = *n.request;
    r.start = (*n.starts)[at(s)];
    r.threads = 1;
    r.progress = {};
    if (!fit_problem(r).empty()) return;
    n.results[at(s)] = fit_model(r);
    n.fitted[at(s)] = 1;
}

// The request of count nl.
fit_request count_request(const fit_request& request, int nl)
{
    fit_request r = request;
    r.set.nlayer = nl;
    r.held = {};
    return r;
}

// Fits row's count from starts and keeps the best of them as its model
// when it is lower than the one it has; every fit counts as a start.
void refit_row(const fit_request& request, layer_count_row& row, const std::vector<layer_model>& starts)
{
    if (starts.empty()) return;
    fit_request r = count_request(request, row.nl);
    r.start = starts.front();
    neighbour_fits n{&r, &starts, std::vector<fit_result>(starts.size()), std::vector<char>(starts.size(), 0)};
    run_on_pool(static_cast<int>(starts.size()), solve_threads(request.threads), fit_neighbour, &n);
    global_fit_result& g = row.fit;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        if (!n.fitted[s] || n.results[s].cancelled) continue;
        ++g.starts;
        g.ends.push_back(n.results[s].model);
        g.end_rms.push_back(n.results[s].rms);
        if (n.results[s].rms < g.best.rms * (1 - 1e-9)) {
            const double seconds = g.best.seconds;
            g.best = n.results[s];
            g.best.seconds = seconds;
        }
    }
    g.reached_best = 0;
    for (double rms : g.end_rms) g.reached_best += rms <= g.best.rms * 1.01;
    // The minima best first, as the ranges look for them.
    std::vector<std::size_t> order(g.ends.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return g.end_rms[a] < g.end_rms[b]; });
    std::vector<layer_model> ends;
    std::vector<double> end_rms;
    for (std::size_t k : order) {
        ends.push_back(g.ends[k]);
        end_rms.push_back(g.end_rms[k]);
    }
    g.ends = ends;
    g.end_rms = end_rms;
}

void score(layer_count_row& row)
{
    row.free_parameters = 2 * row.nl - 1 + static_cast<int>(row.fit.best.segment_factors.size());
    row.bic = information_criterion(row.fit.best, row.free_parameters);
    row.aicc = corrected_aic(row.fit.best, row.free_parameters);
    row.statistic = row.aicc;
    row.at_bound = false;
    row.bound_names.clear();
    for (const fit_parameter& p : row.fit.best.parameters)
        if (p.at_bound) {
            row.at_bound = true;
            row.bound_names.push_back(p.name);
        }
}

}  // namespace

double information_criterion(const fit_result& fit, int free_parameters)
{
    const double n = fit.used;
    return n * log_mean_square(fit) + free_parameters * std::log(n);
}

double corrected_aic(const fit_result& fit, int free_parameters)
{
    const double n = fit.used;
    const double k = free_parameters;
    const double correction = n - k - 1 > 0 ? 2 * k * (k + 1) / (n - k - 1) : 1e30;
    return n * log_mean_square(fit) + 2 * k + correction;
}

layer_count_result choose_layer_count(const fit_request& request, int low, int high,
                                      const std::function<layer_model(int nl)>& start_of,
                                      const global_options& o)
{
    layer_count_result out;
    const settings box = bounded_settings(request.set, request.bounds);
    for (int nl = low; nl <= high; ++nl) {
        fit_request r = count_request(request, nl);
        r.start = start_of ? start_of(nl) : data_start(box, r.snd, nl);
        layer_count_row row;
        row.nl = nl;
        row.fit = global_fit(r, o);
        out.rows.push_back(row);
        if (row.fit.best.cancelled) {
            out.cancelled = true;
            break;
        }
    }
    // Each count also from its neighbours' best: from the count above with
    // each interface taken out, then from the count below with each layer
    // cut in two. The second pass starts from a model whose curve is the
    // count below's, so no count ends above the one below it.
    const bool stopped = out.cancelled || (request.cancel && request.cancel->load());
    for (std::size_t c = out.rows.size(); !stopped && c-- > 1;) {
        const layer_model& above = out.rows[c].fit.best.model;
        std::vector<layer_model> starts;
        for (int k = 1; k < above.nl; ++k) starts.push_back(merge_interface(above, k));
        refit_row(request, out.rows[c - 1], starts);
    }
    for (std::size_t c = 1; !stopped && c < out.rows.size(); ++c) {
        const layer_model& below = out.rows[c - 1].fit.best.model;
        std::vector<layer_model> starts;
        for (int i = 1; i <= below.nl; ++i) starts.push_back(split_layer(below, i, box));
        refit_row(request, out.rows[c], starts);
    }
    for (layer_count_row& row : out.rows) score(row);

    // By the statistic alone, whatever the bounds: a thin layer in
    // equivalence may sit on a bound and still be the count the data ask
    // for. Of the counts within near_tie of the least statistic, which the
    // data hardly tell apart, the fewest layers; the others are named.
    for (const layer_count_row& row : out.rows)
        if (out.least_count == 0 || row.statistic < out.least) {
            out.least_count = row.nl;
            out.least = row.statistic;
        }
    for (const layer_count_row& row : out.rows) {
        if (row.statistic - out.least >= near_tie) continue;
        if (out.recommended == 0) {
            out.recommended = row.nl;
        } else {
            out.near_ties.push_back(row.nl);
        }
    }
    return out;
}
