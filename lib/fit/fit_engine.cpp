#include "fit_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "fit_solve.h"
#include "fortran_write.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The thickness that solver value j (the log of one) stands for.
double values_t(const std::vector<double>& values, std::size_t j) { return std::exp(values[j]); }

}  // namespace

std::string fit_problem(const fit_request& r)
{
    if (r.set.nlayer < 3 || r.set.nlayer > max_layers)
        return "the number of layers is " + std::to_string(r.set.nlayer) + ", it should be 3 to " +
               std::to_string(max_layers);
    if (r.start.nl != r.set.nlayer)
        return "the start model has " + std::to_string(r.start.nl) +
               " layers and the form file asks for " + std::to_string(r.set.nlayer);
    if (r.set.array_type < 1 || r.set.array_type > 4)
        return "the array type is " + std::to_string(r.set.array_type) + ", it should be 1 to 4";
    if (r.set.rms_method != 1 && r.set.rms_method != 2)
        return "the RMS method is " + std::to_string(r.set.rms_method) +
               "; a fit needs 1 (log scale) or 2 (linear scale)";
    if (r.snd.n < 1 || r.snd.n > max_measurements) return "the sounding has no readings";
    for (int i = 1; i <= r.start.nl; ++i)
        if (!(r.start.r[at(i)] > 0.0f))
            return "the start model's resistivity r" + std::to_string(i) + " is not positive";
    parameter_map map;
    const std::string problem = make_parameter_map(r.set, r.start, r.held, map);
    if (!problem.empty()) return problem;
    if (rms_at(r.set, r.snd, map, to_values(map, start_values(map, r.set, r.start))) < 0.0)
        return "the start model cannot be brought into the distance range " +
               free_number(r.set.xmin) + " to " + free_number(r.set.xmax) +
               " with its held depths and thicknesses";
    return "";
}

fit_result fit_model(const fit_request& r)
{
    const auto t0 = std::chrono::steady_clock::now();
    fit_result out;
    parameter_map map;
    make_parameter_map(r.set, r.start, r.held, map);
    std::vector<double> values = to_values(map, start_values(map, r.set, r.start));
    solve_setup setup;
    setup.set = &r.set;
    setup.snd = &r.snd;
    setup.map = &map;
    setup.max_iterations = r.max_iterations;
    setup.threads = solve_threads(r.threads);
    setup.progress = &r.progress;
    setup.cancel = r.cancel;
    // First the resistivities alone under the start depths, which moves the
    // model towards the data without squeezing layers; then everything.
    solve_outcome s = {};
    {
        solve_setup first = setup;
        first.extra_held.assign(values.size(), false);
        for (std::size_t j = at(map.nl); j < values.size(); ++j) first.extra_held[j] = true;
        first.progress = nullptr;
        first.max_iterations = std::min(r.max_iterations, 20);
        const solve_outcome pre = solve_values(first, values);
        s = solve_values(setup, values);
        s.start_rms = pre.start_rms;
        s.evaluations += pre.evaluations;
    }

    const model_values mv = from_values(map, values.data());
    out.model = to_layer_model(mv, r.start, map, r.held);
    out.rms = s.rms;
    out.start_rms = s.start_rms;
    out.iterations = s.iterations;
    out.converged = s.converged;
    out.cancelled = s.cancelled;
    out.evaluations = s.evaluations;

    // Uncertainties: the covariance of the solver values, scaled by the
    // residual variance; a depth's is that of the sum of the thicknesses
    // above it down from the nearest held depth.
    std::vector<double> cov;
    const int free_count = static_cast<int>(std::count(map.held.begin(), map.held.end(), false));
    const int dof = r.snd.n - free_count;
    out.cov_ok = !s.cancelled && dof > 0 && value_covariance(setup, values, cov);
    out.evaluations += 1;
    const double scale = dof > 0 ? std::sqrt(s.rms * s.rms / 1e4 * r.snd.n / dof) : 0.0;
    const std::size_t m = values.size();

    const std::vector<std::string> names = parameter_names(map.nl);
    for (int p = 0; p < static_cast<int>(names.size()); ++p) {
        fit_parameter fp;
        fp.name = names[at(p)];
        fp.value = parameter_value(out.model, p);
        double unit = 0.0;
        if (p < map.nl) {
            fp.held = map.held[at(p)];
            if (out.cov_ok) unit = std::sqrt(cov[at(p) * m + at(p)]);
        } else {
            const int k = p - map.nl + 1;
            fp.held = map.depth_held[at(k)];
            std::vector<std::size_t> above;  // free thickness values summed into d[k]
            for (int i = k; i >= 1 && !map.depth_held[at(i)]; --i) above.push_back(at(map.value_of[at(i)]));
            double var = 0.0;
            for (std::size_t a : above)
                for (std::size_t b : above) var += values_t(values, a) * values_t(values, b) * (out.cov_ok ? cov[a * m + b] : 0.0);
            unit = fp.held ? 0.0 : std::sqrt(std::max(var, 0.0)) / mv.d[at(k)];
        }
        out.parameters.push_back(fp);
        out.log_sd_unit.push_back(unit);
        out.log_sd.push_back(unit * scale);
    }
    out.seconds = seconds_since(t0);
    return out;
}
