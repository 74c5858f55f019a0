// SPDX-License-Identifier: Apache-2.0
#include "layer_count.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

double information_criterion(const fit_result& fit, int free_parameters)
{
    const double n = fit.used;
    const double rss = n * std::pow(fit.rms / 100.0, 2);
    // A perfect fit (noise-free data) is held at a floor so that the
    // criterion stays finite and still penalises extra parameters.
    return n * std::log(std::max(rss / n, 1e-20)) + free_parameters * std::log(n);
}

layer_count_result choose_layer_count(const fit_request& request, int low, int high,
                                      const std::function<layer_model(int nl)>& start_of,
                                      const global_options& o)
{
    layer_count_result out;
    for (int nl = low; nl <= high; ++nl) {
        fit_request r = request;
        r.set.nlayer = nl;
        r.held = {};
        r.start = start_of ? start_of(nl) : data_start(bounded_settings(r.set, r.bounds), r.snd, nl);
        layer_count_row row;
        row.nl = nl;
        row.fit = global_fit(r, o);
        row.free_parameters = 2 * nl - 1 + static_cast<int>(row.fit.best.segment_factors.size());
        row.bic = information_criterion(row.fit.best, row.free_parameters);
        for (const fit_parameter& p : row.fit.best.parameters) row.at_bound = row.at_bound || p.at_bound;
        out.rows.push_back(row);
        if (row.fit.best.cancelled) break;
    }
    // The least BIC of the counts whose model stays inside the box; of all
    // when none does.
    const bool any_inside = std::any_of(out.rows.begin(), out.rows.end(),
                                        [](const layer_count_row& row) { return !row.at_bound; });
    double least = 0;
    for (const layer_count_row& row : out.rows) {
        if (any_inside && row.at_bound) continue;
        if (out.recommended == 0 || row.bic < least) {
            out.recommended = row.nl;
            least = row.bic;
        }
    }
    return out;
}
