// SPDX-License-Identifier: Apache-2.0
#include "lateral.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>

#include <ceres/ceres.h>

#include "fit_solve.h"
#include "forward_twin.h"
#include "twin_parameters.h"

namespace {

// Fits the layer models of a line of stations as one sparse least-squares problem in Ceres. Each
// station's logs of resistivities and thicknesses become parameter blocks of size 1, pulled by a
// residual for each of its readings and by ties to the station before and after it. fit_lateral
// maps each station to its values, adds the station costs and then the ties, solves, and turns the
// values back into layer models. The cost functions keep references to the maps and Ceres keeps
// pointers into the values, so neither may move or be resized until the solve has ended.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double ln10 = 2.302585092994046;

// One station in the problem: its box, its map and its solver values.
struct station_state {
    settings box;
    parameter_map map;
    std::vector<double> values;
};

// The readings of one station, each residual divided by its standard
// deviation: the map's weight of the reading (0 when masked, else from its
// error when the readings give errors) over the station's noise, or over
// the error of weight 1 when they do. Every solver value is a block of
// size 1, as in the fit of one sounding.
class station_cost : public ceres::CostFunction {
public:
    // Keeps references to the station and its map, so both must outlive the problem that owns this
    // cost.
    station_cost(const lateral_station& s, const parameter_map& map)
        : s_(s), map_(map), sd_(map.weighted ? map.reference_sd : s.noise)
    {
        set_num_residuals(s.request.snd.n);
        // Held values get a block too, so that block j is value j of the map.
        for (std::size_t j = 0; j < map.held.size(); ++j)
            mutable_parameter_block_sizes()->push_back(1);
    }

    bool Evaluate(double const* const* parameters, double* residuals,
                  double** jacobians) const override
    {
        const std::size_t count = parameter_block_sizes().size();
        double values[2 * max_layers];
        for (std::size_t j = 0; j < count; ++j) values[j] = parameters[j][0];
        twin_model tm;
        // Returning false tells Ceres that the model cannot be evaluated at this point, so a trial
        // step that leads here is rejected.
        if (!twin_of(map_, values, tm)) return false;
        const settings& set = s_.request.set;
        const sounding& snd = s_.request.snd;
        for (int i = 1; i <= snd.n; ++i) {
            const measurement& m = snd.m[at(i)];
            const std::size_t row = at(i - 1);
            // With weight 1 and a standard deviation of 0.01, w is 100, and a log10 ratio of 0.01
            // gives a residual of 1.
            const double w = map_.weight[at(i)] / sd_;
            // A masked reading keeps its row, but Ceres does not clear the arrays, so the residual
            // and its derivatives must be written as 0.
            if (w == 0.0) {
                residuals[row] = 0.0;
                if (jacobians)
                    for (std::size_t j = 0; j < count; ++j)
                        if (jacobians[j]) jacobians[j][row] = 0.0;
                continue;
            }
            twin_gradient g;
            const double calc = twin_rho(tm, set.array_type, m, jacobians ? &g : nullptr);
            // The derivative of the residual by the calculated value, which is combined below with
            // the gradient of that value.
            double de = 0.0;
            if (set.rms_method == 1) {
                // Written as a negated comparison so that NaN is refused along with zero and
                // negative values, which have no logarithm.
                if (!(calc > 0.0) || !std::isfinite(calc)) return false;
                residuals[row] = w * std::log10(calc / m.observed);
                de = w / (calc * ln10);
            } else {
                if (!std::isfinite(calc)) return false;
                // With 100 observed, 90 calculated and w = 100, the residual is 10 and de is -1:
                // raising the calculated value lowers the residual.
                residuals[row] = w * (m.observed - calc) / m.observed;
                de = -w / m.observed;
            }
            if (!jacobians) continue;
            // As in the fit of one sounding.
            log_parameter_jacobians(map_, tm, g, de, jacobians, row);
        }
        return true;
    }

private:
    const lateral_station& s_;
    const parameter_map& map_;
    double sd_;
};

// log d_k of a station's values and its derivatives by the values: the
// depth is the held depth above it (or the surface) plus the free
// thicknesses between.
double log_depth(const parameter_map& map, const double* const* v, int k, double* grad)
{
    const std::size_t count = map.held.size();
    // Cleared first, since only the thicknesses between the held depth and interface k are filled
    // in below; the resistivities and deeper thicknesses keep 0.
    if (grad)
        for (std::size_t j = 0; j < count; ++j) grad[j] = 0.0;
    // A negative value_of marks a held depth, which depends on no solver value, so its gradient
    // stays 0.
    if (map.value_of[at(k)] < 0) return std::log(map.held_depth[at(k)]);
    double depth = 0.0;
    // Climbs to the nearest held interface, or to 0 for the surface. With d1 held at 5 and free
    // thicknesses of 10 and 20 below it, k = 3 stops at top = 1 and gives 5 + 10 + 20 = 35.
    int top = k;
    while (top >= 1 && map.value_of[at(top)] >= 0) --top;
    if (top >= 1) depth = map.held_depth[at(top)];
    for (int i = top + 1; i <= k; ++i) depth += std::exp(v[map.value_of[at(i)]][0]);
    if (grad)
        for (int i = top + 1; i <= k; ++i) {
            const int j = map.value_of[at(i)];
            // The values are logs of thicknesses, so the chain rule gives thickness over depth:
            // 10/35 and 20/35 in the case of a depth of 35 made up of 5 held, 10 and 20.
            grad[j] = std::exp(v[j][0]) / depth;
        }
    return std::log(depth);
}

// The tie of interface k between two neighbouring stations: the blocks are
// all values of the first, then all of the second.
class depth_tie : public ceres::CostFunction {
public:
    depth_tie(const parameter_map& a, const parameter_map& b, int k, double sd)
        : a_(a), b_(b), k_(k), w_(1.0 / sd)
    {
        set_num_residuals(1);
        for (std::size_t j = 0; j < a.held.size() + b.held.size(); ++j)
            mutable_parameter_block_sizes()->push_back(1);
    }

    bool Evaluate(double const* const* parameters, double* residuals,
                  double** jacobians) const override
    {
        const std::size_t na = a_.held.size();
        double ga[2 * max_layers], gb[2 * max_layers];
        const double la = log_depth(a_, parameters, k_, jacobians ? ga : nullptr);
        // The second station's blocks start after the na blocks of the first, the order in which
        // add_ties passes them.
        const double lb = log_depth(b_, parameters + na, k_, jacobians ? gb : nullptr);
        residuals[0] = w_ * (la - lb);
        if (jacobians) {
            for (std::size_t j = 0; j < na; ++j)
                if (jacobians[j]) jacobians[j][0] = w_ * ga[j];
            for (std::size_t j = 0; j < b_.held.size(); ++j)
                if (jacobians[na + j]) jacobians[na + j][0] = -w_ * gb[j];
        }
        return std::isfinite(residuals[0]);
    }

private:
    const parameter_map& a_;
    const parameter_map& b_;
    int k_;
    double w_;
};

// Needs two stations or more, as there is no gap to pick otherwise. An even number of gaps gives
// the upper of the middle two: positions 0, 10 and 30 have gaps 10 and 20, and the result is 20.
double median_spacing(const std::vector<lateral_station>& s)
{
    std::vector<double> gaps;
    for (std::size_t i = 1; i < s.size(); ++i) gaps.push_back(s[i].position - s[i - 1].position);
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

void add_station(ceres::Problem& problem, const lateral_station& s, station_state& st)
{
    std::vector<double*> blocks;
    for (double& v : st.values) blocks.push_back(&v);
    // The residual block comes first because it registers the parameter blocks; they can only be
    // held constant or bounded once the problem knows them.
    problem.AddResidualBlock(new station_cost(s, st.map), nullptr, blocks);
    for (std::size_t j = 0; j < st.values.size(); ++j) {
        if (st.map.held[j]) {
            problem.SetParameterBlockConstant(blocks[j]);
        } else {
            problem.SetParameterLowerBound(blocks[j], 0, st.map.lower[j]);
            problem.SetParameterUpperBound(blocks[j], 0, st.map.upper[j]);
        }
    }
}

// The tie of one resistivity between two neighbours: linear in their logs.
class resistivity_tie : public ceres::SizedCostFunction<1, 1, 1> {
public:
    explicit resistivity_tie(double sd) : w_(1.0 / sd) {}

    bool Evaluate(double const* const* parameters, double* residuals,
                  double** jacobians) const override
    {
        residuals[0] = w_ * (parameters[0][0] - parameters[1][0]);
        if (jacobians) {
            if (jacobians[0]) jacobians[0][0] = w_;
            if (jacobians[1]) jacobians[1][0] = -w_;
        }
        return true;
    }

private:
    double w_;
};

// Ties values by index, so both stations need the same layer count. The first nl values are the
// log resistivities, one for each layer.
void add_ties(ceres::Problem& problem, station_state& a, station_state& b, double sd)
{
    const int nl = a.map.nl;
    for (int l = 0; l < nl; ++l) {
        // Two held values make a residual that no step can change, so it is left out; one free
        // value is enough to keep the tie.
        if (a.map.held[at(l)] && b.map.held[at(l)]) continue;
        problem.AddResidualBlock(new resistivity_tie(sd), nullptr, &a.values[at(l)],
                                 &b.values[at(l)]);
    }
    for (int k = 1; k <= nl - 1; ++k) {
        if (a.map.value_of[at(k)] < 0 && b.map.value_of[at(k)] < 0) continue;
        // A depth can depend on several thicknesses, so the tie takes all values of both stations,
        // a before b.
        std::vector<double*> blocks;
        for (double& v : a.values) blocks.push_back(&v);
        for (double& v : b.values) blocks.push_back(&v);
        problem.AddResidualBlock(new depth_tie(a.map, b.map, k, sd), nullptr, blocks);
    }
}

// Either sparse library allows the direct factorisation; without one, the iterative CGNR is used,
// which needs no sparse factorisation.
ceres::LinearSolverType sparse_solver()
{
    return ceres::IsSparseLinearAlgebraLibraryTypeAvailable(ceres::SUITE_SPARSE) ||
                   ceres::IsSparseLinearAlgebraLibraryTypeAvailable(ceres::EIGEN_SPARSE)
               ? ceres::SPARSE_NORMAL_CHOLESKY
               : ceres::CGNR;
}

}  // namespace

// Turns percent into a fraction: an rms of 3 gives 0.03, and 0.2 with a floor of 1 gives 0.01. The
// floor keeps a very close fit from giving its station an overwhelming weight.
double noise_of_rms(double rms, double floor)
{
    return std::max(rms, floor) / 100.0;
}

// Returns the first problem found, numbering stations from 1.
std::string lateral_problem(const std::vector<lateral_station>& stations, const lateral_options& o)
{
    if (stations.size() < 2) return "a profile fitted together needs two stations or more";
    // The negated comparison also refuses NaN.
    if (!(o.tie > 0.0) || !std::isfinite(o.tie))
        return "the relative standard deviation of the ties should be above 0";
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const lateral_station& s = stations[i];
        const std::string p = fit_problem(s.request);
        if (!p.empty()) return "station " + std::to_string(i + 1) + ": " + p;
        if (s.request.set.nlayer != stations[0].request.set.nlayer)
            return "station " + std::to_string(i + 1) + " has " +
                   std::to_string(s.request.set.nlayer) + " layers and station 1 " +
                   std::to_string(stations[0].request.set.nlayer) +
                   "; stations fitted together need one layer count";
        // Strictly increasing positions keep each distance above 0, and with it the standard
        // deviation that the ties divide by.
        if (i > 0 && !(s.position > stations[i - 1].position))
            return "the positions of stations " + std::to_string(i) + " and " +
                   std::to_string(i + 1) + " do not increase";
        if (!(s.noise > 0.0)) return "station " + std::to_string(i + 1) + " has no noise level above 0";
    }
    return "";
}

lateral_result fit_lateral(const std::vector<lateral_station>& stations, const lateral_options& o)
{
    const auto t0 = std::chrono::steady_clock::now();
    lateral_result out;
    const std::size_t n = stations.size();
    // Sized once, before any address is taken, and declared before the problem so that it outlives
    // the cost functions.
    std::vector<station_state> state(n);
    ceres::Problem::Options po;
    po.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    ceres::Problem problem(po);
    for (std::size_t i = 0; i < n; ++i) {
        // Segments are not shifted here: the ties hold the layers alone.
        fit_request r = stations[i].request;
        r.shift_segments = false;
        fit_map(r, r.start, r.held, state[i].box, state[i].map);
        // The values must be in place before add_station, which hands the address of each one to
        // Ceres.
        state[i].values = to_values(state[i].map, start_values(state[i].map, state[i].box, r.start));
        add_station(problem, stations[i], state[i]);
    }
    const double typical = median_spacing(stations);
    const double base = std::log1p(o.tie);
    for (std::size_t i = 1; i < n; ++i) {
        const double distance = stations[i].position - stations[i - 1].position;
        // With F = 0.3, base is about 0.262; neighbours at twice the typical distance get about
        // 0.371, a looser tie.
        add_ties(problem, state[i - 1], state[i], base * std::sqrt(distance / typical));
    }

    ceres::Solver::Options so;
    so.minimizer_type = ceres::TRUST_REGION;
    so.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    so.linear_solver_type = sparse_solver();
    so.max_num_iterations = o.max_iterations;
    so.num_threads = solve_threads(o.threads);
    so.function_tolerance = 1e-8;
    so.parameter_tolerance = 1e-8;
    so.gradient_tolerance = 1e-14;
    // The line search settings matter in a trust region solve too, because Ceres searches along
    // the projected step when parameters have bounds.
    so.line_search_interpolation_type = ceres::BISECTION;
    so.max_num_line_search_step_size_iterations = 8;
    so.initial_trust_region_radius = 100;
    so.logging_type = ceres::SILENT;
    so.minimizer_progress_to_stdout = false;
    struct cancel_watch : ceres::IterationCallback {
        const std::atomic<bool>* cancel = nullptr;
        ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override
        {
            // Stopping this way leaves the solution usable, so a cancelled fit returns the models
            // reached, with converged false.
            return cancel && cancel->load() ? ceres::SOLVER_TERMINATE_SUCCESSFULLY
                                            : ceres::SOLVER_CONTINUE;
        }
    } watch;
    watch.cancel = o.cancel;
    // Ceres stores only the pointer, so watch has to live until Solve returns.
    so.callbacks.push_back(&watch);
    ceres::Solver::Summary summary;
    ceres::Solve(so, &problem, &summary);
    // Ceres records the starting point as the first entry, so 13 entries mean 12 iterations; the
    // maximum covers a solve that recorded none.
    out.iterations = std::max(0, static_cast<int>(summary.iterations.size()) - 1);
    out.converged = summary.termination_type == ceres::CONVERGENCE;
    out.usable = summary.IsSolutionUsable();

    for (std::size_t i = 0; i < n; ++i) {
        const fit_request& r = stations[i].request;
        // After an outright failure the values are rebuilt from the start model, so that the
        // models and rms returned describe the starts.
        if (!out.usable)
            state[i].values = to_values(state[i].map, start_values(state[i].map, state[i].box, r.start));
        const model_values mv = from_values(state[i].map, state[i].values.data());
        out.models.push_back(to_layer_model(mv, r.start, state[i].map, r.held));
        out.rms.push_back(rms_at(state[i].box, r.snd, state[i].map, state[i].values, false));
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}
