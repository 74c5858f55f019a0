#include "fit_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>

#include "fortran_write.h"
#include "ranges_table.h"

namespace {

std::string format(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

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
    low = high = value;
    if (s.ranges == nullptr || !s.ranges->ranges[p].computed) return;
    low = std::min(value, s.ranges->ranges[p].low);
    high = std::max(value, s.ranges->ranges[p].high);
}

// Factor, and range, of parameter p: "held", or the factor (or "-" when the
// covariance is not known) and "low - high" (empty without ranges).
std::string factor_text(const fit_summary& s, std::size_t p)
{
    if (s.fit->parameters[p].held) return "   held";
    if (!s.fit->cov_ok) return "      -";
    const double f = std::exp(s.fit->log_sd[p]);
    return f < 1000 ? format("%7.3f", f) : "  >1000";
}

std::string range_text(const fit_summary& s, std::size_t p)
{
    if (s.ranges == nullptr || s.fit->parameters[p].held) return std::string(23, ' ');
    double low = 0, high = 0;
    range_of(s, p, low, high);
    return value_text(low) + " -" + fortran_f(high, 10, 3);
}

}  // namespace

std::string progress_line(const fit_progress& p)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "iteration %3d   RMS %10.4f %%   step %.4g", p.iteration, p.rms,
                  p.step);
    return buf;
}

std::string console_table(const fit_summary& s)
{
    const layer_model& m = s.model;
    const std::size_t nl = static_cast<std::size_t>(m.nl);
    std::string t;
    t += "layer      depth     x/÷        depth range       thickness  resistivity     x/÷"
         "   resistivity range\n";
    for (std::size_t i = 1; i <= nl; ++i) {
        std::string row = pad(std::to_string(i), 5);
        if (i < nl) {
            const std::size_t p = nl + i - 1;
            const double top = i > 1 ? m.d[i - 1] : 0.0;
            row += value_text(m.d[i]) + " " + factor_text(s, p) + " " + range_text(s, p) +
                   " " + value_text(m.d[i] - top);
        } else {
            row += std::string(11 + 1 + 7 + 1 + 23 + 1 + 11, ' ');
        }
        row += "  " + value_text(m.r[i]) + " " + factor_text(s, i - 1) + " " + range_text(s, i - 1);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        t += row + "\n";
    }
    if (s.ranges != nullptr)
        t += "ranges: every parameter value for which some model has an RMS up to " +
             format("%.4f", s.ranges->threshold_rms) + " % (the best within " +
             format("%g", s.percent) + " %)\n";
    if (!s.fit->cov_ok)
        t += "x/÷ not known: the data do not determine every free parameter at this model\n";
    t += "RMS " + format("%.4f", s.report_rms) + " %, " + std::to_string(s.readings) +
         " readings, " + std::to_string(s.fit->iterations) + " iterations, " +
         format("%.2f", s.fit->seconds + (s.ranges ? s.ranges->seconds : 0.0)) + " s\n";
    return t;
}

std::string parameter_table(const fit_summary& s)
{
    // Parameters are numbered r1..rN, then d1..dN-1, as parameter_names.
    model_ranges table;
    table.nl = s.model.nl;
    const std::size_t count = parameter_names(s.model.nl).size();
    for (std::size_t p = 0; p < count; ++p) {
        double low = 0, high = 0;
        range_of(s, p, low, high);
        const std::size_t nl = static_cast<std::size_t>(s.model.nl);
        table_range& row = p < nl ? table.r[p + 1] : table.d[p - nl + 1];
        row.value = static_cast<float>(parameter_value(s.model, static_cast<int>(p)));
        row.low = static_cast<float>(low);
        row.high = static_cast<float>(high);
        row.held = s.fit->parameters[p].held;
    }
    return ranges_table_text(table);
}
