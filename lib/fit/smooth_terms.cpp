// SPDX-License-Identifier: Apache-2.0
#include "smooth_terms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glog/logging.h>

#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double ln10 = 2.302585092994046;

// The weights tried (see choose_weight).
constexpr double largest_weight = 1e7;
constexpr double smallest_weight = 1e-4;
constexpr double target_tolerance = 0.01;
constexpr double least_step = 0.02;  // log10 of the weight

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
        evaluation e{this, smooth_twin(s_, values.data()), values.data(), residuals, jacobians,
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
        if (!smooth_residual(s_.box.rms_method, calc, m.observed, r, de)) return false;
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

// (log10 a - log10 b) / sd of two stations' layers at one depth.
class tie_cost : public ceres::SizedCostFunction<1, 1, 1> {
public:
    explicit tie_cost(double sd) : c_(1.0 / (sd * ln10)) {}
    bool Evaluate(double const* const* p, double* r, double** j) const override
    {
        r[0] = c_ * (p[0][0] - p[1][0]);
        if (j) {
            if (j[0]) j[0][0] = c_;
            if (j[1]) j[1][0] = -c_;
        }
        return true;
    }

private:
    double c_;
};

}  // namespace

bool smooth_residual(int method, double calc, double obs, double& e, double& de_dcalc)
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


twin_model smooth_twin(const smooth_setup& s, const double* values)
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

std::string make_smooth_setup(const smooth_request& r, smooth_setup& s)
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
    // Weighted as the layered fit weights its readings; where they are not
    // (no errors, or not used), every reading's error is the floor.
    if (const std::string p = add_readings(map, s.box, r.snd, r.shift_segments, r.reference_mn2,
                                           {r.use_errors, r.error_floor});
        !p.empty())
        return p;
    s.sd.assign(at(r.snd.n) + 1, 1.0);
    const double floor = unweighted_error(r);
    const double floor_sd = s.box.rms_method == 1 ? std::log10(1.0 + floor) : floor;
    for (int i = 1; i <= r.snd.n; ++i) {
        const double w = map.weight[at(i)];
        if (w > 0) s.sd[at(i)] = map.weighted ? map.reference_sd / w : floor_sd;
    }
    s.threads = 1;
    return "";
}

double unweighted_error(const smooth_request& r)
{
    return r.error_floor > 0 ? r.error_floor : default_error_floor;
}

void quiet_solver_log()
{
    static const bool done = [] {
        FLAGS_minloglevel = google::GLOG_FATAL;
        FLAGS_logtostderr = true;
        return true;
    }();
    (void)done;
}

ceres::CallbackReturnType cancel_watch::operator()(const ceres::IterationSummary&)
{
    if (cancel_ && cancel_->load()) {
        cancelled = true;
        return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
    }
    return ceres::SOLVER_CONTINUE;
}

std::vector<double*> add_smooth_station(ceres::Problem& problem, const smooth_setup& s,
                                        std::vector<double>& values, double weight,
                                        double smallness, double reference_ln, bool hold_factors)
{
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
    const double per_decade = s.layers > 2 ? (s.layers - 2) / std::log10(s.depths.back() / s.depths.front())
                                           : smooth_layers_per_decade;
    smallness *= std::pow(smooth_layers_per_decade / per_decade, 2);
    if (smallness > 0)
        for (int k = 0; k < s.layers; ++k)
            if (!s.held[at(k)])
                problem.AddResidualBlock(
                    new smallness_cost(std::sqrt(weight * smallness), reference_ln), nullptr,
                    blocks[at(k)]);
    for (std::size_t j = 0; j < values.size(); ++j) {
        const bool layer = j < at(s.layers);
        if (layer ? s.held[j] : hold_factors) {
            problem.SetParameterBlockConstant(blocks[j]);
            continue;
        }
        problem.SetParameterLowerBound(blocks[j], 0, layer ? s.low_ln : -std::log(10.0));
        problem.SetParameterUpperBound(blocks[j], 0, layer ? s.high_ln : std::log(10.0));
    }
    return blocks;
}

void add_smooth_ties(ceres::Problem& problem, const smooth_setup& a, std::vector<double*>& va,
                     const smooth_setup& b, std::vector<double*>& vb, double sd)
{
    for (int k = 0; k < a.layers && k < b.layers; ++k) {
        if (a.held[at(k)] && b.held[at(k)]) continue;
        problem.AddResidualBlock(new tie_cost(sd), nullptr, va[at(k)], vb[at(k)]);
    }
}

double smooth_chi_square(const smooth_setup& s, const std::vector<double>& values)
{
    std::vector<double> r(at(s.request->snd.n));
    std::vector<const double*> p(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) p[j] = &values[j];
    data_cost cost(s);
    if (!cost.Evaluate(p.data(), r.data(), nullptr)) return -1.0;
    double chi = 0.0;
    for (double v : r) chi += v * v;
    return chi;
}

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

double smooth_roughness(const smooth_setup& s, const std::vector<double>& values)
{
    double sum = 0.0;
    for (int k = 0; k + 1 < s.layers; ++k)
        if (s.tied[at(k)]) {
            const double d = (values[at(k + 1)] - values[at(k)]) / ln10;
            sum += d * d;
        }
    return sum;
}

std::vector<double> smooth_start_values(const smooth_setup& s)
{
    const double mean_ln = std::clamp(mean_log_observed(s) * ln10, s.low_ln, s.high_ln);
    std::vector<double> start(at(s.layers + s.map.factors), 0.0);
    for (int k = 0; k < s.layers; ++k) start[at(k)] = s.held[at(k)] ? s.held_ln[at(k)] : mean_ln;
    return start;
}

weight_choice choose_weight(const weight_solve_fn& solve, double target,
                            const std::vector<double>& start, double first_log_weight,
                            const bool& cancelled)
{
    std::vector<weight_choice> done;
    auto try_weight = [&](double log_weight, std::vector<double> from) {
        const double chi = solve(std::pow(10.0, log_weight), from);
        done.push_back({log_weight, chi < 0 ? 1e300 : chi, std::move(from)});
        return done.back();
    };
    const double up = std::log10(largest_weight), down = std::log10(smallest_weight);
    weight_choice last = try_weight(first_log_weight, start);
    const bool first_fits = last.chi <= target;
    double fits = 0, misses = 0;  // log weights bracketing the target
    bool bracket = false;
    const double step = first_fits ? 1.0 : -1.0;
    for (double lw = last.log_weight + step; lw <= up + 1e-9 && lw >= down - 1e-9 && !cancelled;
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
    while (bracket && std::fabs(misses - fits) > least_step && !cancelled) {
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

