// SPDX-License-Identifier: Apache-2.0
#include "fit_document.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "misfit_words.h"

using nlohmann::json;

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A single-precision value as the number of its shortest text, so that the
// document says 278.131 where the tables and the report say it.
double number(float v) { return std::isfinite(v) ? std::stod(shortest_text(v)) : 0.0; }

// A value known only sometimes: the number, or null.
json maybe(bool known, double v) { return known && std::isfinite(v) ? json(v) : json(nullptr); }

json model_part(const fit_summary& s)
{
    const layer_model& m = s.model;
    json resistivity = json::array(), depth = json::array(), thickness = json::array();
    for (int i = 1; i <= m.nl; ++i) resistivity.push_back(number(m.r[at(i)]));
    for (int k = 1; k < m.nl; ++k) {
        depth.push_back(number(m.d[at(k)]));
        thickness.push_back(number(m.d[at(k)] - (k > 1 ? m.d[at(k - 1)] : 0.0f)));
    }
    return {{"layers", m.nl}, {"resistivity", resistivity}, {"depth", depth}, {"thickness", thickness}};
}

json parameter_row(const std::string& name, const table_range& p)
{
    return {{"name", name},
            {"value", number(p.value)},
            {"low", number(p.low)},
            {"high", number(p.high)},
            {"held", p.held},
            {"value_at_bound", !p.value_at_bound ? "no" : p.value_side > 0 ? "high" : "low"},
            {"low_at_bound", p.low_at_bound},
            {"high_at_bound", p.high_at_bound}};
}

// The rows of the --table file, field for field.
json parameters_part(const fit_summary& s)
{
    const model_ranges t = table_rows(s);
    json rows = json::array();
    for (int i = 1; i <= t.nl; ++i) rows.push_back(parameter_row("r" + std::to_string(i), t.r[at(i)]));
    for (int k = 1; k < t.nl; ++k) rows.push_back(parameter_row("d" + std::to_string(k), t.d[at(k)]));
    if (t.derived) {
        for (int k = 1; k < t.nl; ++k) rows.push_back(parameter_row("S" + std::to_string(k), t.s[at(k)]));
        for (int k = 1; k < t.nl; ++k) rows.push_back(parameter_row("T" + std::to_string(k), t.t[at(k)]));
    }
    // The uncertainty factor of r and d rows (null where none is given).
    const fit_result& f = *s.fit;
    for (std::size_t p = 0; p < f.parameters.size() && p < rows.size(); ++p) {
        const bool known = f.cov_ok && !f.parameters[p].held && !f.parameters[p].at_bound;
        rows[p]["factor"] = maybe(known, std::exp(f.log_sd[p]));
    }
    return rows;
}

json ranges_part(const fit_summary& s)
{
    if (s.ranges == nullptr) return nullptr;
    return {{"percent", s.percent}, {"threshold_rms", s.ranges->threshold_rms}};
}

json readings_part(const fit_summary& s)
{
    json rows = json::array();
    if (s.snd == nullptr) return rows;
    for (int i = 1; i <= s.snd->n; ++i) {
        const measurement& m = s.snd->m[at(i)];
        const double x = plotting_distance(s.array_type, m);
        double factor = 1.0;
        for (std::size_t f = 0; f < s.fit->segment_mn2.size(); ++f)
            if (m.inner == s.fit->segment_mn2[f]) factor = s.fit->segment_factors[f];
        const double residual =
            at(i) < s.fit->residuals.size() ? s.fit->residuals[at(i)] : 0.0;
        rows.push_back({{"reading", i},
                        {"spacing", number(static_cast<float>(x))},
                        {"inner", number(m.inner)},
                        {"observed", number(m.observed)},
                        {"error", maybe(m.error > 0, number(m.error))},
                        {"residual", residual},
                        {"masked", m.masked},
                        {"flag", reading_flag(s, i)},
                        {"segment_factor", factor}});
    }
    return rows;
}

json segments_part(const fit_summary& s)
{
    json rows = json::array();
    for (std::size_t f = 0; f < s.fit->segment_mn2.size(); ++f)
        rows.push_back({{"mn2", number(s.fit->segment_mn2[f])},
                        {"factor", s.fit->segment_factors[f]},
                        {"at_bound", f < s.fit->segment_at_bound.size() && s.fit->segment_at_bound[f]}});
    return rows;
}

json counts_part(const layer_count_result& counts)
{
    json rows = json::array();
    for (const layer_count_row& row : counts.rows) {
        json at_bound = json::array();
        for (const fit_parameter& p : row.fit.best.parameters)
            if (p.at_bound) at_bound.push_back(p.name);
        rows.push_back({{"layers", row.nl},
                        {"rms", row.fit.best.rms},
                        {"statistic", row.statistic},
                        {"free_parameters", row.free_parameters},
                        {"starts", row.fit.starts},
                        {"starts_at_best", row.fit.reached_best},
                        {"at_bound", at_bound}});
    }
    return rows;
}

// The guide lines, one string each, without "guide: ".
json guidance_part(const std::string& lines)
{
    json out = json::array();
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        std::string line = lines.substr(start, end - start);
        if (line.rfind("guide: ", 0) == 0) line = line.substr(7);
        if (!line.empty()) out.push_back(line);
        start = end + 1;
    }
    return out;
}

json summary_part(const fit_summary& s)
{
    const fit_result& f = *s.fit;
    const fit_misfit m = result_misfit(f);
    json out = {{"layers", s.model.nl},
                {"rms", number(s.report_rms)},
                {"fit_rms", f.rms},
                {"weighted", m.weighted},
                {"weighted_misfit", maybe(m.weighted, m.chi2)},
                {"error_floor", maybe(m.weighted, m.floor_percent)},
                {"readings", s.readings},
                {"readings_used", f.used},
                {"starts", s.global != nullptr ? s.global->starts : 1},
                {"starts_at_best", s.global != nullptr ? s.global->reached_best : 1},
                {"iterations", f.iterations},
                {"converged", f.converged},
                {"seconds", s.seconds}};
    if (s.counts != nullptr) {
        out["statistic"] = s.counts->statistic;
        out["counts"] = counts_part(*s.counts);
        out["recommended"] = s.counts->recommended;
    } else {
        out["statistic"] = nullptr;
        out["counts"] = json::array();
        out["recommended"] = nullptr;
    }
    return out;
}

}  // namespace

json fit_document(const fit_run_results& r)
{
    const fit_summary& s = *r.summary;
    json doc;
    doc["format"] = "rovafit";
    doc["version"] = 1;
    doc["files"] = {{"data", r.data}, {"report", r.report}, {"form", r.form}};
    doc["array_type"] = array_digit(s.array_type);
    doc["model"] = model_part(s);
    doc["parameters"] = parameters_part(s);
    doc["ranges"] = ranges_part(s);
    doc["readings"] = readings_part(s);
    doc["segments"] = segments_part(s);
    doc["summary"] = summary_part(s);
    doc["guidance"] = guidance_part(r.guidance);
    if (r.smooth) doc["smooth"] = smooth_table_json(*r.smooth);
    return doc;
}

std::string fit_document_text(const json& document)
{
    // A file name that is not UTF-8 is written with replacement characters
    // rather than refused.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
