// SPDX-License-Identifier: Apache-2.0
#include "fit_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>

#include "fortran_write.h"
#include "ranges_table.h"

namespace {

// Turns the results of a fit into text: the console tables, the tab-separated table, the residual
// list and the progress line. Small formatters make single cells, helpers on a fit_summary turn
// one parameter into its factor and range cells, and console_table and parameter_table join these
// row by row. Parameters are indexed from 0, resistivities first and then depths, while layers and
// readings count from 1, so the loops convert between the two. The fit itself is only read; a null
// sounding, global result or range set leaves its part of the console table out or blank.
std::string format(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// "1 reading", "2 readings".
std::string count_of(long n, const std::string& thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The width counts bytes, and a text already as wide is returned whole rather than cut: "12" at
// width 5 gets three blanks in front, "123456" stays as it is.
std::string pad(const std::string& s, std::size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string value_text(double v) { return fortran_f(v, 11, 3); }

// The range of parameter p, widened to hold the stored value (the ranges
// are of the unrounded model).
void range_of(const fit_summary& s, std::size_t p, double& low, double& high)
{
    const double value = parameter_value(s.model, static_cast<int>(p));
    // This is the answer when no range was computed: the value twice.
    low = high = value;
    if (s.ranges == nullptr || !s.ranges->ranges[p].computed) return;
    // Rounding can put the stored value just outside its range: a stored 10.2 with a range of
    // 10.21 to 14 gives 10.2 to 14.
    low = std::min(value, s.ranges->ranges[p].low);
    high = std::max(value, s.ranges->ranges[p].high);
}

// Without a computed range this is false, as is far_from_linear, so factor_text then goes by the
// covariance alone.
bool range_at_bound(const fit_summary& s, std::size_t p)
{
    if (s.ranges == nullptr || !s.ranges->ranges[p].computed) return false;
    return s.ranges->ranges[p].low_at_bound || s.ranges->ranges[p].high_at_bound;
}

// Whether the profile of parameter p is far from the linear estimate: one
// of its sides is under half or over twice the half-width the covariance
// gives for the threshold.
bool far_from_linear(const fit_summary& s, std::size_t p)
{
    if (s.ranges == nullptr || !s.ranges->ranges[p].computed) return false;
    const double best = s.fit->rms, threshold = s.ranges->threshold_rms;
    // The misfits are percentages, hence the division by 100. With a best RMS of 3, a threshold of
    // 5 and 25 readings the root is sqrt(16 * 25) = 20, so a log_sd_unit of 0.5 gives a half-width
    // of 0.1 in the natural logarithm, and sides from 0.05 to 0.2 count as near.
    const double linear =
        s.fit->log_sd_unit[p] * std::sqrt((threshold * threshold - best * best) * s.fit->used) / 100;
    const double value = s.fit->parameters[p].value;
    // This is the fit's own value, not the stored one, so that the distances to the range ends are
    // free of the report's rounding.
    const double sides[2] = {std::log(value / s.ranges->ranges[p].low),
                             std::log(s.ranges->ranges[p].high / value)};
    // The test is written negated so that a NaN side also counts as far.
    for (double side : sides)
        if (!(side >= 0.5 * linear && side <= 2 * linear)) return true;
    return false;
}

// Factor of parameter p: "held", "bound" (at a bound, held for the
// covariance), the linear factor, or "-" when the covariance is not known,
// the range reaches a bound or the profile is far from linear.
std::string factor_text(const fit_summary& s, std::size_t p)
{
    if (s.fit->parameters[p].held) return "   held";
    if (s.fit->parameters[p].at_bound) return s.fit->parameters[p].at_high ? "at high" : " at low";
    if (!s.fit->cov_ok || range_at_bound(s, p) || far_from_linear(s, p)) return "      -";
    const double f = std::exp(s.fit->log_sd[p]);
    return f < 1000 ? format("%7.3f", f) : "  >1000";
}

// A right-aligned number with a mark just before its digits (taking a blank
// of its field when there is one).
std::string marked(std::string number, const std::string& mark)
{
    if (mark.empty()) return " " + number;
    const std::size_t digits = number.find_first_not_of(' ');
    if (digits == std::string::npos || digits == 0) return mark + number;
    return number.substr(1, digits - 1) + mark + number.substr(digits);
}

// "low - high", an end that reaches a bound as "≤" or "≥" the bound.
std::string range_text(const fit_summary& s, std::size_t p)
{
    if (s.ranges == nullptr || s.fit->parameters[p].held) return std::string(25, ' ');
    double low = 0, high = 0;
    range_of(s, p, low, high);
    const parameter_range& r = s.ranges->ranges[p];
    return marked(value_text(low), r.low_at_bound ? "\u2264" : "") + " -" +
           marked(fortran_f(high, 10, 3), r.high_at_bound ? "\u2265" : "");
}

// Fixed notation fills its 11 columns at 9999999.999, and below 0.1 three decimals would leave few
// digits, so both ends go to exponent form, as do zero and negative values.
std::string number(double v) { return v >= 0.1 && v < 1e7 ? fortran_f(v, 11, 3) : format("%11.3e", v); }

}  // namespace

std::string report_rms_text(const fit_summary& s) { return format("%.4f", s.report_rms); }

std::string residual_list(const fit_summary& s, bool tabs)
{
    if (s.snd == nullptr || s.fit->residuals.empty()) return "";
    std::string t = tabs ? "reading\tspacing\tobserved\tresidual\tflag\n"
                         : "reading    spacing    observed    residual\n";
    for (int i = 1; i <= s.snd->n; ++i) {
        const measurement& m = s.snd->m[static_cast<std::size_t>(i)];
        const double e = s.fit->residuals[static_cast<std::size_t>(i)];
        const double x = plotting_distance(s.array_type, m);
        std::string flag = reading_flag(s, i);
        if (flag == "-") flag.clear();
        if (tabs) {
            t += std::to_string(i) + "\t" + free_number(static_cast<float>(x)) + "\t" +
                 free_number(m.observed) + "\t" + format("%.5f", e) + "\t" +
                 (flag.empty() ? "-" : flag) + "\n";
        } else {
            std::string row = pad(std::to_string(i), 7) + fortran_f(x, 11, 2) +
                              fortran_f(m.observed, 12, 2) + format("%12.5f", e) + "  " + flag;
            while (!row.empty() && row.back() == ' ') row.pop_back();
            t += row + "\n";
        }
    }
    return t;
}

std::string layer_count_table(const layer_count_result& counts)
{
    std::string t = "layers    RMS %      AICc   starts at best   model (resistivity / depth of its bottom)\n";
    for (const layer_count_row& row : counts.rows) {
        const fit_result& f = row.fit.best;
        std::string line = pad(std::to_string(row.nl), 6) + format("%9.4f", f.rms) +
                           format("%10.2f", row.statistic) +
                           pad(std::to_string(row.fit.reached_best) + "/" +
                                   std::to_string(row.fit.starts), 9) +
                           "        ";
        for (int i = 1; i <= row.nl; ++i) {
            line += format("%.4g", f.model.r[static_cast<std::size_t>(i)]);
            if (i < row.nl) line += " / " + format("%.4g", f.model.d[static_cast<std::size_t>(i)]) + ", ";
        }
        if (row.at_bound) {
            line += "  (at a bound:";
            for (std::size_t k = 0; k < row.bound_names.size(); ++k)
                line += (k ? ", " : " ") + row.bound_names[k];
            line += ")";
        }
        if (row.nl == counts.recommended) line += "  <- recommended";
        t += line + "\n";
    }
    t += "AICc: N ln(RSS/N) + 2k + 2k(k+1)/(N-k-1) of the misfit's residuals (N readings, k free\n"
         "parameters); the least AICc is recommended (of counts within " + format("%g", near_tie) +
         " of it the fewest layers), a count\n"
         "with parameters at a bound as well (a thin layer in equivalence sits on a bound without the\n"
         "count being wrong)\n";
    return t;
}

std::string near_tie_line(const layer_count_result& counts)
{
    if (counts.near_ties.empty()) return "";
    std::string others;
    for (std::size_t k = 0; k < counts.near_ties.size(); ++k) {
        if (k > 0) others += k + 1 == counts.near_ties.size() ? " and " : ", ";
        others += std::to_string(counts.near_ties[k]);
    }
    const bool one = counts.near_ties.size() == 1;
    return "near tie: " + std::to_string(counts.recommended) + " layers (recommended, the fewest) and " +
           others + " layers are within " + format("%g", near_tie) + " of the least AICc" +
           "; the data hardly choose between them: look at " + (one ? "both" : "each") +
           " (--layers N)\n";
}

std::string progress_line(const fit_progress& p)
{
    // A start model whose curve cannot be computed has no finite misfit:
    // the line says so rather than print inf.
    char buf[96];
    const std::string rms = std::isfinite(p.rms) ? format("%10.4f", p.rms) : "         -";
    const std::string step = std::isfinite(p.step) ? format("%.4g", p.step) : "-";
    std::snprintf(buf, sizeof buf, "iteration %3d   RMS %s %%   step %s", p.iteration, rms.c_str(),
                  step.c_str());
    return buf;
}

std::string console_table(const fit_summary& s)
{
    const layer_model& m = s.model;
    const std::size_t nl = static_cast<std::size_t>(m.nl);
    std::string t;
    t += "layer      depth     x/÷         depth range        thickness  resistivity     x/÷"
         "    resistivity range\n";
    for (std::size_t i = 1; i <= nl; ++i) {
        std::string row = pad(std::to_string(i), 5);
        if (i < nl) {
            const std::size_t p = nl + i - 1;
            const double top = i > 1 ? m.d[i - 1] : 0.0;
            row += value_text(m.d[i]) + " " + factor_text(s, p) + " " + range_text(s, p) +
                   " " + value_text(m.d[i] - top);
        } else {
            row += std::string(11 + 1 + 7 + 1 + 25 + 1 + 11, ' ');
        }
        row += "  " + value_text(m.r[i]) + " " + factor_text(s, i - 1) + " " + range_text(s, i - 1);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        t += row + "\n";
    }
    if (s.ranges != nullptr) {
        t += "ranges: every parameter value for which some model has an RMS up to " +
             format("%.4f", s.ranges->threshold_rms) + " % (the best within " +
             format("%g", s.percent) + " %)\n"
             "\u2264 or \u2265: the range reaches the fit's bound; the data do not bound it on that side\n";
        t += "layer   conductance S (siemens)  range                       transverse resistance T"
             " (ohm m2)  range\n";
        for (std::size_t k = 1; k < nl; ++k) {
            const derived_range& c = s.ranges->conductance[k];
            const derived_range& tr = s.ranges->transverse[k];
            t += pad(std::to_string(k), 5) + "   " + number(c.value) + "            " +
                 number(c.low) + " -" + number(c.high) + "   " + number(tr.value) + "         " +
                 number(tr.low) + " -" + number(tr.high) + "\n";
        }
    }
    bool bound = false;
    for (const fit_parameter& p : s.fit->parameters) bound = bound || p.at_bound;
    if (bound)
        t += "at low, at high: the parameter ended at that bound of the fit (--bounds); it is held "
             "for the x/÷ factors\n";
    t += "x/÷: linear estimates from the covariance; - where the covariance is not known, a range "
         "reaches a bound or the profile is far from linear\n";
    if (!s.fit->cov_ok)
        t += "x/÷ not known: the data do not determine every free parameter at this model\n";
    for (std::size_t f = 0; f < s.fit->segment_mn2.size(); ++f)
        t += "segment MN/2 " + free_number(s.fit->segment_mn2[f]) +
             ": its observations times " + format("%.4g", s.fit->segment_factors[f]) +
             " join the reference segment" +
             (f < s.fit->segment_at_bound.size() && s.fit->segment_at_bound[f]
                  ? " (at the bound of the factors, " + format("%g", 1 / greatest_segment_factor) +
                        " to " + format("%g", greatest_segment_factor) + ")"
                  : std::string()) +
             "\n";
    if (s.global != nullptr && s.global->starts > 1) {
        t += "global start: " + std::to_string(s.global->reached_best) + " of " +
             std::to_string(s.global->starts) + " starts reached the best misfit (within 1 %)\n";
        if (s.global->local_missed)
            t += "note: the fit from the start model alone ended at " +
                 format("%.4f", s.global->local_rms) +
                 " %, in another minimum, above the threshold of the best\n";
    }
    if (s.fit->at_limit)
        t += "note: the fit stopped at the iteration limit (--max-iterations) before it converged\n";
    t += residual_list(s, false);
    t += std::string("residual: ") +
         "log10(calculated/observed) or (observed - calculated)/observed, as the RMS method; large: "
         "beyond 3 times the RMS\n";
    t += misfit_text(report_rms_text(s), result_misfit(*s.fit)) + ", " + count_of(s.fit->used, "reading") +
         " used of " + std::to_string(s.readings) + ", " +
         std::to_string(s.fit->iterations) + " iterations, " +
         format("%.2f", s.seconds) + " s\n";
    return t;
}

model_ranges table_rows(const fit_summary& s)
{
    // Parameters are numbered r1..rN, then d1..dN-1, as parameter_names.
    model_ranges table;
    table.nl = s.model.nl;
    const std::size_t count = parameter_names(s.model.nl).size();
    const std::size_t nl = static_cast<std::size_t>(s.model.nl);
    for (std::size_t p = 0; p < count; ++p) {
        double low = 0, high = 0;
        range_of(s, p, low, high);
        table_range& row = p < nl ? table.r[p + 1] : table.d[p - nl + 1];
        row.value = static_cast<float>(parameter_value(s.model, static_cast<int>(p)));
        row.low = static_cast<float>(low);
        row.high = static_cast<float>(high);
        row.held = s.fit->parameters[p].held;
        if (s.ranges != nullptr && s.ranges->ranges[p].computed) {
            row.low_at_bound = s.ranges->ranges[p].low_at_bound;
            row.high_at_bound = s.ranges->ranges[p].high_at_bound;
        }
        row.value_at_bound = s.fit->parameters[p].at_bound;
        row.value_side = row.value_at_bound ? (s.fit->parameters[p].at_high ? 1 : -1) : 0;
    }
    if (s.ranges != nullptr && s.ranges->conductance.size() == nl) {
        table.derived = true;
        for (std::size_t k = 1; k < nl; ++k) {
            const derived_range* d[2] = {&s.ranges->conductance[k], &s.ranges->transverse[k]};
            table_range* row[2] = {&table.s[k], &table.t[k]};
            for (int q = 0; q < 2; ++q) {
                row[q]->value = static_cast<float>(d[q]->value);
                row[q]->low = static_cast<float>(d[q]->low);
                row[q]->high = static_cast<float>(d[q]->high);
                row[q]->held = s.fit->parameters[k - 1].held && s.fit->parameters[nl + k - 1].held;
            }
        }
    }
    return table;
}

std::string parameter_table(const fit_summary& s) { return ranges_table_text(table_rows(s)); }

const char* reading_flag(const fit_summary& s, int i)
{
    const measurement& m = s.snd->m[static_cast<std::size_t>(i)];
    const double e = s.fit->residuals[static_cast<std::size_t>(i)];
    return m.masked ? "masked" : (std::fabs(e) > 3 * s.fit->plain_rms / 100 ? "large" : "-");
}
