// SPDX-License-Identifier: Apache-2.0
#include "smooth_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include <ceres/ceres.h>
#include <glog/logging.h>

#include "forward_twin.h"
#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double ln10 = 2.302585092994046;

// The deepest interface by default, in longest spacings: below what the
// readings see, so that the index can tell where they stop seeing.
constexpr double depth_reach = 3.0;

// The weights tried: from first_weight up or down by decades, then the
// crossing of the target narrowed by halving the step in log10 until the
// chi-square per reading is within target_tolerance of 1 or the step is
// below least_step.
constexpr double first_weight = 100.0;
constexpr double largest_weight = 1e7;
constexpr double smallest_weight = 1e-4;
constexpr double target_tolerance = 0.01;
constexpr double least_step = 0.02;  // log10 of the weight
constexpr int solve_iterations = 60;

// Everything the solves share: the thin layers, which are held, the
// readings' standard deviations and segment factors.
struct smooth_setup {
    const smooth_request* request = nullptr;
    settings box;
    std::vector<double> depths;  // interfaces
    int layers = 0;
    std::vector<bool> held;       // per layer
    std::vector<double> held_ln;  // its ln resistivity when held
    std::vector<bool> tied;       // per interface
    parameter_map map;            // weights (for which readings count) and factors
    std::vector<double> sd;       // per reading 1..n: the residual's standard deviation
    int threads = 1;
    double low_ln = 0, high_ln = 0;  // bounds of ln resistivity
};

// The residual of the suite's RMS for one reading: log10(calc/obs) for
// method 1, (obs - calc)/obs for method 2, and its derivative by calc; false
// when calc cannot be used.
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

twin_model twin_of_values(const smooth_setup& s, const double* values)
{
    twin_model tm;
    tm.nlayer = s.layers;
    double above = 0.0;
    for (int k = 0; k < s.layers; ++k) tm.rho[at(k + 1)] = std::exp(values[k]);
    for (int k = 0; k + 1 < s.layers; ++k) {
        tm.thk[at(k + 1)] = s.depths[at(k)] - above;
        above = s.depths[at(k)];
    }
    return tm;
}

// The readings: one residual each, its misfit over its standard deviation.
// Every solver value is a block of size 1 (held layers are constant blocks,
// bounds Ceres' own). Readings are computed on the worker pool, each into
// its own row, so that the result never depends on the threads.
class data_cost : public ceres::CostFunction {
public:
    explicit data_cost(const smooth_setup& s) : s_(s)
    {
        set_num_residuals(s.request->snd.n);
        for (int j = 0; j < s.layers + s.map.factors; ++j)
            mutable_parameter_block_sizes()->push_back(1);
    }

    bool Evaluate(double const* const* parameters, double* residuals,
                  double** jacobians) const override
    {
        std::vector<double> values(parameter_block_sizes().size());
        for (std::size_t j = 0; j < values.size(); ++j) values[j] = parameters[j][0];
        evaluation e{this, twin_of_values(s_, values.data()), values.data(), residuals, jacobians,
                     {true}};
        // A thread takes part for min_share readings of its own: waking it
        // costs about as much as that many readings of a thin-layer model.
        constexpr int min_share = 6;
        const int n = s_.request->snd.n;
        const int threads = std::max(1, std::min(s_.threads, n / min_share));
        run_on_pool(n, threads, run_reading, &e);
        return e.ok.load();
    }

private:
    struct evaluation {
        const data_cost* cost;
        twin_model tm;
        const double* values;
        double* residuals;
        double** jacobians;
        std::atomic<bool> ok;
    };

    static void run_reading(void* context, int i)
    {
        evaluation& e = *static_cast<evaluation*>(context);
        if (!e.cost->reading(e, i + 1)) e.ok = false;
    }

    bool reading(const evaluation& e, int i) const
    {
        const measurement& m = s_.request->snd.m[at(i)];
        const std::size_t row = at(i - 1);
        const int blocks = s_.layers + s_.map.factors;
        if (e.jacobians)
            for (int j = 0; j < blocks; ++j)
                if (e.jacobians[j]) e.jacobians[j][row] = 0.0;
        if (s_.map.weight[at(i)] == 0.0) {  // masked
            e.residuals[row] = 0.0;
            return true;
        }
        twin_gradient g;
        const int f = s_.map.factor_of[at(i)];
        const int fj = f < 0 ? -1 : s_.layers + f;
        const double factor = fj < 0 ? 1.0 : std::exp(e.values[fj]);
        const double calc =
            factor * twin_rho(e.tm, s_.box.array_type, m, e.jacobians ? &g : nullptr);
        double r = 0.0, de = 0.0;
        if (!residual_of(s_.box.rms_method, calc, m.observed, r, de)) return false;
        const double sd = s_.sd[at(i)];
        e.residuals[row] = r / sd;
        if (!e.jacobians) return true;
        de /= sd;
        for (int k = 0; k < s_.layers; ++k)
            if (e.jacobians[k])
                e.jacobians[k][row] = de * factor * g.rho[at(k + 1)] * e.tm.rho[at(k + 1)];
        if (fj >= 0 && e.jacobians[fj]) e.jacobians[fj][row] = de * calc;
        return true;
    }

    const smooth_setup& s_;
};

// sqrt(weight) times the log10 difference of two neighbouring layers.
class roughness_cost : public ceres::SizedCostFunction<1, 1, 1> {
public:
    explicit roughness_cost(double scale) : c_(scale / ln10) {}
    bool Evaluate(double const* const* p, double* r, double** j) const override
    {
        r[0] = c_ * (p[1][0] - p[0][0]);
        if (j) {
            if (j[0]) j[0][0] = -c_;
            if (j[1]) j[1][0] = c_;
        }
        return true;
    }

private:
    double c_;
};

// sqrt(weight * smallness) times the log10 difference to the reference.
class smallness_cost : public ceres::SizedCostFunction<1, 1> {
public:
    smallness_cost(double scale, double reference_ln) : c_(scale / ln10), ref_(reference_ln) {}
    bool Evaluate(double const* const* p, double* r, double** j) const override
    {
        r[0] = c_ * (p[0][0] - ref_);
        if (j && j[0]) j[0][0] = c_;
        return true;
    }

private:
    double c_, ref_;
};

class cancel_watch : public ceres::IterationCallback {
public:
    explicit cancel_watch(const std::atomic<bool>* cancel) : cancel_(cancel) {}
    bool cancelled = false;
    ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override
    {
        if (cancel_ && cancel_->load()) {
            cancelled = true;
            return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
        }
        return ceres::SOLVER_CONTINUE;
    }

private:
    const std::atomic<bool>* cancel_;
};

void quiet_solver_log()
{
    static const bool done = [] {
        FLAGS_minloglevel = google::GLOG_FATAL;
        FLAGS_logtostderr = true;
        return true;
    }();
    (void)done;
}

// One solve at a weight (and, with smallness > 0, towards the reference),
// from values; returns chi-square (negative when the model is unusable).
struct solve_state {
    long evaluations = 0;
    int solves = 0;
    bool cancelled = false;
};

double solve_at(const smooth_setup& s, double weight, double smallness, double reference_ln,
                std::vector<double>& values, solve_state& state)
{
    quiet_solver_log();
    ceres::Problem::Options po;
    po.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    ceres::Problem problem(po);
    std::vector<double*> blocks;
    for (double& v : values) blocks.push_back(&v);
    problem.AddResidualBlock(new data_cost(s), nullptr, blocks);
    const double scale = std::sqrt(weight);
    for (int k = 0; k + 1 < s.layers; ++k)
        if (s.tied[at(k)])
            problem.AddResidualBlock(new roughness_cost(scale), nullptr, blocks[at(k)],
                                     blocks[at(k + 1)]);
    // The smallness per thin layer, for layers of smooth_layers_per_decade;
    // for others it is scaled by the square of their thickness in log depth
    // against that, so that its balance with the roughness (both summed
    // over the layers) stays that of the same model on any grid.
    const double per_decade = s.layers > 2 ? (s.layers - 2) / std::log10(s.depths.back() / s.depths.front()) : smooth_layers_per_decade;
    smallness *= std::pow(smooth_layers_per_decade / per_decade, 2);
    if (smallness > 0)
        for (int k = 0; k < s.layers; ++k)
            if (!s.held[at(k)])
                problem.AddResidualBlock(
                    new smallness_cost(std::sqrt(weight * smallness), reference_ln), nullptr,
                    blocks[at(k)]);
    for (std::size_t j = 0; j < values.size(); ++j) {
        const bool layer = j < at(s.layers);
        if (layer && s.held[j]) {
            problem.SetParameterBlockConstant(blocks[j]);
            continue;
        }
        problem.SetParameterLowerBound(blocks[j], 0, layer ? s.low_ln : -std::log(10.0));
        problem.SetParameterUpperBound(blocks[j], 0, layer ? s.high_ln : std::log(10.0));
    }
    ceres::Solver::Options o;
    o.minimizer_type = ceres::TRUST_REGION;
    o.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    o.linear_solver_type = ceres::DENSE_QR;
    o.max_num_iterations = solve_iterations;
    o.num_threads = 1;  // the readings are spread over threads by data_cost
    o.function_tolerance = 1e-7;
    o.parameter_tolerance = 1e-7;
    o.gradient_tolerance = 1e-12;
    o.logging_type = ceres::SILENT;
    o.minimizer_progress_to_stdout = false;
    cancel_watch watch(s.request->cancel);
    o.callbacks.push_back(&watch);
    ceres::Solver::Summary summary;
    ceres::Solve(o, &problem, &summary);
    state.evaluations += summary.num_residual_evaluations + summary.num_jacobian_evaluations;
    ++state.solves;
    state.cancelled = state.cancelled || watch.cancelled;
    if (!summary.IsSolutionUsable()) return -1.0;

    // The data part of the cost alone.
    std::vector<double> r(at(s.request->snd.n));
    std::vector<const double*> p(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) p[j] = &values[j];
    data_cost cost(s);
    if (!cost.Evaluate(p.data(), r.data(), nullptr)) return -1.0;
    double chi = 0.0;
    for (double v : r) chi += v * v;
    return chi;
}

// The weight by the discrepancy principle for the fit with the given
// smallness towards reference_ln: from first_log_weight by decades up while
// the target is met (smoother models may fit too) or down until it is, then
// the crossing narrowed by halving; warm-started from the nearest fit that
// met it. The smoothest fit that met the target, or else the least misfit.
struct weight_choice {
    double log_weight = 0;
    double chi = 0;
    std::vector<double> values;
};

weight_choice choose_weight(const smooth_setup& s, double smallness, double reference_ln,
                            const std::vector<double>& start, double first_log_weight,
                            solve_state& state)
{
    const double target = s.map.used;  // chi-square per reading 1
    std::vector<weight_choice> done;
    auto try_weight = [&](double log_weight, std::vector<double> from) {
        const double chi =
            solve_at(s, std::pow(10.0, log_weight), smallness, reference_ln, from, state);
        done.push_back({log_weight, chi < 0 ? 1e300 : chi, std::move(from)});
        return done.back();
    };
    const double up = std::log10(largest_weight), down = std::log10(smallest_weight);
    weight_choice last = try_weight(first_log_weight, start);
    const bool first_fits = last.chi <= target;
    double fits = 0, misses = 0;  // log weights bracketing the target
    bool bracket = false;
    const double step = first_fits ? 1.0 : -1.0;
    for (double lw = last.log_weight + step; lw <= up + 1e-9 && lw >= down - 1e-9 && !state.cancelled;
         lw += step) {
        weight_choice t = try_weight(lw, last.values);
        if ((t.chi <= target) != first_fits) {
            fits = first_fits ? last.log_weight : lw;
            misses = first_fits ? lw : last.log_weight;
            bracket = true;
            break;
        }
        last = std::move(t);
    }
    auto smoothest_fitting = [&]() -> const weight_choice* {
        const weight_choice* best = nullptr;
        for (const weight_choice& t : done)
            if (t.chi <= target && (!best || t.log_weight > best->log_weight)) best = &t;
        return best;
    };
    while (bracket && std::fabs(misses - fits) > least_step && !state.cancelled) {
        const std::vector<double> from = smoothest_fitting()->values;
        if (std::fabs(smoothest_fitting()->chi / target - 1.0) <= target_tolerance) break;
        const double mid = 0.5 * (fits + misses);
        const weight_choice t = try_weight(mid, from);
        if (t.chi <= target) fits = mid;
        else misses = mid;
    }
    if (const weight_choice* best = smoothest_fitting()) return *best;
    const weight_choice* least = &done.front();
    for (const weight_choice& t : done)
        if (t.chi < least->chi) least = &t;
    return *least;
}

// The log10 resistivity every free layer starts from: the geometric mean
// of the observed values used, within the bounds.
double mean_log_observed(const smooth_setup& s)
{
    const sounding& snd = s.request->snd;
    double sum = 0.0;
    int count = 0;
    for (int i = 1; i <= snd.n; ++i)
        if (s.map.weight[at(i)] > 0) {
            sum += std::log10(snd.m[at(i)].observed);
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}

double roughness_of(const smooth_setup& s, const std::vector<double>& values)
{
    double sum = 0.0;
    for (int k = 0; k + 1 < s.layers; ++k)
        if (s.tied[at(k)]) {
            const double d = (values[at(k + 1)] - values[at(k)]) / ln10;
            sum += d * d;
        }
    return sum;
}

// The readings used: the smallest and largest spacing of those not masked.
void spacing_range(const sounding& snd, double& low, double& high)
{
    low = 0;
    high = 0;
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[at(i)];
        if (m.masked || !(m.spacing > 0)) continue;
        if (low == 0 || m.spacing < low) low = m.spacing;
        high = std::max(high, static_cast<double>(m.spacing));
    }
}

// The depths of the layered model that its held values fix: held depths,
// and depths fixed by held thicknesses from the surface down.
std::vector<double> held_depths(const smooth_request& r)
{
    std::vector<double> out;
    const layer_model& hm = r.held_model;
    bool chain = true;  // every thickness above is held
    for (int k = 1; k < hm.nl; ++k) {
        chain = chain && r.held.t[at(k)];
        if (r.held.d[at(k)] || chain) out.push_back(hm.d[at(k)]);
    }
    return out;
}

std::string make_setup(const smooth_request& r, smooth_setup& s)
{
    s.request = &r;
    s.box = bounded_settings(r.set, r.bounds);
    if (const std::string p = smooth_depths(r, s.depths); !p.empty()) return p;
    s.layers = static_cast<int>(s.depths.size()) + 1;
    s.low_ln = std::log(static_cast<double>(s.box.ymin));
    s.high_ln = std::log(static_cast<double>(s.box.ymax));
    // Held resistivities: the layers whose middle lies in a held layer.
    s.held.assign(at(s.layers), false);
    s.held_ln.assign(at(s.layers), 0.0);
    const layer_model& hm = r.held_model;
    for (int k = 0; k < s.layers; ++k) {
        const double top = k == 0 ? 0.0 : s.depths[at(k - 1)];
        const double bottom = k + 1 < s.layers ? s.depths[at(k)] : top * 2.0;
        const double middle = top > 0 ? std::sqrt(top * bottom) : bottom / 2.0;
        int layer = hm.nl;
        for (int i = 1; i < hm.nl; ++i)
            if (middle < hm.d[at(i)]) {
                layer = i;
                break;
            }
        if (hm.nl > 0 && r.held.r[at(layer)]) {
            const double v = std::log(static_cast<double>(hm.r[at(layer)]));
            if (v < s.low_ln - 1e-9 || v > s.high_ln + 1e-9)
                return "the held resistivity r" + std::to_string(layer) +
                       " is outside the bounds of the fit";
            s.held[at(k)] = true;
            s.held_ln[at(k)] = v;
        }
    }
    // No roughness across a held depth.
    s.tied.assign(at(s.layers - 1), true);
    for (double d : held_depths(r))
        for (std::size_t k = 0; k < s.depths.size(); ++k)
            if (std::fabs(s.depths[k] - d) <= 1e-9 * d) s.tied[k] = false;

    parameter_map& map = s.map;
    map.nl = 0;
    if (const std::string p = add_readings(map, s.box, r.snd, r.shift_segments, r.reference_mn2);
        !p.empty())
        return p;
    s.sd.assign(at(r.snd.n) + 1, 1.0);
    const double floor_sd =
        s.box.rms_method == 1 ? std::log10(1.0 + r.error_floor) : r.error_floor;
    for (int i = 1; i <= r.snd.n; ++i) {
        const double w = map.weight[at(i)];
        if (w > 0) s.sd[at(i)] = map.weighted ? map.reference_sd / w : floor_sd;
    }
    s.threads = r.threads > 0 ? r.threads : default_pool_threads();
    return "";
}

}  // namespace

std::string smooth_depths(const smooth_request& r, std::vector<double>& depths)
{
    depths.clear();
    double low = 0, high = 0;
    spacing_range(r.snd, low, high);
    if (!(high > 0)) return "no reading used has a positive spacing";
    const double first = low / 3.0;
    const double deepest = r.depth > 0 ? r.depth : depth_reach * high;
    if (!(deepest > first * 1.5))
        return "the deepest interface of the thin layers (" + std::to_string(deepest) +
               " m) is not below the first (" + std::to_string(first) + " m)";
    int layers = r.layers;
    if (layers == 0)
        layers = static_cast<int>(std::lround(std::log10(deepest / first) * smooth_layers_per_decade)) + 2;
    layers = r.layers > 0 ? layers : std::clamp(layers, least_smooth_layers, most_smooth_layers);
    if (layers < least_smooth_layers || layers > most_smooth_layers)
        return "the thin layers are " + std::to_string(layers) + ", they should be " +
               std::to_string(least_smooth_layers) + " to " + std::to_string(most_smooth_layers);
    const int interfaces = layers - 1;
    for (int k = 0; k < interfaces; ++k)
        depths.push_back(first * std::pow(deepest / first, static_cast<double>(k) / (interfaces - 1)));
    // Each held depth takes the place of its nearest interface (in log depth).
    for (double d : held_depths(r)) {
        if (!(d > 0)) continue;
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < depths.size(); ++k)
            if (std::fabs(std::log(depths[k] / d)) < std::fabs(std::log(depths[nearest] / d)))
                nearest = k;
        depths[nearest] = d;
    }
    for (std::size_t k = 1; k < depths.size(); ++k)
        if (!(depths[k] > depths[k - 1]))
            return "the held depths are too close together for the thin layers; give more layers";
    return "";
}

std::string smooth_problem(const smooth_request& r)
{
    if (!known_array(r.set.array_type))
        return "the array type is " + std::to_string(array_digit(r.set.array_type)) + ", it should be 1 to 4";
    if (r.set.rms_method != 1 && r.set.rms_method != 2)
        return "the RMS method is " + std::to_string(r.set.rms_method) +
               "; a fit needs 1 (log scale) or 2 (linear scale)";
    if (r.snd.n < 1 || r.snd.n > max_measurements) return "the sounding has no readings";
    if (!(r.error_floor > 0 && r.error_floor < 1)) return "the error floor should be above 0 and below 100 %";
    if (!(r.bounds.rho_low >= 0 && r.bounds.rho_high >= 0 && r.bounds.depth_low >= 0 &&
          r.bounds.depth_high >= 0))
        return "the bounds of the fit are not positive";
    for (int i = 1; i <= r.snd.n; ++i)
        if (!r.snd.m[at(i)].masked && !(r.snd.m[at(i)].observed > 0))
            return "reading " + std::to_string(i) + " has no positive observed value";
    const settings box = bounded_settings(r.set, r.bounds);
    if (!(box.ymin > 0 && box.ymax > box.ymin)) return "the resistivity bounds are empty";
    smooth_setup s;
    return make_setup(r, s);
}

smooth_result smooth_fit(const smooth_request& r)
{
    const auto t0 = std::chrono::steady_clock::now();
    smooth_result out;
    smooth_setup s;
    make_setup(r, s);
    const int n_values = s.layers + s.map.factors;
    const double target = s.map.used;  // chi-square per reading 1
    solve_state state;

    // The start: every free layer at the mean of the observed values.
    const double mean_ln = std::clamp(mean_log_observed(s) * ln10, s.low_ln, s.high_ln);
    std::vector<double> start(at(n_values), 0.0);
    for (int k = 0; k < s.layers; ++k) start[at(k)] = s.held[at(k)] ? s.held_ln[at(k)] : mean_ln;

    const weight_choice chosen =
        choose_weight(s, 0.0, 0.0, start, std::log10(first_weight), state);
    const std::vector<double>& values = chosen.values;
    out.weight = std::pow(10.0, chosen.log_weight);
    out.target_reached = chosen.chi <= target;
    out.chi_square = chosen.chi / s.map.used;

    // The model, its residuals, misfit and factors.
    out.top.push_back(0.0);
    for (double d : s.depths) out.top.push_back(d);
    for (int k = 0; k < s.layers; ++k) out.log_rho.push_back(values[at(k)] / ln10);
    out.held = s.held;
    out.tied = s.tied;
    out.roughness = roughness_of(s, values);
    out.weighted = s.map.weighted;
    out.error_floor = r.error_floor;
    out.used = s.map.used;
    const twin_model tm = twin_of_values(s, values.data());
    out.calculated.assign(at(r.snd.n) + 1, 0.0);
    out.residuals.assign(at(r.snd.n) + 1, 0.0);
    double sum = 0.0;
    for (int i = 1; i <= r.snd.n; ++i) {
        const int f = s.map.factor_of[at(i)];
        const double factor = f < 0 ? 1.0 : std::exp(values[at(s.layers + f)]);
        const double calc = factor * twin_rho(tm, s.box.array_type, r.snd.m[at(i)]);
        double e = 0, de = 0;
        residual_of(s.box.rms_method, calc, r.snd.m[at(i)].observed, e, de);
        out.calculated[at(i)] = calc;
        out.residuals[at(i)] = e;
        if (s.map.weight[at(i)] > 0) sum += e * e;
    }
    out.rms = 100.0 * std::sqrt(sum / s.map.used);
    for (int f = 0; f < s.map.factors; ++f) {
        out.segment_mn2.push_back(s.map.factor_mn2[at(f)]);
        out.segment_factors.push_back(std::exp(-values[at(s.layers + f)]));
    }

    // Rougher models, each from the one before: guides to more structure.
    std::vector<double> rough = values;
    for (int k = 1; k <= r.rougher && !state.cancelled; ++k) {
        solve_at(s, out.weight / std::pow(10.0, k), 0, 0, rough, state);
        std::vector<double> lr;
        for (int j = 0; j < s.layers; ++j) lr.push_back(rough[at(j)] / ln10);
        out.rougher.push_back(lr);
    }

    // The index: two fits drawn to references a decade apart.
    if (r.index && !state.cancelled) {
        const double mean_log = mean_log_observed(s);
        const double low_ln = (mean_log - 0.5) * ln10, high_ln = (mean_log + 0.5) * ln10;
        out.reference_low = std::exp(low_ln);
        out.reference_high = std::exp(high_ln);
        // Each fit's weight by the discrepancy principle, then both again at
        // one weight between the two (the mean in log), so that they differ
        // by their references alone.
        const double lw = chosen.log_weight;
        weight_choice low = choose_weight(s, smallness_weight, low_ln, values, lw, state);
        weight_choice high = choose_weight(s, smallness_weight, high_ln, values, lw, state);
        out.index_weight = std::pow(10.0, 0.5 * (low.log_weight + high.log_weight));
        solve_at(s, out.index_weight, smallness_weight, low_ln, low.values, state);
        solve_at(s, out.index_weight, smallness_weight, high_ln, high.values, state);
        const std::vector<double>& lo = low.values;
        const std::vector<double>& hi = high.values;
        for (int k = 0; k < s.layers; ++k)
            out.index.push_back(std::fabs(hi[at(k)] - lo[at(k)]) / (high_ln - low_ln));
        out.index_passes =
            investigation_depth(out.top, out.index, index_cutoff, out.investigation_depth);
    }
    out.solves = state.solves;
    out.evaluations = state.evaluations;
    out.cancelled = state.cancelled;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

bool investigation_depth(const std::vector<double>& top, const std::vector<double>& index,
                         double cutoff, double& depth)
{
    const std::size_t n = top.size();
    depth = n > 1 ? top[n - 1] : 0.0;
    if (n < 2 || index.size() != n) return false;
    // In log depth a layer's middle is the geometric mean of its top and
    // bottom; the first layer (top 0) and the half-space take the ratio of
    // their neighbours.
    std::vector<double> middle(n);
    for (std::size_t k = 1; k + 1 < n; ++k) middle[k] = std::sqrt(top[k] * top[k + 1]);
    const double ratio = n > 2 ? top[2] / top[1] : 2.0;
    middle[0] = top[1] / std::sqrt(ratio);
    middle[n - 1] = top[n - 1] * std::sqrt(ratio);
    if (index[0] >= cutoff) {
        depth = middle[0];
        return true;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if (index[k] < cutoff) continue;
        const double f = (cutoff - index[k - 1]) / (index[k] - index[k - 1]);
        depth = middle[k - 1] * std::pow(middle[k] / middle[k - 1], f);
        return true;
    }
    return false;
}
