// SPDX-License-Identifier: Apache-2.0
#include "fit_solve.h"

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <memory>

#include <ceres/ceres.h>
#include <glog/logging.h>

#include "forward_twin.h"
#include "twin_parameters.h"
#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double ln10 = 2.302585092994046;


// The residual of the suite's RMS for one reading: log10(calc/obs) for
// method 1, (obs - calc)/obs for method 2; false when calc cannot be used.
bool residual_of(int method, double calc, double obs, double& e, double& de_dcalc)
{
    if (method == 1) {
        if (!(calc > 0.0) || !std::isfinite(calc)) return false;
        e = std::log10(calc / obs);
        de_dcalc = 1.0 / (calc * ln10);
    } else {
        if (!std::isfinite(calc)) return false;
        e = (obs - calc) / obs;
        de_dcalc = -1.0 / obs;
    }
    return true;
}

// The readings of the sounding, each with its own geometry and one
// residual. Every solver value is a parameter block of size 1, so that held
// values are constant blocks and bounds are Ceres' own. The readings are
// computed on the project's worker pool in groups, each reading written to
// its own rows, so the result never depends on the number of threads or on
// which ran first (Ceres' own threads sum the cost in the order they finish,
// which makes a fit's path, and so its report, vary from run to run).
class sounding_cost : public ceres::CostFunction {
public:
    sounding_cost(const settings& set, const sounding& snd, const parameter_map& map, int threads)
        : set_(set), snd_(snd), map_(map), threads_(threads)
    {
        set_num_residuals(snd.n);
        for (std::size_t j = 0; j < map.held.size(); ++j)
            mutable_parameter_block_sizes()->push_back(1);
    }

    bool Evaluate(double const* const* parameters, double* residuals,
                  double** jacobians) const override
    {
        const std::size_t count = parameter_block_sizes().size();
        double values[2 * max_layers + max_measurements];
        for (std::size_t j = 0; j < count; ++j) values[j] = parameters[j][0];
        evaluation e{this, {}, values, residuals, jacobians, {true}};
        if (!twin_of(map_, values, e.tm)) return false;

        // Groups of group_size readings, taken by the threads as they come;
        // a thread takes part only for min_share readings of its own, since
        // waking it costs about as much as that many readings.
        constexpr int min_share = 24;
        const int n = snd_.n;
        const int groups = (n + group_size - 1) / group_size;
        const int threads = std::max(1, std::min(threads_, n / min_share));
        run_on_pool(groups, threads, run_group, &e);
        return e.ok.load();
    }

private:
    static constexpr int group_size = 4;

    // One evaluation's model and outputs, shared by the threads.
    struct evaluation {
        const sounding_cost* cost;
        twin_model tm;
        const double* values;
        double* residuals;
        double** jacobians;
        std::atomic<bool> ok;
    };

    static void run_group(void* context, int group)
    {
        evaluation& e = *static_cast<evaluation*>(context);
        const int first = 1 + group * group_size;
        const int last = std::min(e.cost->snd_.n, first + group_size - 1);
        for (int i = first; i <= last; ++i)
            if (!e.cost->reading(e.tm, e.values, i, e.residuals, e.jacobians)) e.ok = false;
    }

private:
    // Reading i: its residual in row i-1 and, when asked, its derivatives.
    bool reading(const twin_model& tm, const double* values, int i, double* residuals,
                 double** jacobians) const
    {
        const measurement& m = snd_.m[at(i)];
        const std::size_t row = at(i - 1);
        const double w = map_.weight[at(i)];
        if (w == 0.0) {  // masked: no residual, no derivative
            residuals[row] = 0.0;
            if (jacobians)
                for (std::size_t j = 0; j < map_.held.size(); ++j)
                    if (jacobians[j]) jacobians[j][row] = 0.0;
            return true;
        }
        twin_gradient g;
        const int f = map_.factor_of[at(i)];
        const double factor = f < 0 ? 1.0 : std::exp(values[f]);
        const double calc = factor * twin_rho(tm, set_.array_type, m, jacobians ? &g : nullptr);
        double de = 0.0;
        if (!residual_of(set_.rms_method, calc, m.observed, residuals[row], de)) return false;
        residuals[row] *= w;
        if (jacobians == nullptr) return true;
        de *= w * factor;
        for (int j = map_.nl; j < static_cast<int>(map_.held.size()); ++j)
            if (jacobians[j]) jacobians[j][row] = 0.0;
        if (f >= 0 && jacobians[f]) jacobians[f][row] = de * calc / factor;

        log_parameter_jacobians(map_, tm, g, de, jacobians, row);
        return true;
    }

    const settings& set_;
    const sounding& snd_;
    const parameter_map& map_;
    int threads_;
};

// Progress per iteration and cancelling; cancelling keeps the best model.
class progress_watch : public ceres::IterationCallback {
public:
    progress_watch(const solve_setup& setup, bool& cancelled)
        : setup_(setup), cancelled_(cancelled) {}

    bool reached = false;  // ended below setup.stop_below
    bool gave_up = false;  // ended by setup.give_up_above

    ceres::CallbackReturnType operator()(const ceres::IterationSummary& s) override
    {
        if (setup_.cancel && setup_.cancel->load()) {
            cancelled_ = true;
            return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
        }
        const double rms = 100.0 * std::sqrt(2.0 * s.cost / setup_.map->used);
        // A profile refit needs only to show that some model is within its
        // threshold: once one is (the start itself, too), it has done its work.
        if (setup_.stop_below > 0 && rms <= setup_.stop_below) {
            reached = true;
            return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
        }
        if (gives_up(s.iteration, rms)) {
            gave_up = true;
            return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
        }
        if (setup_.progress && *setup_.progress) {
            fit_progress p;
            p.iteration = s.iteration;
            p.rms = 100.0 * std::sqrt(2.0 * s.cost / setup_.map->used);
            p.step = s.step_norm;
            if (!(*setup_.progress)(p)) {
                cancelled_ = true;
                return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
            }
        }
        return ceres::SOLVER_CONTINUE;
    }

private:
    // Whether the misfit, coming down by give_up_safety times its mean
    // decrease of the last `span` iterations in every iteration left, would
    // still end above setup.give_up_above; a rejected step (no decrease)
    // counts in the mean.
    bool gives_up(int iteration, double rms)
    {
        if (setup_.give_up_above <= 0) return false;
        constexpr int span = 3;
        history_[static_cast<std::size_t>(iteration % (span + 1))] = rms;
        if (iteration < span) return false;
        const double before = history_[static_cast<std::size_t>((iteration - span) % (span + 1))];
        const double decrease = std::max(before - rms, 0.0) / span;
        const int left = setup_.max_iterations - iteration;
        if (iteration < setup_.give_up_after) return false;
        return rms - setup_.give_up_safety * decrease * left > setup_.give_up_above;
    }

    const solve_setup& setup_;
    bool& cancelled_;
    double history_[4] = {};
};

bool is_held(const solve_setup& setup, std::size_t j)
{
    return setup.map->held[j] || (j < setup.extra_held.size() && setup.extra_held[j]);
}

// The problem of setup at values: one residual block of every reading, bounds,
// held parameter blocks.
void build_problem(const solve_setup& setup, std::vector<double>& values, ceres::Problem& problem)
{
    std::vector<double*> blocks;
    for (double& v : values) blocks.push_back(&v);
    problem.AddResidualBlock(
        new sounding_cost(*setup.set, *setup.snd, *setup.map, setup.threads), nullptr, blocks);
    for (std::size_t j = 0; j < values.size(); ++j) {
        if (is_held(setup, j)) {
            problem.SetParameterBlockConstant(blocks[j]);
        } else {
            problem.SetParameterLowerBound(blocks[j], 0, setup.map->lower[j]);
            problem.SetParameterUpperBound(blocks[j], 0, setup.map->upper[j]);
        }
    }
}

// Ceres reports through glog on standard error (a rank-deficient covariance
// among them); the engine says what it found in its results instead.
void quiet_solver_log()
{
    static const bool done = [] {
        FLAGS_minloglevel = google::GLOG_FATAL;
        FLAGS_logtostderr = true;
        return true;
    }();
    (void)done;
}

ceres::Problem::Options problem_options()
{
    quiet_solver_log();
    ceres::Problem::Options o;
    o.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    return o;
}

}  // namespace

bool reading_residuals(const settings& set, const sounding& snd, const parameter_map& map,
                       const std::vector<double>& values, std::vector<double>& residuals)
{
    residuals.assign(at(snd.n) + 1, 0.0);
    twin_model tm;
    if (!twin_of(map, values.data(), tm)) return false;
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[at(i)];
        const int f = map.factor_of[at(i)];
        const double factor = f < 0 ? 1.0 : std::exp(values[at(f)]);
        double e = 0, de = 0;
        if (!residual_of(set.rms_method, factor * twin_rho(tm, set.array_type, m), m.observed, e, de))
            return false;
        residuals[at(i)] = e;
    }
    return true;
}

double rms_at(const settings& set, const sounding& snd, const parameter_map& map,
              const std::vector<double>& values, bool weighted)
{
    std::vector<double> e;
    if (!reading_residuals(set, snd, map, values, e)) return -1.0;
    double sum = 0.0;
    for (int i = 1; i <= snd.n; ++i) {
        const double w = map.weight[at(i)];
        if (w == 0.0) continue;
        const double r = weighted ? w * e[at(i)] : e[at(i)];
        sum += r * r;
    }
    return 100.0 * std::sqrt(sum / map.used);
}

solve_outcome solve_values(const solve_setup& setup, std::vector<double>& values)
{
    solve_outcome out;
    ceres::Problem problem(problem_options());
    build_problem(setup, values, problem);

    ceres::Solver::Options o;
    o.minimizer_type = ceres::TRUST_REGION;
    o.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    o.linear_solver_type = ceres::DENSE_QR;
    o.max_num_iterations = setup.max_iterations;
    o.num_threads = 1;  // the readings are spread over threads by sounding_cost
    o.function_tolerance = setup.function_tolerance;
    o.parameter_tolerance = 1e-8;
    o.gradient_tolerance = 1e-14;
    // Bounds: Ceres searches along each projected step; by halving it, which
    // needs no Jacobian per trial as its cubic interpolation would, a few
    // times. A first trust region of 100 (log units squared, against Ceres'
    // 1e4) keeps the first steps within reach of such a search.
    o.line_search_interpolation_type = ceres::BISECTION;
    o.max_num_line_search_step_size_iterations = 8;
    o.initial_trust_region_radius = 100;
    o.logging_type = ceres::SILENT;
    o.minimizer_progress_to_stdout = false;
    bool cancelled = false;
    progress_watch watch(setup, cancelled);
    o.callbacks.push_back(&watch);
    o.update_state_every_iteration = false;

    ceres::Solver::Summary summary;
    ceres::Solve(o, &problem, &summary);
    const int n = setup.map->used;
    out.start_rms = 100.0 * std::sqrt(2.0 * summary.initial_cost / n);
    out.rms = 100.0 * std::sqrt(2.0 * summary.final_cost / n);
    out.iterations = static_cast<int>(summary.iterations.size()) - 1;
    if (out.iterations < 0) out.iterations = 0;
    out.converged = summary.termination_type == ceres::CONVERGENCE || watch.reached;
    out.gave_up = watch.gave_up;
    out.at_limit = summary.termination_type == ceres::NO_CONVERGENCE && !cancelled;
    out.cancelled = cancelled;
    out.usable = summary.IsSolutionUsable();
    out.evaluations = summary.num_residual_evaluations + summary.num_jacobian_evaluations;
    return out;
}

bool value_covariance(const solve_setup& setup, std::vector<double>& values,
                      std::vector<double>& cov)
{
    const std::size_t m = values.size();
    cov.assign(m * m, 0.0);
    ceres::Problem problem(problem_options());
    build_problem(setup, values, problem);
    ceres::Covariance::Options o;
    o.algorithm_type = ceres::DENSE_SVD;
    o.num_threads = 1;
    o.min_reciprocal_condition_number = 1e-17;
    ceres::Covariance covariance(o);
    std::vector<std::pair<const double*, const double*>> pairs;
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = i; j < m; ++j)
            if (!is_held(setup, i) && !is_held(setup, j)) pairs.emplace_back(&values[i], &values[j]);
    if (pairs.empty()) return true;
    if (!covariance.Compute(pairs, &problem)) return false;
    for (const auto& [a, b] : pairs) {
        double c = 0.0;
        if (!covariance.GetCovarianceBlock(a, b, &c) || !std::isfinite(c)) return false;
        const std::size_t i = static_cast<std::size_t>(a - values.data());
        const std::size_t j = static_cast<std::size_t>(b - values.data());
        cov[i * m + j] = cov[j * m + i] = c;
    }
    return true;
}

int solve_threads(int asked)
{
    return asked > 0 ? asked : default_pool_threads();
}
