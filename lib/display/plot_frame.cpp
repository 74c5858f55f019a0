// SPDX-License-Identifier: Apache-2.0
// The plot mapping, the logarithmic axes and the axis numbers.
#include "plot_frame.h"
#include "kit.h"

#include <cmath>
#include <cstdio>

namespace {

// The console box of the two refusals: after it the display is gone.
void error_box(const char* middle) {
    end_graphics();
    std::printf("\a\a\a\n"
                "           ++++++++++++++++++++++++++\n"
                "%s\n"
                "           ++++++++++++++++++++++++++\n"
                "\a\a\a\a\a\n",
                middle);
    std::fflush(stdout);
    kit_note_axis_error();
}

// The value rounded to d decimals (halves away from zero), right-justified
// in w columns; w asterisks when it does not fit. A whole number keeps its
// point: 1000 in F5.0 is "1000.".
std::string fixed(float value, int w, int d) {
    double scale = 1;
    for (int i = 0; i < d; ++i)
        scale *= 10;
    const double scaled = static_cast<double>(value) * scale;  // exact for a float and d <= 7
    const long long q = std::llround(std::fabs(scaled));
    std::string digits = std::to_string(q);
    if (static_cast<int>(digits.size()) < d + 1)
        digits.insert(0, static_cast<std::size_t>(d + 1) - digits.size(), '0');
    const std::size_t point = digits.size() - static_cast<std::size_t>(d);
    std::string s = (value < 0 && q != 0 ? "-" : "") + digits.substr(0, point) + "." +
                    digits.substr(point);
    if (static_cast<int>(s.size()) > w)
        return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Below 0.00001, and zero or less (which no checked range allows): the
// exponent form in the width of the smallest fixed format.
std::string exponent_form(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%9.2E", static_cast<double>(value));
    return buf;
}

}  // namespace

plot_mapping make_plot_mapping(float xmin, float xmax, float ymin, float ymax) {
    plot_mapping m;
    m.xmin = xmin;
    m.xmax = xmax;
    m.ymin = ymin;
    m.ymax = ymax;
    m.xscale = (plot_right - plot_left) / std::log10(xmax / xmin);
    m.yscale = (plot_top - plot_bottom) / std::log10(ymax / ymin);
    m.inv_xscale = 1.0f / m.xscale;
    m.inv_yscale = 1.0f / m.yscale;
    return m;
}

float plot_x(const plot_mapping& m, float v) { return plot_left + std::log10(v / m.xmin) * m.xscale; }
float plot_y(const plot_mapping& m, float r) { return plot_bottom + std::log10(r / m.ymin) * m.yscale; }

float depth_at(const plot_mapping& m, float px) {
    return m.xmin * std::pow(10.0f, (px - plot_left) * m.inv_xscale);
}
float resistivity_at(const plot_mapping& m, float py) {
    return m.ymin * std::pow(10.0f, (py - plot_bottom) * m.inv_yscale);
}

std::vector<axis_tick> log_axis_ticks(float vmin, float vmax, float length) {
    std::vector<axis_tick> ticks;
    if (!(vmin > 0) || !(vmax > vmin) || !std::isfinite(vmax))
        return ticks;
    const float lmin = std::log10(vmin), lmax = std::log10(vmax);
    const int emin = static_cast<int>(std::floor(lmin)), emax = static_cast<int>(std::floor(lmax));
    const float fmin = lmin - static_cast<float>(emin), fmax = lmax - static_cast<float>(emax);
    int first = 10, last = 9;  // first mantissa above vmin, last one not above vmax
    for (int k = 1; k <= 9; ++k) {
        const float lo = std::log10(static_cast<float>(k)), hi = std::log10(static_cast<float>(k + 1));
        if (lo <= fmin && fmin < hi)
            first = k + 1;
        if (lo <= fmax && fmax < hi)
            last = k;
    }
    const float scale = length / std::log10(vmax / vmin);
    for (int e = emin; e <= emax; ++e) {
        // An axis within one decade stops at vmax too: no ticks past its end.
        const int k0 = e == emin ? first : 1, k1 = e == emax ? last : 9;
        for (int k = k0; k <= k1; ++k) {
            const float t =
                (static_cast<float>(e) + std::log10(static_cast<float>(k)) - lmin) * scale;
            ticks.push_back({e, k, t});
        }
    }
    return ticks;
}

void draw_log_axis(float x1, float x2, float y1, float y2, float vmin, float vmax, float dir) {
    const bool horizontal = y1 == y2, vertical = x1 == x2;
    if (!horizontal && !vertical) {
        error_box("           +  Error of Coordinate   +");
        return;
    }
    const float w = horizontal ? x2 - x1 : y2 - y1;
    move_to(x1, y1);
    set_line_width(2);
    line_to(x2, y2);
    set_line_width(1);
    for (const axis_tick& t : log_axis_ticks(vmin, vmax, w)) {
        if (horizontal) {
            move_to(x1 + t.offset, y1);
            line_to(x1 + t.offset, y1 - 3 * dir);
        } else {
            move_to(x1, y1 + t.offset);
            line_to(x1 + 3 * dir, y1 + t.offset);
        }
    }
}

std::string axis_label_field(float value) {
    std::string number;
    if (!std::isfinite(value)) {
        number = std::string(9, '*');
    } else if (!(value > 0)) {
        number = exponent_form(value);
    } else {
        const float l = std::log10(value);
        const int n = value >= 1 ? static_cast<int>(l) + 1 : static_cast<int>(std::floor(l));
        if (value >= 1 && n >= 10)
            return {};
        if (value >= 1) {
            number = fixed(value, n + 1, 0);  // widths 2 to 10, no decimals
        } else if (n >= -5) {
            number = fixed(value, 4 - n, 2 - n);  // three digits after the zeros
        } else {
            number = exponent_form(value);
        }
    }
    std::string field = "\\" + number + "\\";
    if (field.size() < 11)
        field.append(11 - field.size(), ' ');
    return field;
}

void draw_axis_label(float x, float y, float value, float height, float side, int kind) {
    const std::string field = axis_label_field(value);
    if (field.empty()) {
        error_box("           +  Error of Big Value    +");
        return;
    }
    if (kind != 1 && kind != 2)
        return;
    float h = 0, w = 0, line = 0;
    set_text_size(height, 1.0f, 0);
    text_extent(field, h, w, line);
    float tx = 0, ty = 0;
    if (kind == 1) {
        tx = x - w / 2;
        ty = side == 1.0f ? y - h - 3 : y + 3;
    } else {
        ty = y - h / 2;
        tx = side == -1.0f ? x - w - 3 : x + 3;
    }
    set_text_position(tx, ty);
    draw_text(field);
    end_text();
}
