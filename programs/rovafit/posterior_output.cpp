// SPDX-License-Identifier: Apache-2.0
#include "posterior_output.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "misfit_words.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string format(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// The earth as lines of the console: layer, depth of its bottom, resistivity.
std::string earth_lines(const earth_state& e)
{
    std::string s;
    for (int i = 1; i <= e.nl; ++i) {
        char buf[96];
        if (i < e.nl)
            std::snprintf(buf, sizeof buf, "  %2d  %10.4g m  %10.4g ohm-m\n", i, e.depth[at(i)],
                          std::exp(e.log_rho[at(i)]));
        else
            std::snprintf(buf, sizeof buf, "  %2d  %12s  %10.4g ohm-m\n", i, "half-space",
                          std::exp(e.log_rho[at(i)]));
        s += buf;
    }
    return s;
}

nlohmann::json earth_json(const earth_state& e)
{
    nlohmann::json j;
    j["layers"] = e.nl;
    nlohmann::json rho = nlohmann::json::array(), depth = nlohmann::json::array();
    for (int i = 1; i <= e.nl; ++i) rho.push_back(std::exp(e.log_rho[at(i)]));
    for (int k = 1; k < e.nl; ++k) depth.push_back(e.depth[at(k)]);
    j["resistivity"] = rho;
    j["depth"] = depth;
    return j;
}

const char* step_names[] = {"birth", "death", "move", "change", "noise"};

}  // namespace

std::string posterior_summary(const posterior_result& r, const posterior_context& c)
{
    std::string s = "layers  probability\n";
    for (int nl = c.prior->fewest; nl <= c.prior->most; ++nl) {
        const double p = r.count_probability[at(nl)];
        char buf[64];
        std::snprintf(buf, sizeof buf, "  %2d    %6.3f  ", nl, p);
        s += buf + std::string(static_cast<std::size_t>(std::lround(p * 50)), '#') +
             (nl == r.most_probable ? "  most probable" : "") + "\n";
    }
    s += "\nearth of highest posterior, " + std::to_string(r.best.earth.nl) + " layers:\n" +
         earth_lines(r.best.earth);
    const double per_reading = c.readings > 0 ? r.best.misfit / c.readings : 0;
    s += "  RMS " + format("%.2f", c.best_rms) + " %, weighted misfit " + format("%.2f", per_reading) +
         " (chi-square per reading, error floor " + format("%g", c.error_floor) + " %)\n";
    if (!c.from_errors)
        s += "  (no error of the readings weights the misfit: each is taken as " + format("%g", c.error_floor) + " %)\n";
    s += "mean earth of " + std::to_string(r.mean.nl) + " layers (means of the logs):\n" +
         earth_lines(r.mean);
    if (c.prior->sample_noise) s += "mean noise factor " + format("%.3f", r.noise_mean) + "\n";
    s += "\n" + std::to_string(r.visited) + " earths in " + std::to_string(c.settings->chains) +
         " chains (" + std::to_string(c.settings->cold_chains) + " at temperature 1), burn-in " +
         std::to_string(r.burn_in) + " steps a chain, one earth kept in " +
         std::to_string(r.thinning) + " (" + std::to_string(r.kept.size()) + " kept), " +
         std::to_string(r.cold_samples) + " earths in the tables\n";
    s += "scale reduction " + format("%.3f", r.scale_reduction_misfit) + " (misfit), " +
         format("%.3f", r.scale_reduction_count) + " (layer count); effective samples " +
         format("%.0f", r.effective_misfit) + " (misfit), " + format("%.0f", r.effective_count) +
         " (layer count)\n";
    if (r.scale_reduction_misfit > 1.1 || r.scale_reduction_count > 1.1)
        s += "  the chains disagree (scale reduction above 1.1): sample longer\n";
    s += "acceptance";
    for (int k = 0; k < 5; ++k) {
        if (k == 4 && !c.prior->sample_noise) continue;
        if (k < 2 && c.prior->fewest == c.prior->most) continue;
        s += std::string(k == 0 || (k == 2 && c.prior->fewest == c.prior->most) ? " " : ", ") +
             step_names[k] + " " + format("%.3f", r.acceptance[at(k)]);
    }
    if (c.settings->chains > c.settings->cold_chains)
        s += ", exchange " + format("%.3f", r.exchange_acceptance);
    s += "\n";
    const double rate = r.seconds > 0 ? static_cast<double>(r.visited) / r.seconds : 0;
    s += format("%.1f", r.seconds) + " s, " + format("%.0f", rate / std::max(1, c.threads)) +
         " earths a second per thread (" + std::to_string(c.threads) + " threads)\n";
    return s;
}

nlohmann::json posterior_json(const posterior_result& r, const posterior_context& c)
{
    nlohmann::json j;
    j["layers"] = {{"fewest", c.prior->fewest}, {"most", c.prior->most}};
    j["prior"] = {{"resistivity", {c.prior->rho_low, c.prior->rho_high}},
                  {"depth", {c.prior->depth_low, c.prior->depth_high}},
                  {"min_thickness", c.prior->min_thickness},
                  {"held_depths", c.prior->held_depths},
                  {"sample_noise", c.prior->sample_noise}};
    j["sampler"] = {{"earths", r.visited}, {"chains", c.settings->chains},
                    {"cold_chains", c.settings->cold_chains}, {"hottest", c.settings->hottest},
                    {"seed", c.settings->seed}, {"burn_in", r.burn_in},
                    {"thinning", r.thinning}, {"stopped", r.stopped}, {"seconds", r.seconds}};
    j["convergence"] = {{"scale_reduction_misfit", r.scale_reduction_misfit},
                        {"scale_reduction_count", r.scale_reduction_count},
                        {"effective_misfit", r.effective_misfit},
                        {"effective_count", r.effective_count}};
    nlohmann::json acc;
    for (std::size_t k = 0; k < 5; ++k) acc[step_names[k]] = r.acceptance[k];
    acc["exchange"] = r.exchange_acceptance;
    j["acceptance"] = acc;
    nlohmann::json counts = nlohmann::json::object();
    for (int nl = c.prior->fewest; nl <= c.prior->most; ++nl)
        counts[std::to_string(nl)] = r.count_probability[at(nl)];
    j["count_probability"] = counts;
    j["most_probable"] = r.most_probable;
    j["best"] = earth_json(r.best.earth);
    j["best"]["misfit"] = r.best.misfit;
    j["best"]["rms"] = c.best_rms;
    j["mean"] = earth_json(r.mean);
    j["noise_mean"] = r.noise_mean;
    nlohmann::json cells = nlohmann::json::array();
    for (const depth_cell& d : r.cells)
        cells.push_back({{"top", d.top}, {"bottom", d.bottom}, {"p5", d.p5}, {"p50", d.p50},
                         {"p95", d.p95}, {"interface", d.interface}});
    j["cells"] = cells;
    nlohmann::json kept = nlohmann::json::array();
    for (const kept_earth& k : r.kept) {
        nlohmann::json e = earth_json(k.earth);
        e["misfit"] = k.misfit;
        if (c.prior->sample_noise) e["noise"] = std::exp(k.earth.log_noise);
        kept.push_back(e);
    }
    j["samples"] = kept;
    return j;
}

std::string sampling_progress_line(long done, long total, double seconds)
{
    const double share = total > 0 ? static_cast<double>(done) / total : 1;
    std::string s = "sampling " + format("%3.0f", 100 * share) + " %  " + std::to_string(done) +
                    " of " + std::to_string(total) + " earths";
    if (share > 0.02 && share < 1) s += "  " + format("%.0f", seconds * (1 - share) / share) + " s left";
    return s;
}

nlohmann::json posterior_document(const std::string& data, const std::string& report,
                                  const std::string& form, array_kind array_type,
                                  const layer_model& model, const nlohmann::json& posterior)
{
    auto number = [](float v) { return std::stod(shortest_text(v)); };
    nlohmann::json resistivity = nlohmann::json::array(), depth = nlohmann::json::array(),
                   thickness = nlohmann::json::array();
    for (int i = 1; i <= model.nl; ++i) resistivity.push_back(number(model.r[at(i)]));
    for (int k = 1; k < model.nl; ++k) {
        depth.push_back(number(model.d[at(k)]));
        thickness.push_back(number(model.d[at(k)] - (k > 1 ? model.d[at(k - 1)] : 0.0f)));
    }
    nlohmann::json doc;
    doc["format"] = "rovafit";
    doc["version"] = 1;
    doc["files"] = {{"data", data}, {"report", report}, {"form", form}};
    doc["array_type"] = array_digit(array_type);
    doc["model"] = {{"layers", model.nl}, {"resistivity", resistivity}, {"depth", depth},
                    {"thickness", thickness}};
    doc["posterior"] = posterior;
    return doc;
}
