// SPDX-License-Identifier: Apache-2.0
#include "joint_fit.h"

#include <algorithm>
#include <cmath>

#include <ceres/ceres.h>

#include "apparent_chargeability.h"
#include "chargeability_twin.h"
#include "fit_parameters.h"
#include "ip_misfit.h"
#include "twin_parameters.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double ln10 = 2.302585092994046;

// Everything the joint residuals read.
struct joint_problem_data {
    settings box;
    parameter_map map;
    const sounding* snd = nullptr;
    std::vector<int> ip_index;  // readings with a chargeability in use
    std::vector<double> ip_sd;  // their standard deviations (1 unweighted)
    double full = 1000;
    double scale_r = 1, scale_ip = 1;
    int nl = 0;
};

// The rows: n resistivity rows (masked ones 0), then one per chargeability
// reading. The blocks: the map's solver values, then the nl chargeabilities
// (in the unit), each a block of size 1.
class joint_cost : public ceres::CostFunction {
public:
    explicit joint_cost(const joint_problem_data& p) : p_(p)
    {
        set_num_residuals(p.snd->n + static_cast<int>(p.ip_index.size()));
        for (std::size_t j = 0; j < p.map.held.size() + at(p.nl); ++j) mutable_parameter_block_sizes()->push_back(1);
    }

    bool Evaluate(double const* const* parameters, double* residuals, double** jacobians) const override
    {
        const std::size_t nv = p_.map.held.size();
        std::vector<double> values(nv);
        for (std::size_t j = 0; j < nv; ++j) values[j] = parameters[j][0];
        twin_model tm;
        if (!twin_of(p_.map, values.data(), tm)) return false;
        twin_chargeabilities m{};
        for (int i = 1; i <= p_.nl; ++i) m[at(i)] = parameters[nv + at(i) - 1][0] / p_.full;
        const std::size_t blocks = nv + at(p_.nl);
        auto clear_row = [&](std::size_t row) {
            if (!jacobians) return;
            for (std::size_t j = 0; j < blocks; ++j)
                if (jacobians[j]) jacobians[j][row] = 0.0;
        };
        const int n = p_.snd->n;
        for (int i = 1; i <= n; ++i) {
            const std::size_t row = at(i - 1);
            clear_row(row);
            const double w = p_.map.weight[at(i)];
            residuals[row] = 0.0;
            if (w == 0.0) continue;
            const measurement& x = p_.snd->m[at(i)];
            twin_gradient g;
            const double calc = twin_rho(tm, p_.box.array_type, x, jacobians ? &g : nullptr);
            if (!std::isfinite(calc)) return false;
            double e = 0, de = 0;
            if (p_.box.rms_method == 1) {
                if (!(calc > 0.0)) return false;
                e = std::log10(calc / x.observed);
                de = 1.0 / (calc * ln10);
            } else {
                e = (x.observed - calc) / x.observed;
                de = -1.0 / x.observed;
            }
            const double k = w / p_.scale_r;
            residuals[row] = k * e;
            if (jacobians) log_parameter_jacobians(p_.map, tm, g, k * de, jacobians, row);
        }
        for (std::size_t q = 0; q < p_.ip_index.size(); ++q) {
            const std::size_t row = at(n) + q;
            clear_row(row);
            const measurement& x = p_.snd->m[at(p_.ip_index[q])];
            chargeability_gradient cg;
            const double ma = twin_chargeability(tm, m, p_.box.array_type, x, jacobians ? &cg : nullptr);
            if (!std::isfinite(ma)) return false;
            const double k = 1.0 / (p_.ip_sd[q] * p_.scale_ip);
            residuals[row] = (x.ma - ma * p_.full) * k;
            if (!jacobians) continue;
            twin_gradient g;
            g.rho = cg.rho;
            g.thk = cg.thk;
            log_parameter_jacobians(p_.map, tm, g, -p_.full * k, jacobians, row);
            for (int i = 1; i <= p_.nl; ++i)
                if (jacobians[nv + at(i) - 1]) jacobians[nv + at(i) - 1][row] = -cg.m[at(i)] * k;
        }
        return true;
    }

private:
    const joint_problem_data& p_;
};

// The joint least squares from values and m (unit), the held ones of the
// map and of held_m (and chargeability hold_also > 0) kept; the misfit.
double solve(const joint_problem_data& p, const chargeability_request& ip, std::vector<double>& values,
             std::vector<double>& m, int hold_also, int* iterations = nullptr, bool* converged = nullptr)
{
    ceres::Problem::Options po;
    po.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    ceres::Problem problem(po);
    std::vector<double*> blocks;
    for (double& v : values) blocks.push_back(&v);
    for (int i = 1; i <= p.nl; ++i) blocks.push_back(&m[at(i)]);
    problem.AddResidualBlock(new joint_cost(p), nullptr, blocks);
    for (std::size_t j = 0; j < values.size(); ++j) {
        if (p.map.held[j]) {
            problem.SetParameterBlockConstant(&values[j]);
        } else {
            problem.SetParameterLowerBound(&values[j], 0, p.map.lower[j]);
            problem.SetParameterUpperBound(&values[j], 0, p.map.upper[j]);
        }
    }
    const double upper = chargeability_upper(ip.unit);
    for (int i = 1; i <= p.nl; ++i) {
        if (ip.held[at(i)] || i == hold_also) {
            problem.SetParameterBlockConstant(&m[at(i)]);
        } else {
            problem.SetParameterLowerBound(&m[at(i)], 0, 0.0);
            problem.SetParameterUpperBound(&m[at(i)], 0, upper);
        }
    }
    ceres::Solver::Options o;
    o.linear_solver_type = ceres::DENSE_QR;
    o.max_num_iterations = 100;
    o.function_tolerance = 1e-10;
    o.parameter_tolerance = 1e-10;
    o.logging_type = ceres::SILENT;
    o.num_threads = 1;
    ceres::Solver::Summary summary;
    ceres::Solve(o, &problem, &summary);
    if (iterations) *iterations = std::max(0, static_cast<int>(summary.iterations.size()) - 1);
    if (converged) *converged = summary.termination_type == ceres::CONVERGENCE;
    const double rows = p.map.used + static_cast<double>(p.ip_index.size());
    return std::sqrt(2.0 * summary.final_cost / rows);
}

}  // namespace

std::string joint_problem(const fit_request& resistivity, const chargeability_request& ip)
{
    if (resistivity.shift_segments) return "the joint fit does not take segment factors";
    if (std::string p = fit_problem(resistivity); !p.empty()) return p;
    return chargeability_problem(ip);
}

joint_result joint_fit(const fit_request& r, const fit_result& separate, const chargeability_request& ip,
                       const chargeability_result& after)
{
    joint_problem_data p;
    fit_map(r, separate.model, r.held, p.box, p.map);
    p.snd = &r.snd;
    p.nl = separate.model.nl;
    p.full = chargeability_full_scale(ip.unit);
    std::vector<double> sd(at(r.snd.n) + 1);
    chargeability_errors(r.snd, sd.data());
    for (int i = 1; i <= r.snd.n; ++i) {
        const measurement& x = r.snd.m[at(i)];
        if (!x.has_ma || x.masked) continue;
        p.ip_index.push_back(i);
        p.ip_sd.push_back(sd[at(i)] > 0 ? sd[at(i)] : 1.0);
    }
    // Each set divided by its own separate misfit (with a floor for data
    // without noise): 1 per reading at the separate fits.
    p.scale_r = std::max(separate.rms / 100.0, 1e-4);
    p.scale_ip = std::max(after.misfit, 1e-3);

    std::vector<double> values = to_values(p.map, model_values_of(separate.model));
    std::vector<double> m(at(p.nl) + 1, 0.0);
    for (int i = 1; i <= p.nl; ++i) m[at(i)] = after.model.m[at(i)];
    joint_result out;
    out.scale_resistivity = p.scale_r;
    out.scale_ip = p.scale_ip;
    out.misfit = solve(p, ip, values, m, 0, &out.iterations, &out.converged);

    const model_values mv = from_values(p.map, values.data());
    out.model = to_layer_model(mv, separate.model, p.map, r.held);
    out.model.has_m = true;
    out.model.m_unit = ip.unit;
    for (int i = 1; i <= p.nl; ++i)
        out.model.m[at(i)] = static_cast<float>(ip.held[at(i)] ? m[at(i)] : std::round(m[at(i)] * 1000.0) / 1000.0);
    for (int i = 1; i <= p.nl; ++i) m[at(i)] = out.model.m[at(i)];
    values = to_values(p.map, model_values_of(out.model));
    {
        std::vector<double> e(at(r.snd.n) + 1);
        double sum = 0;
        if (reading_residuals(p.box, r.snd, p.map, values, e)) {
            for (int i = 1; i <= r.snd.n; ++i) {
                const double w = p.map.weight[at(i)];
                sum += w * e[at(i)] * w * e[at(i)];
            }
            out.resistivity_rms = 100.0 * std::sqrt(sum / p.map.used);
        }
    }

    out.ip.model = out.model;
    out.ip.misfit = out.misfit;
    sounding s = r.snd;
    chargeability_pass(out.model, r.set.array_type, s);
    out.ip.ip = chargeability_misfit(s);
    out.ip.iterations = out.iterations;
    out.ip.converged = out.converged;
    out.ip.ranges.assign(at(p.nl) + 1, {});
    if (ip.equivalence <= 0) return out;
    out.ip.threshold = equivalence_threshold(out.misfit, ip.equivalence);
    const double upper = chargeability_upper(ip.unit);
    for (int k = 1; k <= p.nl; ++k) {
        if (ip.held[at(k)]) continue;
        chargeability_range& g = out.ip.ranges[at(k)];
        g.computed = true;
        auto misfit_at = [&](double v) {
            std::vector<double> vv = values, mm = m;
            mm[at(k)] = v;
            return solve(p, ip, vv, mm, k);
        };
        g.low = profile_end(m[at(k)], upper, p.full, -1, out.ip.threshold, misfit_at, g.low_at_bound);
        g.high = profile_end(m[at(k)], upper, p.full, +1, out.ip.threshold, misfit_at, g.high_at_bound);
    }
    return out;
}
