#include "figure_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "arrays.h"
#include "fortran_write.h"
#include "misfit.h"
#include "number_scan.h"

namespace {

const char* array_name_of(int array_type, bool wenner)
{
    switch (array_type) {
    case 1: return "pole-pole";
    case 2: return "dipole-dipole";
    case 3: return wenner ? "Wenner" : "Schlumberger";
    default: return "four-pole";
    }
}

const char* x_title_of(int array_type)
{
    switch (array_type) {
    case 1: return "spacing (m), depth (m)";
    case 2: return "outer pole distance (m), depth (m)";
    case 3: return "AB/2 (m), depth (m)";
    default: return "position spacing (m), depth (m)";
    }
}

std::string rms_field(float rms) { return std::string(trim_blanks(fortran_f(rms, 8, 1))); }

// The report does not say which scale its misfit was taken on; the method
// whose misfit of these values the report shows is named.
std::string misfit_text(const report_contents& report, const sounding& s)
{
    float log_rms = 0, linear_rms = 0;
    rms_misfit(s, 1, log_rms);
    rms_misfit(s, 2, linear_rms);
    if (!report.has_rms) return "RMS misfit " + rms_field(log_rms) + " % (log scale)";
    bool log_fits = rms_field(log_rms) == report.rms_text;
    bool linear_fits = rms_field(linear_rms) == report.rms_text;
    std::string text = "RMS misfit " + report.rms_text + " %";
    if (log_fits && !linear_fits) return text + " (log scale)";
    if (linear_fits && !log_fits) return text + " (linear scale)";
    if (log_fits && linear_fits) return text;
    return text + " (as reported; this model gives " + rms_field(log_rms) + " % log, " +
           rms_field(linear_rms) + " % linear)";
}

struct extent {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    void add(double v)
    {
        if (v > 0 && std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    }
};

}  // namespace

axis_range decade_range(double lo, double hi)
{
    double a = std::floor(std::log10(lo) + 1e-9);
    double b = std::ceil(std::log10(hi) - 1e-9);
    if (b <= a) b = a + 1;
    return {true, std::pow(10.0, a), std::pow(10.0, b)};
}

std::string short_number(double v)
{
    double a = std::fabs(v);
    const char* format = a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : a >= 1 ? "%.2f" : "%.3f";
    char text[48];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

figure_data make_figure_data(const report_contents& report, const plot_options& options,
                             const model_ranges* ranges)
{
    figure_data f;
    f.array_type = report.array_type;
    f.model = report.model;
    f.snd = report.snd;
    forward_model fm = make_forward_model(f.model);
    for (int i = 1; i <= f.snd.n; ++i) {
        measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        m.calculated = calculated_rho(fm, f.array_type, m);
    }
    f.curve = model_curve(fm, f.array_type, f.snd);
    if (ranges) f.has_ranges = true, f.ranges = *ranges;

    bool wenner = f.array_type == 3 && is_wenner(f.snd);
    f.array_name = array_name_of(f.array_type, wenner);
    f.x_title = x_title_of(f.array_type);
    f.title = options.has_title ? options.title
                                : std::filesystem::path(options.report).filename().string();
    f.misfit = misfit_text(report, f.snd);

    // The axes hold the readings, the curve and the whole model.
    extent x, y;
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        x.add(m.spacing);
        y.add(m.observed);
        y.add(m.calculated);
    }
    for (const auto& piece : f.curve)
        for (const curve_point_xy& p : piece) y.add(p.rho);
    for (int i = 1; i <= f.model.nl; ++i) {
        y.add(f.model.r[static_cast<std::size_t>(i)]);
        if (i < f.model.nl) x.add(f.model.d[static_cast<std::size_t>(i)]);
        if (f.has_ranges) {
            y.add(f.ranges.r[static_cast<std::size_t>(i)].low);
            y.add(f.ranges.r[static_cast<std::size_t>(i)].high);
            if (i < f.model.nl) {
                x.add(f.ranges.d[static_cast<std::size_t>(i)].low);
                x.add(f.ranges.d[static_cast<std::size_t>(i)].high);
            }
        }
    }
    // Room above and below, so that no layer's line runs on the frame; a
    // reading on the first or last decade of the distances is fine, its
    // marker is drawn whole.
    const double room = 1.12;
    f.x = options.x.given ? options.x : decade_range(x.lo, x.hi);
    f.y = options.y.given ? options.y : decade_range(y.lo / room, y.hi * room);
    return f;
}
