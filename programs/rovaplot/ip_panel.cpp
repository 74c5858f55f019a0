// SPDX-License-Identifier: Apache-2.0
#include "ip_panel.h"

#include <algorithm>
#include <cmath>

#include "apparent_chargeability.h"
#include "figure_parts.h"

using namespace figure_parts;

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A round step of the linear axis for about five labels.
double nice_step(double span)
{
    const double raw = span / 5.0;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double k : {1.0, 2.0, 5.0, 10.0})
        if (k * p >= raw) return k * p;
    return 10.0 * p;
}

std::string number_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

}  // namespace

bool report_has_ip(const report_contents& report) { return has_chargeability(report.snd); }

ip_panel_data make_ip_panel_data(const report_contents& report)
{
    ip_panel_data d;
    d.array_type = report.array_type;
    d.snd = report.snd;
    d.model = report.model;
    for (int i = 1; i <= d.snd.n; ++i)
        if (d.snd.m[at(i)].has_ma) {
            d.unit = d.snd.m[at(i)].ma_unit;
            break;
        }
    d.calculated = d.model.has_m && d.model.m_unit == d.unit;
    double lo = 0, hi = 0;
    for (int i = 1; i <= d.snd.n; ++i) {
        const measurement& x = d.snd.m[at(i)];
        if (!x.has_ma) continue;
        lo = std::min(lo, static_cast<double>(x.ma - x.ma_error));
        hi = std::max(hi, static_cast<double>(x.ma + x.ma_error));
    }
    if (d.calculated) {
        chargeability_pass(d.model, d.array_type, d.snd);
        d.misfit = chargeability_misfit(d.snd);
        const forward_model fm = make_forward_model(d.model);
        const layer_chargeabilities m = chargeability_fractions(d.model);
        const double full = chargeability_full_scale(d.unit);
        d.curve = model_curve(
            [&](const measurement& x) { return full * apparent_chargeability(fm, m, d.array_type, x); },
            d.array_type, d.snd);
        for (const auto& piece : d.curve)
            for (const curve_point_xy& p : piece) {
                lo = std::min(lo, p.rho);
                hi = std::max(hi, p.rho);
            }
        for (int i = 1; i <= d.model.nl; ++i) hi = std::max(hi, static_cast<double>(d.model.m[at(i)]));
    }
    if (hi <= lo) hi = lo + 1;
    d.step = nice_step(hi - lo);
    d.low = std::floor(lo / d.step) * d.step;
    d.high = std::ceil(hi * 1.05 / d.step) * d.step;
    return d;
}

std::string ip_panel_caption(const ip_panel_data& d)
{
    const std::string head = std::string("Chargeability in ") + ip_unit_name(d.unit);
    return d.calculated ? head + ": " + ip_misfit_words(d.misfit) : head + " (observed; the model has none)";
}

void draw_ip_panel(cairo_t* cr, const figure_layout& l, const ip_panel_data& d, double top, double bottom)
{
    const double s = l.scale, em = l.em;
    set(cr, white);  // the paper of the band
    cairo_rectangle(cr, 0, top, l.width, bottom - top);
    cairo_fill(cr);
    set(cr, black);
    const double plot_top = top + 1.6 * em, plot_bottom = bottom - 1.2 * em;
    if (plot_bottom <= plot_top) return;
    auto y_of = [&](double v) {
        return plot_bottom - (v - d.low) / (d.high - d.low) * (plot_bottom - plot_top);
    };
    auto inside_x = [&](double x) { return x > 0 && std::log10(x) >= l.log_x0 - 1e-9 && std::log10(x) <= l.log_x1 + 1e-9; };

    // Caption line above the plot, the frame, the grid of the distance axis
    // and the labels of the chargeability axis.
    put_text(cr, l, ip_panel_caption(d), l.left, top + 1.1 * em, text_style{}, align::left);
    cairo_save(cr);
    cairo_rectangle(cr, l.left, plot_top, l.right - l.left, plot_bottom - plot_top);
    cairo_clip(cr);
    set(cr, grid_major);
    cairo_set_line_width(cr, 0.4 * s);
    for (int e = static_cast<int>(std::floor(l.log_x0)); e <= static_cast<int>(std::ceil(l.log_x1)); ++e) {
        const double x = map_x(l, std::pow(10.0, e));
        cairo_move_to(cr, x, plot_top);
        cairo_line_to(cr, x, plot_bottom);
    }
    const double step = d.step;
    for (double v = d.low; v <= d.high + 1e-9 * step; v += step) {
        cairo_move_to(cr, l.left, y_of(v));
        cairo_line_to(cr, l.right, y_of(v));
    }
    cairo_stroke(cr);
    if (d.low < 0) {  // the zero line
        set(cr, black);
        cairo_set_line_width(cr, 0.4 * s);
        cairo_move_to(cr, l.left, y_of(0));
        cairo_line_to(cr, l.right, y_of(0));
        cairo_stroke(cr);
    }

    if (d.calculated) {
        // The staircase of the layers' chargeabilities against depth.
        set(cr, model);
        cairo_set_line_width(cr, model_width * s);
        double x = l.left;
        for (int i = 1; i <= d.model.nl; ++i) {
            const double y = y_of(d.model.m[at(i)]);
            const double next = i < d.model.nl ? map_x(l, d.model.d[at(i)]) : l.right;
            if (i == 1) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
            cairo_line_to(cr, std::min(next, l.right), y);
            x = std::min(next, l.right);
        }
        cairo_stroke(cr);
        // The model's curve.
        set(cr, black);
        cairo_set_line_width(cr, curve_width * s);
        for (const auto& piece : d.curve) {
            bool first = true;
            for (const curve_point_xy& p : piece) {
                if (!inside_x(p.plot_x)) continue;
                if (first) cairo_move_to(cr, map_x(l, p.plot_x), y_of(p.rho));
                else cairo_line_to(cr, map_x(l, p.plot_x), y_of(p.rho));
                first = false;
            }
            cairo_stroke(cr);
        }
    }
    // The readings: open circles with their errors; masked ones a cross.
    for (int i = 1; i <= d.snd.n; ++i) {
        const measurement& x = d.snd.m[at(i)];
        const double px = plotting_distance(d.array_type, x);
        if (!x.has_ma || !inside_x(px)) continue;
        const double cx = map_x(l, px), cy = y_of(x.ma);
        if (x.ma_error > 0) error_bar(cr, l, cx, y_of(x.ma - x.ma_error), y_of(x.ma + x.ma_error));
        if (x.masked) masked_marker(cr, l, cx, cy);
        else observed_marker(cr, l, cx, cy);
    }
    cairo_restore(cr);

    set(cr, black);
    cairo_set_line_width(cr, frame_width * s);
    cairo_rectangle(cr, l.left, plot_top, l.right - l.left, plot_bottom - plot_top);
    cairo_stroke(cr);
    for (double v = d.low; v <= d.high + 1e-9 * step; v += step)
        put_text(cr, l, number_text(v), l.left - 0.4 * em, y_of(v) + 0.35 * em, text_style{}, align::right);
    put_text(cr, l, std::string("ma (") + ip_unit_name(d.unit) + ")", l.left - 3.2 * em,
             0.5 * (plot_top + plot_bottom), text_style{}, align::centre, M_PI / 2);
}
