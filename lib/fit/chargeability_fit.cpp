// SPDX-License-Identifier: Apache-2.0
#include "chargeability_fit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <ceres/ceres.h>

#include "apparent_chargeability.h"
#include "chargeability_twin.h"
#include "fit_engine.h"
#include "forward_twin.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The readings that count, with the standard deviation of each (1 unweighted).
struct ip_readings {
    std::vector<int> index;
    std::vector<double> sd;
};

ip_readings readings_of(const sounding& s)
{
    std::vector<double> sd(at(s.n) + 1);
    chargeability_errors(s, sd.data());
    ip_readings r;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& x = s.m[at(i)];
        if (!x.has_ma || x.masked) continue;
        r.index.push_back(i);
        r.sd.push_back(sd[at(i)] > 0 ? sd[at(i)] : 1.0);
    }
    return r;
}

// One residual block of all readings (obs - calc) / sd, every chargeability
// a parameter block of size 1 in the unit, so that held ones are constant
// blocks and bounds are Ceres' own.
class chargeability_cost : public ceres::CostFunction {
public:
    chargeability_cost(const chargeability_request& r, const ip_readings& rd, const twin_model& tm)
        : r_(r), rd_(rd), tm_(tm), full_(chargeability_full_scale(r.unit))
    {
        set_num_residuals(static_cast<int>(rd.index.size()));
        for (int i = 1; i <= tm.nlayer; ++i) mutable_parameter_block_sizes()->push_back(1);
    }

    bool Evaluate(double const* const* parameters, double* residuals, double** jacobians) const override
    {
        twin_chargeabilities m{};
        for (int i = 1; i <= tm_.nlayer; ++i) m[at(i)] = parameters[i - 1][0] / full_;
        for (std::size_t k = 0; k < rd_.index.size(); ++k) {
            const measurement& x = r_.snd.m[at(rd_.index[k])];
            chargeability_gradient g;
            const double ma = twin_chargeability(tm_, m, r_.array_type, x, jacobians ? &g : nullptr);
            if (!std::isfinite(ma)) return false;
            residuals[k] = (x.ma - ma * full_) / rd_.sd[k];
            if (!jacobians) continue;
            for (int i = 1; i <= tm_.nlayer; ++i)
                if (jacobians[i - 1]) jacobians[i - 1][k] = -g.m[at(i)] / rd_.sd[k];
        }
        return true;
    }

private:
    const chargeability_request& r_;
    const ip_readings& rd_;
    const twin_model& tm_;
    double full_;
};

// The least-squares chargeabilities from values (unit), those of held (and
// of hold_also, when > 0) kept; returns the misfit at the solution.
double solve(const chargeability_request& r, const ip_readings& rd, const twin_model& tm,
             std::vector<double>& values, int hold_also, int* iterations = nullptr,
             bool* converged = nullptr)
{
    ceres::Problem::Options po;
    po.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    ceres::Problem problem(po);
    std::vector<double*> blocks;
    for (int i = 1; i <= tm.nlayer; ++i) blocks.push_back(&values[at(i)]);
    problem.AddResidualBlock(new chargeability_cost(r, rd, tm), nullptr, blocks);
    const double upper = chargeability_upper(r.unit);
    for (int i = 1; i <= tm.nlayer; ++i) {
        double* b = &values[at(i)];
        if (r.held[at(i)] || i == hold_also) {
            problem.SetParameterBlockConstant(b);
        } else {
            problem.SetParameterLowerBound(b, 0, 0.0);
            problem.SetParameterUpperBound(b, 0, upper);
        }
    }
    ceres::Solver::Options o;
    o.linear_solver_type = ceres::DENSE_QR;
    o.max_num_iterations = 50;
    o.function_tolerance = 1e-10;
    o.parameter_tolerance = 1e-10;
    o.logging_type = ceres::SILENT;
    o.num_threads = 1;
    ceres::Solver::Summary summary;
    ceres::Solve(o, &problem, &summary);
    if (iterations) *iterations = static_cast<int>(summary.iterations.size()) - 1;
    if (converged) *converged = summary.termination_type == ceres::CONVERGENCE;
    return std::sqrt(2.0 * summary.final_cost / static_cast<double>(rd.index.size()));
}

}  // namespace

double chargeability_upper(ip_unit unit) { return 0.999 * chargeability_full_scale(unit); }

double profile_end(double best, double upper, double full, int dir, double threshold,
                   const std::function<double(double)>& misfit_at, bool& at_bound)
{
    const double bound = dir > 0 ? upper : 0.0;
    double inside = best;
    double step = 0.002 * full;
    at_bound = false;
    for (;;) {
        const double next = dir > 0 ? std::min(bound, inside + step) : std::max(bound, inside - step);
        if (misfit_at(next) > threshold) {
            double outside = next;
            while (std::fabs(outside - inside) > std::max(0.015 * std::fabs(outside - best), 1e-4 * full)) {
                const double mid = 0.5 * (inside + outside);
                (misfit_at(mid) > threshold ? outside : inside) = mid;
            }
            return 0.5 * (inside + outside);
        }
        inside = next;
        if (next == bound) {
            at_bound = true;
            return bound;
        }
        step *= 2.0;
    }
}

std::string chargeability_problem(const chargeability_request& r)
{
    const ip_readings rd = readings_of(r.snd);
    if (rd.index.empty()) return "no reading in use has a chargeability";
    for (int i : rd.index)
        if (r.snd.m[at(i)].ma_unit != r.unit)
            return std::string("reading ") + std::to_string(i) + " has its chargeability in " +
                   ip_unit_name(r.snd.m[at(i)].ma_unit) + ", not " + ip_unit_name(r.unit);
    for (int i = 1; i <= r.model.nl; ++i) {
        const double v = r.model.has_m ? r.model.m[at(i)] : 0.0;
        if (r.held[at(i)] && (v < 0 || v > chargeability_upper(r.unit)))
            return "the held chargeability of layer " + std::to_string(i) + " is outside 0 to " +
                   std::to_string(chargeability_upper(r.unit));
    }
    return "";
}

chargeability_result fit_chargeability(const chargeability_request& r)
{
    const ip_readings rd = readings_of(r.snd);
    const twin_model tm = make_twin_model(r.model);
    const int nl = r.model.nl;
    const double upper = chargeability_upper(r.unit);
    // The start: the given values, or the median of the readings for every
    // free layer (the chargeability of a homogeneous earth that fits best).
    std::vector<double> obs;
    for (int i : rd.index) obs.push_back(r.snd.m[at(i)].ma);
    std::sort(obs.begin(), obs.end());
    const double median = std::clamp(static_cast<double>(obs[obs.size() / 2]), 0.0, upper);
    std::vector<double> values(at(nl) + 1, 0.0);
    for (int i = 1; i <= nl; ++i) {
        const double given = r.model.has_m ? r.model.m[at(i)] : 0.0;
        values[at(i)] = r.held[at(i)] ? given : (r.model.has_m && given >= 0 ? std::min(given, upper) : median);
    }
    chargeability_result out;
    out.misfit = solve(r, rd, tm, values, 0, &out.iterations, &out.converged);
    out.model = r.model;
    out.model.has_m = true;
    out.model.m_unit = r.unit;
    // The report holds each to a thousandth of the unit, as it holds the
    // resistivities; the misfit and the ranges are of those values. Held
    // values stay exactly as given.
    for (int i = 1; i <= nl; ++i)
        out.model.m[at(i)] = static_cast<float>(r.held[at(i)] ? values[at(i)]
                                                              : std::round(values[at(i)] * 1000.0) / 1000.0);
    for (int i = 1; i <= nl; ++i) values[at(i)] = out.model.m[at(i)];
    sounding s = r.snd;
    chargeability_pass(out.model, r.array_type, s);
    out.ip = chargeability_misfit(s);
    out.ranges.assign(at(nl) + 1, {});
    if (r.equivalence <= 0) return out;
    out.threshold = equivalence_threshold(out.misfit, r.equivalence);
    for (int k = 1; k <= nl; ++k) {
        if (r.held[at(k)]) continue;
        chargeability_range& g = out.ranges[at(k)];
        g.computed = true;
        auto misfit_at = [&](double v) {
            std::vector<double> held = values;
            held[at(k)] = v;
            return solve(r, rd, tm, held, k);
        };
        const double full = chargeability_full_scale(r.unit);
        g.low = profile_end(values[at(k)], upper, full, -1, out.threshold, misfit_at, g.low_at_bound);
        g.high = profile_end(values[at(k)], upper, full, +1, out.threshold, misfit_at, g.high_at_bound);
    }
    return out;
}
