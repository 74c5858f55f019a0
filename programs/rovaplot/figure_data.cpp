// SPDX-License-Identifier: Apache-2.0
#include "figure_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "arrays.h"
#include "forward_twin.h"
#include "fortran_write.h"
#include "misfit.h"
#include "misfit_words.h"
#include "number_scan.h"

namespace {

const char* array_name_of(array_kind array_type, bool wenner)
{
    switch (array_type) {
    case array_kind::pole_pole: return "pole-pole";
    case array_kind::dipole_dipole: return "dipole-dipole";
    case array_kind::symmetric: return wenner ? "Wenner" : "Schlumberger";
    default: return "four-pole";
    }
}

const char* x_title_of(array_kind array_type, bool wenner_a)
{
    switch (array_type) {
    case array_kind::pole_pole: return "spacing (m)";
    case array_kind::dipole_dipole: return "(n+1)a/2 (m)";
    case array_kind::symmetric: return wenner_a ? "a (m)" : "AB/2 (m)";
    default: return "spacing (m)";
    }
}

std::string rms_field(float rms) { return std::string(trim_blanks(fortran_f(rms, 8, 1))); }

// The report does not say which scale its misfit was taken on; the method
// whose misfit of these values the report shows is named.
std::string misfit_text(const report_contents& report, const sounding& all)
{
    // Masked readings take no part in the misfit.
    sounding s;
    for (int i = 1; i <= all.n; ++i)
        if (!all.m[static_cast<std::size_t>(i)].masked) s.m[static_cast<std::size_t>(++s.n)] = all.m[static_cast<std::size_t>(i)];
    if (s.n == 0) return "no reading in the misfit: every reading is masked";
    float log_rms = 0, linear_rms = 0;
    rms_misfit(s, 1, log_rms);
    rms_misfit(s, 2, linear_rms);
    if (!report.has_rms) return "RMS misfit " + rms_field(log_rms) + " % (log scale)";
    // A fit that says how it weighted its misfit is named in rovafit's words.
    if (report.has_weighted_misfit || report.unweighted) {
        fit_misfit m;
        m.known = true;
        m.weighted = report.has_weighted_misfit;
        m.chi2 = report.weighted_misfit;
        m.floor_percent = report.error_floor_percent;
        return misfit_text(report.rms_text, m);
    }
    bool log_fits = rms_field(log_rms) == report.rms_text;
    bool linear_fits = rms_field(linear_rms) == report.rms_text;
    std::string text = "RMS misfit " + report.rms_text + " %";
    if (log_fits && !linear_fits) return text + " (log scale)";
    if (linear_fits && !log_fits) return text + " (linear scale)";
    if (log_fits && linear_fits) return text;
    return text + " (as reported; this model gives " + rms_field(log_rms) + " % log, " +
           rms_field(linear_rms) + " % linear)";
}

// Whether text holds word (in any case) with no letter either side.
bool contains_word(const std::string& text, const std::string& word)
{
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string t = lower(text), w = lower(word);
    for (std::size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
        const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(t[at - 1]));
        const bool after = at + w.size() < t.size() && std::isalpha(static_cast<unsigned char>(t[at + w.size()]));
        if (!before && !after) return true;
    }
    return false;
}

// A note as a sentence: blanks and dangling separators (" -", ":", ";", ",")
// trimmed from its end, its first letter a capital, a full stop unless it
// ends in one (or in "?" or "!"). "" for a note of nothing but those.
std::string as_sentence(const std::string& note)
{
    std::string s(trim_blanks(note));
    while (!s.empty() && std::string_view(" -:;,\t").find(s.back()) != std::string_view::npos) s.pop_back();
    if (s.empty()) return s;
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (std::string_view(".?!").find(s.back()) == std::string_view::npos) s += '.';
    return s;
}

// "Shifted segments, drawn times their factors (faint: as measured): MN/2
// 1 m x1 (reference), 3 m x0.85"
std::string shift_sentence(const std::vector<shift_segment>& segments)
{
    std::string s = "Shifted segments, drawn times their factors (faint: as measured): MN/2";
    bool first = true;
    for (const shift_segment& g : segments) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %g m \u00d7%.3g%s", first ? "" : ",", static_cast<double>(g.inner),
                      static_cast<double>(g.factor), g.reference ? " (reference)" : "");
        s += text;
        first = false;
    }
    return s;
}

struct extent {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    void add(double v)
    {
        if (v > 0 && std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    }
};

// Edwards' median depth of investigation over a uniform earth, as a
// fraction of the array's whole length, for dipole-dipole by the separation
// factor n = 1..6 (beyond 6 the last).
double dipole_fraction(double n)
{
    const double f[] = {0.139, 0.174, 0.192, 0.203, 0.211, 0.216};
    if (n <= 1) return f[0];
    if (n >= 6) return f[5];
    int k = static_cast<int>(n);
    return f[k - 1] + (f[k] - f[k - 1]) * (n - k);
}

double reading_depth(array_kind array_type, const measurement& m)
{
    switch (array_type) {
    case array_kind::pole_pole: return 0.35 * m.spacing;  // the current and potential pole's distance
    case array_kind::dipole_dipole: {
        double a = m.spacing - m.inner;
        return a > 0 ? dipole_fraction(m.inner / a) * 2 * m.spacing : 0;
    }
    case array_kind::symmetric: {
        bool wenner = std::fabs(m.inner * 3.0f - m.spacing) <= 1e-4f * m.spacing;
        return (wenner ? 0.173 : 0.190) * 2 * m.spacing;
    }
    default: {
        double lo = std::min({m.c_plus, m.c_minus, m.p_plus, m.p_minus});
        double hi = std::max({m.c_plus, m.c_minus, m.p_plus, m.p_minus});
        return 0.190 * (hi - lo);
    }
    }
}

// Which bound a fitted value sits on, from the ranges table's "value at
// bound" column; in an older table's "at bound" column, the side its range
// reaches too, or else the nearer end.
at_bound bound_of(const table_range& p)
{
    if (!p.value_at_bound) return at_bound::no;
    if (p.value_side != 0) return p.value_side > 0 ? at_bound::high : at_bound::low;
    if (p.low_at_bound != p.high_at_bound) return p.low_at_bound ? at_bound::low : at_bound::high;
    if (!(p.low > 0 && p.high > 0 && p.value > 0)) return at_bound::high;
    return std::log(p.value / p.low) <= std::log(p.high / p.value) ? at_bound::low : at_bound::high;
}

// The smooth model's curve (the double-precision twin of its thin layers,
// on the geometry of the readings) and its depth of investigation, into f.
void add_smooth_model(figure_data& f, const smooth_table& t)
{
    f.has_smooth = true;
    f.smooth = t;
    if (t.top.size() >= 2 && static_cast<int>(t.top.size()) <= max_twin_layers) {
        twin_model tm;
        tm.nlayer = static_cast<int>(t.top.size());
        for (std::size_t k = 0; k < t.top.size(); ++k) {
            tm.rho[k + 1] = std::pow(10.0, t.log_rho[k]);
            if (k + 1 < t.top.size()) tm.thk[k + 1] = t.top[k + 1] - t.top[k];
        }
        const array_kind type = f.array_type;
        f.smooth_curve = model_curve([&](const measurement& g) { return twin_rho(tm, type, g); },
                                     type, f.snd);
        for (auto& piece : f.smooth_curve)
            for (curve_point_xy& p : piece) p.x = p.plot_x * f.x_factor;
    }
    // The veil from the index: where it passes the cut-off, and none when
    // it stays below it down to the half-space (the readings see the whole
    // model drawn).
    if (!t.index.empty()) {
        f.investigation_from_index = true;
        f.depth_of_investigation = t.index_passes ? t.investigation_depth : 0;
    }
}

// The caption's line on which model gives the misfit shown.
std::string smooth_caption_line(const figure_data& f)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "the misfit is the layer model's; the smooth model (%zu thin layers): RMS %.2f %%, "
                  "chi-square per reading %.2f",
                  f.smooth.top.size(), f.smooth.rms, f.smooth.chi_square);
    return text;
}

}  // namespace

double investigation_depth(array_kind array_type, const sounding& s)
{
    double deepest = 0;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[static_cast<std::size_t>(i)];
        if (!m.masked) deepest = std::max(deepest, reading_depth(array_type, m));
    }
    return deepest;
}

int marker_shape(const figure_data& f, const measurement& m)
{
    for (const shift_segment& g : f.segments)
        if (g.inner == m.inner) return g.shape;
    return 0;
}

double plotted_x(const figure_data& f, const measurement& m)
{
    return static_cast<double>(plotting_distance(f.array_type, m)) * f.x_factor;
}

axis_range decade_range(double lo, double hi)
{
    double a = std::floor(std::log10(lo) + 1e-9);
    double b = std::ceil(std::log10(hi) - 1e-9);
    if (b <= a) b = a + 1;
    return {true, std::pow(10.0, a), std::pow(10.0, b)};
}

axis_range margin_range(double lo, double hi, double margin)
{
    double a = std::log10(lo) - margin, b = std::log10(hi) + margin;
    if (b - a < 1) {
        const double mid = (a + b) / 2;
        a = mid - 0.5, b = mid + 0.5;
    }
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
                             const model_ranges* ranges, const sounding_caption* caption,
                             const smooth_table* smooth)
{
    figure_data f;
    f.array_type = report.array_type;
    f.model = report.model;
    f.snd = report.snd;
    forward_model fm = make_forward_model(f.model);
    for (int i = 1; i <= f.snd.n; ++i) {
        measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        m.calculated = calculated_rho(fm, f.array_type, m);
        if (m.masked) ++f.masked;
        else ++f.used;
        if (m.error > 0) ++f.with_error;
    }
    f.wenner = f.array_type == array_kind::symmetric && is_wenner(f.snd);
    bool against_a = f.wenner && options.x_axis != x_axis_choice::ab2;
    if (against_a) f.x_factor = 1 / 1.5;
    f.curve = model_curve(fm, f.array_type, f.snd);
    for (auto& piece : f.curve)
        for (curve_point_xy& p : piece) p.x = p.plot_x * f.x_factor;
    if (ranges) {
        f.has_ranges = true, f.ranges = *ranges;
        for (int i = 1; i <= f.model.nl; ++i) {
            f.r_bound[static_cast<std::size_t>(i)] = bound_of(f.ranges.r[static_cast<std::size_t>(i)]);
            if (i < f.model.nl) f.d_bound[static_cast<std::size_t>(i)] = bound_of(f.ranges.d[static_cast<std::size_t>(i)]);
        }
    }
    f.depth_of_investigation = investigation_depth(f.array_type, f.snd);
    if (smooth) add_smooth_model(f, *smooth);

    f.array_name = array_name_of(f.array_type, f.wenner);
    f.x_title = x_title_of(f.array_type, against_a);
    if (options.has_title) f.title = options.title;
    else if (caption && !caption->title.empty()) f.title = caption->title;
    else f.title = std::filesystem::path(options.report).filename().string();
    f.misfit = misfit_text(report, f.snd);

    // A report of a fit of shifted segments: each segment (one MN/2) its
    // marker, the reference (factor 1, or no factor written) the circle.
    bool shifted = false;
    for (int i = 1; i <= f.snd.n; ++i) shifted = shifted || f.snd.m[static_cast<std::size_t>(i)].shift > 0;
    if (shifted) {
        for (int i = 1; i <= f.snd.n; ++i) {
            const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
            auto same = [&](const shift_segment& g) { return g.inner == m.inner; };
            if (std::find_if(f.segments.begin(), f.segments.end(), same) == f.segments.end())
                f.segments.push_back({m.inner, m.shift > 0 ? m.shift : 1, 0, m.shift == 0 || m.shift == 1});
        }
        std::sort(f.segments.begin(), f.segments.end(),
                  [](const shift_segment& a, const shift_segment& b) { return a.inner < b.inner; });
        int next = 1;
        for (shift_segment& g : f.segments) g.shape = g.reference ? 0 : next++;
    }

    // The caption: where the sounding is from, then how it was measured and
    // how well the model fits it.
    // One paragraph of sentences; the array is named once, here only when
    // the title and the notes do not name it.
    std::vector<std::string> said;
    if (caption) {
        if (!caption->title.empty() && caption->title != f.title) said.push_back(caption->title);
        for (const std::string& line : caption->notes) said.push_back(line);
    }
    std::string paragraph;
    bool array_named = contains_word(f.title, f.array_name);
    for (const std::string& s : said) {
        array_named = array_named || contains_word(s, f.array_name);
        const std::string sentence = as_sentence(s);
        if (!sentence.empty()) paragraph += (paragraph.empty() ? "" : " ") + sentence;
    }
    const std::string readings = "readings: " + std::to_string(f.used) + " used, " +
                                 std::to_string(f.masked) + " masked";
    std::vector<std::string> closing = {array_named ? readings : f.array_name + " array, " + readings};
    if (!f.segments.empty()) closing.push_back(shift_sentence(f.segments));
    closing.push_back(f.misfit);
    for (const std::string& s : closing) paragraph += (paragraph.empty() ? "" : " ") + as_sentence(s);
    if (f.has_smooth) paragraph += " " + as_sentence(smooth_caption_line(f));
    f.caption.push_back(paragraph);

    // The axes hold the readings, the curve and the whole model.
    extent x, y;
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        x.add(plotted_x(f, m));
        y.add(m.observed);
        if (m.shift > 0) y.add(m.observed / m.shift);  // as measured
        y.add(m.calculated);
        if (m.error > 0) {
            y.add(m.observed / (1 + m.error));
            y.add(m.observed * (1 + m.error));
        }
    }
    for (const auto& piece : f.curve)
        for (const curve_point_xy& p : piece) y.add(p.rho);
    for (const auto& piece : f.smooth_curve)
        for (const curve_point_xy& p : piece) y.add(p.rho);
    if (f.has_smooth)  // its resistivities above the depth of investigation
        for (std::size_t k = 0; k < f.smooth.top.size(); ++k)
            if (f.depth_of_investigation == 0 || f.smooth.top[k] < f.depth_of_investigation)
                y.add(std::pow(10.0, f.smooth.log_rho[k]));
    for (int i = 1; i <= f.model.nl; ++i) {
        y.add(f.model.r[static_cast<std::size_t>(i)]);
        if (i < f.model.nl) x.add(f.model.d[static_cast<std::size_t>(i)]);
    }
    // The axes follow the readings, the curve and the model with a small
    // margin (a step at the top or bottom does not run on the frame, a
    // marker at the ends is drawn whole), at least a decade each. The
    // equivalence ranges do not widen them: a range that runs to a fit's
    // bound is cut at the frame (the table gives it whole), so it does not
    // squeeze the plot.
    f.x = options.x.given ? options.x : margin_range(x.lo, x.hi, 0.06);
    f.y = options.y.given ? options.y : margin_range(y.lo, y.hi, 0.08);
    return f;
}
