// SPDX-License-Identifier: Apache-2.0
// Looking at a rendered figure: a PNG read back with cairo, and where in it
// the markers and the staircase's risers are, found from the pixels alone.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <cstdint>
#include <optional>
#include <string>

#include "figure_data.h"
#include "figure_draw.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"
#include "test_files.h"
#include "text_lines.h"

struct rgb {
    int r, g, b;
};

struct png_pixels {
    int width = 0, height = 0;
    std::vector<rgb> pixels;
    rgb at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return {255, 255, 255};
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

inline std::optional<png_pixels> read_png(const std::string& path)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    png_pixels p;
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    cairo_format_t format = cairo_image_surface_get_format(s);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
            int a = format == CAIRO_FORMAT_ARGB32 ? static_cast<int>(v >> 24) : 255;
            // Premultiplied on white: a transparent pixel is the paper.
            auto channel = [&](int shift) {
                return static_cast<int>((v >> shift) & 0xff) + (255 - a);
            };
            p.pixels.push_back({channel(16), channel(8), channel(0)});
        }
    cairo_surface_destroy(s);
    return p;
}

// How much of the staircase's blue a pixel shows, and how black it is.
inline double blueness(rgb c) { return std::max(0, c.b - c.r - 20); }
inline double blackness(rgb c)
{
    bool grey = std::abs(c.b - c.r) < 40;
    int darkest = std::max({c.r, c.g, c.b});
    return grey && darkest < 140 ? 140 - darkest : 0;
}

struct found {
    bool any = false;
    double x = 0, y = 0;
};

// The weighted centre of the pixels that weigh in a box around (cx, cy).
template <class W>
found centre_in_box(const png_pixels& p, double cx, double cy, int half, W weight)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = static_cast<int>(cy) - half; y <= static_cast<int>(cy) + half; ++y)
        for (int x = static_cast<int>(cx) - half; x <= static_cast<int>(cx) + half; ++x) {
            double w = weight(p.at(x, y));
            sum += w, sx += w * (x + 0.5), sy += w * (y + 0.5);
        }
    if (sum == 0) return {};
    return {true, sx / sum, sy / sum};
}

// The open circle of an observed reading near (cx, cy): its centre.
inline found observed_marker_near(const png_pixels& p, double cx, double cy, double scale)
{
    return centre_in_box(p, cx, cy, static_cast<int>(std::ceil(7 * scale)), blackness);
}

// The riser of the staircase crossing row y near x: its centre column.
inline found riser_near(const png_pixels& p, double x, double y)
{
    double sum = 0, sx = 0;
    int row = static_cast<int>(y);
    for (int c = static_cast<int>(x) - 12; c <= static_cast<int>(x) + 12; ++c) {
        double w = blueness(p.at(c, row));
        sum += w, sx += w * (c + 0.5);
    }
    if (sum == 0) return {};
    return {true, sx / sum, y};
}

// Where a value lands on the plot, computed here from the plot's frame and
// the axis ranges: log10 mapped linearly onto the frame.
inline double expected_column(const figure_layout& l, const figure_data& f, double x)
{
    return l.left + (std::log10(x) - std::log10(f.x.min)) /
                        (std::log10(f.x.max) - std::log10(f.x.min)) * (l.right - l.left);
}
inline double expected_row(const figure_layout& l, const figure_data& f, double rho)
{
    return l.bottom - (std::log10(rho) - std::log10(f.y.min)) /
                          (std::log10(f.y.max) - std::log10(f.y.min)) * (l.bottom - l.top);
}

// A report as rova writes it: the readings' values and the misfit computed
// from the model.
inline std::string make_report(int type_digit, const layer_model& model, sounding s,
                               int rms_method = 1)
{
    const array_kind array_type = array_of_digit(type_digit);
    settings set;
    set.array_type = array_type;
    set.rms_method = rms_method;
    set.nlayer = model.nl;
    float rms = 0;
    report_values(set, model, s, rms);
    return report_text(array_type, model, s, rms);
}

inline report_contents read_report_text(const std::string& text)
{
    text_file f = text_file_from_string("test.crd", text);
    text_line tag;
    read_line(f, tag);
    report_contents r;
    EXPECT_TRUE(report_read_alone(f, r));
    return r;
}

inline layer_model model_of(std::initializer_list<float> depths, std::initializer_list<float> rho)
{
    layer_model m;
    m.nl = static_cast<int>(rho.size());
    int i = 1;
    for (float d : depths) m.d[static_cast<std::size_t>(i++)] = d;
    i = 1;
    for (float r : rho) m.r[static_cast<std::size_t>(i++)] = r;
    return m;
}

// A Schlumberger sounding: AB/2 from 1 to 300 m in six steps a decade, MN/2
// 0.5 m up to AB/2 10 m and 5 m beyond, with an overlap at 10 m; the
// observed value of reading `outlier` is five times the model's.
inline sounding schlumberger_readings(const layer_model& model, int outlier)
{
    sounding s;
    const float ab2[] = {1, 1.5f, 2.2f, 3.2f, 4.6f, 6.8f, 10, 10, 15, 22, 32, 46, 68, 100, 150, 220, 300};
    for (float a : ab2) {
        measurement& m = s.m[static_cast<std::size_t>(++s.n)];
        m.spacing = a;
        m.inner = (a < 10 || (a == 10 && s.m[static_cast<std::size_t>(s.n - 1)].spacing != 10)) ? 0.5f : 5;
    }
    settings set;
    set.array_type = array_kind::symmetric;
    set.rms_method = 1;
    float rms = 0;
    report_values(set, model, s, rms);
    for (int i = 1; i <= s.n; ++i) {
        measurement& m = s.m[static_cast<std::size_t>(i)];
        m.observed = m.calculated * (i == outlier ? 5.0f : 1.03f);
    }
    return s;
}

// A word of a PDF with its box (points, y downwards), as pdftotext -bbox
// gives it.
struct pdf_word {
    double x0, y0, x1, y1;
    std::string text;
};

// The words of the PDF pdf, read through the page html (both paths).
inline std::vector<pdf_word> pdf_word_boxes(const std::string& pdf, const std::string& html_file)
{
    std::vector<pdf_word> words;
    if (std::system(("pdftotext -bbox '" + pdf + "' '" + html_file + "'").c_str()) != 0) return words;
    const std::string html = read_file(html_file);
    for (std::size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
        pdf_word w{};
        auto value = [&](const char* name) {
            std::size_t k = html.find(std::string(name) + "=\"", at) + std::strlen(name) + 2;
            return std::stod(html.substr(k, html.find('"', k) - k));
        };
        w.x0 = value("xMin"), w.y0 = value("yMin"), w.x1 = value("xMax"), w.y1 = value("yMax");
        std::size_t open = html.find('>', at) + 1;
        w.text = html.substr(open, html.find("</word>", open) - open);
        words.push_back(w);
        at = open;
    }
    return words;
}

// The size in points of the font a word is set in: its box spans the font's
// ascent and descent (1.163 times the size for the figure's font) across
// the line, whichever way it runs. Good for words of three characters or
// more, whose box is longer than high.
inline double word_size(const pdf_word& w) { return std::min(w.x1 - w.x0, w.y1 - w.y0) / 1.163; }

inline std::size_t characters_of(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xc0) != 0x80;
    return n;
}
