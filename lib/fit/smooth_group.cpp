// SPDX-License-Identifier: Apache-2.0
#include "smooth_group.h"

#include <cmath>
#include <cstddef>

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double ln10 = 2.302585092994046;
constexpr double first_weight = 100.0;  // where the search for the weight starts
constexpr int solve_iterations = 60;

struct solve_state {
    long evaluations = 0;
    int solves = 0;
    bool cancelled = false;
};

// The stations' values end to end, and back.
std::vector<double> joined(const std::vector<std::vector<double>>& parts)
{
    std::vector<double> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::vector<double>> split(const smooth_group& g, const std::vector<double>& flat)
{
    std::vector<std::vector<double>> out;
    std::size_t at_value = 0;
    for (const smooth_setup& s : g.setups) {
        const std::size_t n = at(s.layers + s.map.factors);
        out.emplace_back(flat.begin() + static_cast<std::ptrdiff_t>(at_value),
                         flat.begin() + static_cast<std::ptrdiff_t>(at_value + n));
        at_value += n;
    }
    return out;
}

// One solve of the group at a weight, each station drawn towards its own
// reference (references empty: no smallness); the group's chi-square, or
// negative when unusable.
double solve_group(const smooth_group& g, double weight, double smallness,
                   const std::vector<double>& references, std::vector<double>& flat,
                   solve_state& state)
{
    quiet_solver_log();
    std::vector<std::vector<double>> values = split(g, flat);
    ceres::Problem::Options po;
    po.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    ceres::Problem problem(po);
    std::vector<std::vector<double*>> blocks;
    for (std::size_t i = 0; i < g.setups.size(); ++i)
        // The index's fits keep the segment factors of the smooth model: they
        // differ by the layers' dependence on the reference alone.
        blocks.push_back(add_smooth_station(problem, g.setups[i], values[i], weight,
                                            references.empty() ? 0.0 : smallness,
                                            references.empty() ? 0.0 : references[i],
                                            !references.empty()));
    for (std::size_t i = 0; i < g.tie_sd.size(); ++i)
        add_smooth_ties(problem, g.setups[i], blocks[i], g.setups[i + 1], blocks[i + 1], g.tie_sd[i]);

    ceres::Solver::Options o;
    o.minimizer_type = ceres::TRUST_REGION;
    o.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    const bool one = g.setups.size() == 1;
    o.linear_solver_type = one ? ceres::DENSE_QR
                           : ceres::IsSparseLinearAlgebraLibraryTypeAvailable(ceres::SUITE_SPARSE) ||
                                     ceres::IsSparseLinearAlgebraLibraryTypeAvailable(ceres::EIGEN_SPARSE)
                               ? ceres::SPARSE_NORMAL_CHOLESKY
                               : ceres::CGNR;
    o.max_num_iterations = solve_iterations;
    // One station: its readings spread over the threads by their cost; a
    // profile: the stations' blocks over Ceres' threads.
    o.num_threads = one ? 1 : g.threads;
    o.function_tolerance = 1e-7;
    o.parameter_tolerance = 1e-7;
    o.gradient_tolerance = 1e-12;
    o.logging_type = ceres::SILENT;
    o.minimizer_progress_to_stdout = false;
    cancel_watch watch(g.cancel);
    o.callbacks.push_back(&watch);
    ceres::Solver::Summary summary;
    ceres::Solve(o, &problem, &summary);
    state.evaluations += summary.num_residual_evaluations + summary.num_jacobian_evaluations;
    ++state.solves;
    state.cancelled = state.cancelled || watch.cancelled;
    if (!summary.IsSolutionUsable()) return -1.0;
    flat = joined(values);
    double chi = 0.0;
    for (std::size_t i = 0; i < g.setups.size(); ++i) {
        const double c = smooth_chi_square(g.setups[i], values[i]);
        if (c < 0) return -1.0;
        chi += c;
    }
    return chi;
}

weight_choice search(const smooth_group& g, double smallness, const std::vector<double>& references,
                     const std::vector<double>& start, double first_log_weight, solve_state& state)
{
    double target = 0;  // chi-square per reading 1 over the group
    for (const smooth_setup& s : g.setups) target += s.map.used;
    return choose_weight(
        [&](double weight, std::vector<double>& v) {
            return solve_group(g, weight, smallness, references, v, state);
        },
        target, start, first_log_weight, state.cancelled);
}

// The result of one station at its values.
smooth_result station_result(const smooth_setup& s, const std::vector<double>& values)
{
    const smooth_request& r = *s.request;
    smooth_result out;
    out.top.push_back(0.0);
    for (double d : s.depths) out.top.push_back(d);
    for (int k = 0; k < s.layers; ++k) out.log_rho.push_back(values[at(k)] / ln10);
    out.held = s.held;
    out.tied = s.tied;
    out.roughness = smooth_roughness(s, values);
    out.weighted = s.map.weighted;
    out.error_floor = s.map.weighted ? r.error_floor : unweighted_error(r);
    out.used = s.map.used;
    out.chi_square = smooth_chi_square(s, values) / s.map.used;
    out.target_reached = out.chi_square <= 1.0;
    const twin_model tm = smooth_twin(s, values.data());
    out.calculated.assign(at(r.snd.n) + 1, 0.0);
    out.residuals.assign(at(r.snd.n) + 1, 0.0);
    double sum = 0.0;
    for (int i = 1; i <= r.snd.n; ++i) {
        const int f = s.map.factor_of[at(i)];
        const double factor = f < 0 ? 1.0 : std::exp(values[at(s.layers + f)]);
        const double calc = factor * twin_rho(tm, s.box.array_type, r.snd.m[at(i)]);
        double e = 0, de = 0;
        smooth_residual(s.box.rms_method, calc, r.snd.m[at(i)].observed, e, de);
        out.calculated[at(i)] = calc;
        out.residuals[at(i)] = e;
        if (s.map.weight[at(i)] > 0) sum += e * e;
    }
    out.rms = 100.0 * std::sqrt(sum / s.map.used);
    for (int f = 0; f < s.map.factors; ++f) {
        out.segment_mn2.push_back(s.map.factor_mn2[at(f)]);
        out.segment_factors.push_back(std::exp(-values[at(s.layers + f)]));
    }
    return out;
}

}  // namespace

smooth_group_result fit_smooth_group(const smooth_group& g)
{
    smooth_group_result out;
    solve_state state;
    std::vector<std::vector<double>> starts;
    for (const smooth_setup& s : g.setups) starts.push_back(smooth_start_values(s));
    const weight_choice chosen = search(g, 0.0, {}, joined(starts), std::log10(first_weight), state);
    const std::vector<std::vector<double>> values = split(g, chosen.values);
    out.weight = std::pow(10.0, chosen.log_weight);
    int used = 0;
    for (const smooth_setup& s : g.setups) used += s.map.used;
    out.chi_square = chosen.chi / used;
    out.target_reached = chosen.chi <= used;
    for (std::size_t i = 0; i < g.setups.size(); ++i) {
        out.stations.push_back(station_result(g.setups[i], values[i]));
        out.stations.back().weight = out.weight;
    }

    // Rougher models, each from the one before: guides to more structure.
    std::vector<double> rough = chosen.values;
    for (int k = 1; k <= g.rougher && !state.cancelled; ++k) {
        solve_group(g, out.weight / std::pow(10.0, k), 0, {}, rough, state);
        const std::vector<std::vector<double>> parts = split(g, rough);
        for (std::size_t i = 0; i < g.setups.size(); ++i) {
            std::vector<double> lr;
            for (int j = 0; j < g.setups[i].layers; ++j) lr.push_back(parts[i][at(j)] / ln10);
            out.stations[i].rougher.push_back(lr);
        }
    }

    // The index: two fits drawn towards references a decade apart (each
    // station's about the mean of its own observed values), each with its
    // weight by the discrepancy principle, then both again at one weight
    // between the two (the mean in log), so that they differ by their
    // references alone.
    if (g.index && !state.cancelled) {
        std::vector<double> low_ln, high_ln;
        for (const smooth_setup& s : g.setups) {
            const double mean_log = mean_log_observed(s);
            low_ln.push_back((mean_log - 0.5) * ln10);
            high_ln.push_back((mean_log + 0.5) * ln10);
        }
        const double lw = chosen.log_weight;
        weight_choice low = search(g, smallness_weight, low_ln, chosen.values, lw, state);
        weight_choice high = search(g, smallness_weight, high_ln, chosen.values, lw, state);
        const double index_weight = std::pow(10.0, 0.5 * (low.log_weight + high.log_weight));
        solve_group(g, index_weight, smallness_weight, low_ln, low.values, state);
        solve_group(g, index_weight, smallness_weight, high_ln, high.values, state);
        const std::vector<std::vector<double>> lo = split(g, low.values), hi = split(g, high.values);
        for (std::size_t i = 0; i < g.setups.size(); ++i) {
            smooth_result& s = out.stations[i];
            s.reference_low = std::exp(low_ln[i]);
            s.reference_high = std::exp(high_ln[i]);
            s.index_weight = index_weight;
            for (int k = 0; k < g.setups[i].layers; ++k)
                s.index.push_back(std::fabs(hi[i][at(k)] - lo[i][at(k)]) / (high_ln[i] - low_ln[i]));
            s.index_passes = investigation_depth(s.top, s.index, index_cutoff, s.investigation_depth);
        }
    }
    out.solves = state.solves;
    out.evaluations = state.evaluations;
    out.cancelled = state.cancelled;
    for (smooth_result& s : out.stations) {
        s.solves = out.solves;
        s.evaluations = out.evaluations;
        s.cancelled = out.cancelled;
    }
    return out;
}
