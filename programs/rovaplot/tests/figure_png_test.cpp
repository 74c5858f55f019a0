// SPDX-License-Identifier: Apache-2.0
// The figure's geometry, found in the pixels of a PNG: observed markers at
// the log-mapped positions of their readings, the staircase's risers at the
// interface depths.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "figure_parts.h"
#include "picture_file.h"
#include "picture_probe.h"

namespace {

// The font caches go when the tests are done, as at the end of a run.
struct font_caches : ::testing::Environment {
    void TearDown() override { release_font_caches(); }
};
const auto* const font_caches_released = ::testing::AddGlobalTestEnvironment(new font_caches);

struct rendered {
    figure_data data;
    figure_layout layout;
    png_pixels png;
};

// The figure of data drawn as a PNG of width x height pixels, units_per_point
// of them a point.
rendered render_data(const figure_data& data, int width, int height, double units_per_point = 1)
{
    temp_folder tmp;
    rendered r;
    r.data = data;
    r.layout = layout_figure(r.data, width, height, units_per_point);
    std::string problem;
    EXPECT_TRUE(save_picture(tmp.file("f.png"), picture_format::png, width, height,
                             [&](cairo_t* cr) { draw_figure(cr, r.data, r.layout); }, problem))
        << problem;
    auto png = read_png(tmp.file("f.png"));
    EXPECT_TRUE(png.has_value());
    if (png) r.png = *png;
    return r;
}

figure_data data_of(const std::string& report_text, const std::string& title = "",
                    const model_ranges* ranges = nullptr)
{
    plot_options o;
    o.report = "test.crd";
    o.has_title = !title.empty();
    o.title = title;
    return make_figure_data(read_report_text(report_text), o, ranges);
}

rendered render(const std::string& report_text, int width = 800, int height = 600,
                const std::string& title = "")
{
    return render_data(data_of(report_text, title), width, height);
}

// The row halfway (on the log scale) between the resistivities either side
// of interface i.
double riser_row(const rendered& r, int i)
{
    const layer_model& m = r.data.model;
    double mid = std::sqrt(static_cast<double>(m.r[static_cast<std::size_t>(i)]) *
                           m.r[static_cast<std::size_t>(i + 1)]);
    return expected_row(r.layout, r.data, mid);
}

void expect_risers_at_depths(const rendered& r)
{
    const layer_model& m = r.data.model;
    for (int i = 1; i < m.nl; ++i) {
        double want = expected_column(r.layout, r.data, m.d[static_cast<std::size_t>(i)]);
        found riser = riser_near(r.png, want, riser_row(r, i));
        ASSERT_TRUE(riser.any) << "interface " << i;
        EXPECT_NEAR(riser.x, want, 1.0) << "interface " << i << " at " << m.d[static_cast<std::size_t>(i)];
    }
}

}  // namespace

TEST(figure_png, observed_marker_and_risers_where_their_values_map)
{
    const layer_model model = model_of({3, 25}, {150, 15, 800});
    const int outlier = 9;  // AB/2 15 m, far above the curve
    sounding s = schlumberger_readings(model, outlier);
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1200, 700}, std::pair{500, 500}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        rendered r = render(make_report(3, model, s), w, h);
        ASSERT_EQ(r.png.width, w);
        ASSERT_EQ(r.png.height, h);
        // The frame is where the layout says.
        int frame_row = static_cast<int>((r.layout.top + r.layout.bottom) / 2), frame_column = static_cast<int>(r.layout.left);
        // (A thin line between two pixel columns is grey in both.)
        int ink = 0;
        for (int c = frame_column - 1; c <= frame_column + 1; ++c) ink += 255 - r.png.at(c, frame_row).r;
        EXPECT_GT(ink, 80);

        const measurement& m = r.data.snd.m[outlier];
        double x = expected_column(r.layout, r.data, m.spacing);
        double y = expected_row(r.layout, r.data, m.observed);
        found marker = observed_marker_near(r.png, x, y, r.layout.scale);
        ASSERT_TRUE(marker.any);
        EXPECT_NEAR(marker.x, x, 1.0);
        EXPECT_NEAR(marker.y, y, 1.0);
        expect_risers_at_depths(r);
    }
}

// Moving an interface and the outlying reading moves the riser and the marker.
TEST(figure_png, a_model_change_moves_the_risers)
{
    const layer_model before = model_of({3, 25}, {150, 15, 800});
    const layer_model after = model_of({3, 60}, {150, 15, 800});
    rendered a = render(make_report(3, before, schlumberger_readings(before, 9)));
    rendered b = render(make_report(3, after, schlumberger_readings(after, 12)));
    expect_risers_at_depths(a);
    expect_risers_at_depths(b);
    double old_x = expected_column(b.layout, b.data, 25);
    found gone = riser_near(b.png, old_x, riser_row(b, 2));
    EXPECT_TRUE(!gone.any || std::fabs(gone.x - old_x) > 5) << "a riser is left at 25 m";

    const measurement& m = b.data.snd.m[12];
    double x = expected_column(b.layout, b.data, m.spacing), y = expected_row(b.layout, b.data, m.observed);
    found marker = observed_marker_near(b.png, x, y, b.layout.scale);
    ASSERT_TRUE(marker.any);
    EXPECT_NEAR(marker.x, x, 1.0);
    EXPECT_NEAR(marker.y, y, 1.0);
}

// Ten layers: nine risers, each at its depth (between two readings, so that
// no marker covers it).
TEST(figure_png, ten_layers)
{
    const layer_model model = model_of({1.25f, 1.8f, 2.7f, 3.9f, 5.6f, 8.2f, 12.5f, 18, 27},
                                       {300, 30, 300, 30, 300, 30, 300, 30, 300, 30});
    rendered r = render(make_report(3, model, schlumberger_readings(model, 0)), 1000, 700);
    expect_risers_at_depths(r);
}

// Equal decades on both axes; the panel beside a tall plot and under a wide
// one; nothing drawn into the picture's margins, so nothing is cut off.
TEST(figure_png, layout_beside_or_below_and_nothing_cut_off)
{
    const layer_model model = model_of({3, 25}, {150, 15, 800});
    std::string wide = make_report(3, model, schlumberger_readings(model, 9));  // 3 by 2 decades
    const layer_model ten = model_of({1.25f, 1.8f, 2.7f, 3.9f, 5.6f, 8.2f, 12.5f, 18, 27},
                                     {300, 30, 3000, 30, 300, 3, 300, 30, 300, 30});
    std::string tall = make_report(3, ten, schlumberger_readings(ten, 0));  // 3 by 3 decades
    const std::string long_title(300, 'W');
    struct row {
        const char* name;
        const std::string& report;
        int width, height;
        bool below;
        std::string title;
    } rows[] = {
        {"wide plot", wide, 800, 600, true, ""},
        {"tall plot", tall, 800, 600, false, ""},
        {"wide plot in a wide picture", wide, 1200, 500, false, ""},
        {"tall plot, small picture, a long title", tall, 400, 300, false, long_title},
        {"wide plot, a long title", wide, 800, 600, true, "Line 7 \u00e9t\u00e9 " + long_title},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        rendered p = render(r.report, r.width, r.height, r.title);
        const figure_layout& l = p.layout;
        EXPECT_EQ(l.panel_below, r.below);
        EXPECT_NEAR((l.right - l.left) / (l.log_x1 - l.log_x0), (l.bottom - l.top) / (l.log_y1 - l.log_y0), 1e-9);
        int margin = static_cast<int>(std::floor(3 * l.scale));
        for (int x = 0; x < p.png.width; ++x)
            for (int y = 0; y < p.png.height; ++y) {
                bool edge = x < margin || y < margin || x >= p.png.width - margin || y >= p.png.height - margin;
                if (!edge) continue;
                rgb c = p.png.at(x, y);
                ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255) << "drawn at the edge: " << x << "," << y;
            }
    }
}

namespace {

// The ink of the black marks (not the grid's or the bands' greys) in the
// rows y0..y1 and columns x0..x1.
double ink_in(const png_pixels& p, double x0, double x1, double y0, double y1)
{
    double sum = 0;
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
        for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) sum += blackness(p.at(x, y));
    return sum;
}

// The hatch below the depth of investigation: its mid grey, darker than the
// grid and the ranges' bands, lighter than the black marks' cores.
bool hatch_grey(rgb c) { return std::abs(c.r - c.g) < 4 && std::abs(c.g - c.b) < 4 && c.r >= 120 && c.r <= 185; }

const layer_model marks_model = model_of({3, 25}, {150, 15, 800});

// Readings 5 and 12 far above the curve (5 masked, 12 with an error of
// 50 %), so that nothing else is drawn near them.
sounding marked_readings(bool masked, bool with_error)
{
    sounding s = schlumberger_readings(marks_model, 0);
    s.m[5].observed *= 4;
    s.m[12].observed *= 4;
    s.m[5].masked = masked;
    s.m[12].error = with_error ? 0.5f : 0;
    return s;
}

}  // namespace

// A masked reading is a cross (ink at its centre, none where the circle's
// ring would be), an unmasked one an open circle (a white centre, a ring);
// an error bar runs from observed / (1 + e) to observed * (1 + e) with a cap,
// and only where the reading carries an error.
TEST(figure_png, masked_readings_and_error_bars)
{
    const double ppt = 2;  // 144 dpi
    rendered r = render_data(data_of(make_report(3, marks_model, marked_readings(true, true))), 900, 700, ppt);
    rendered plain = render_data(data_of(make_report(3, marks_model, marked_readings(false, false))), 900, 700, ppt);
    ASSERT_EQ(r.data.masked, 1);
    ASSERT_EQ(r.data.with_error, 1);
    auto centre = [](const rendered& p, int i) {
        const measurement& m = p.data.snd.m[static_cast<std::size_t>(i)];
        return std::pair{expected_column(p.layout, p.data, m.spacing), expected_row(p.layout, p.data, m.observed)};
    };
    const double ring = 2.3 * ppt;
    struct row {
        const rendered* picture;
        int reading;
        bool cross;
    } rows[] = {{&r, 5, true}, {&plain, 5, false}, {&r, 12, false}};
    for (const row& w : rows) {
        SCOPED_TRACE("reading " + std::to_string(w.reading) + (w.cross ? ", masked" : ""));
        auto [x, y] = centre(*w.picture, w.reading);
        double middle = ink_in(w.picture->png, x - 1, x, y - 1, y);
        double on_ring = ink_in(w.picture->png, x + ring - 1, x + ring, y - 1, y) +
                         ink_in(w.picture->png, x - ring - 1, x - ring, y - 1, y);
        if (w.cross) {
            EXPECT_GT(middle, 150);
            EXPECT_LT(on_ring, 40);
        } else {
            EXPECT_EQ(middle, 0);
            EXPECT_GT(on_ring, 150);
        }
    }
    // The bar of reading 12: ink on its line half way to its end, a cap at
    // its end, nothing beyond; none on the plain figure.
    const measurement& m = r.data.snd.m[12];
    auto [x, y] = centre(r, 12);
    double half_way = expected_row(r.layout, r.data, m.observed * 1.25), end = expected_row(r.layout, r.data, m.observed * 1.5);
    double low_end = expected_row(r.layout, r.data, m.observed / 1.5);
    // (Thin lines between two pixels are grey in both: the boxes take both.)
    EXPECT_GT(ink_in(r.png, x - 2, x + 1, half_way - 1, half_way), 40);
    EXPECT_GT(ink_in(r.png, x - 3, x + 2, end - 2, end + 1), 150) << "the cap";
    EXPECT_GT(ink_in(r.png, x - 3, x + 2, low_end - 2, low_end + 1), 150) << "the lower cap";
    EXPECT_EQ(ink_in(r.png, x - 4, x + 4, end - 12, end - 4), 0) << "nothing beyond the cap";
    auto [px, py] = centre(plain, 12);
    double plain_half_way = expected_row(plain.layout, plain.data, m.observed * 1.25);
    EXPECT_EQ(ink_in(plain.png, px - 1, px, plain_half_way - 1, plain_half_way), 0) << "no bar without an error";
    (void)py;
}

// A value at a bound of the fit: a triangle over (upper bound) or under
// (lower bound) the middle of its step, beside its riser for a depth; in the
// table the same triangle after the value. Nothing there without the mark.
TEST(figure_png, values_at_a_bound)
{
    const double ppt = 2;
    figure_data f = data_of(make_report(3, marks_model, schlumberger_readings(marks_model, 0)));
    rendered plain = render_data(f, 900, 700, ppt);
    f.r_bound[2] = at_bound::high;
    f.r_bound[3] = at_bound::low;
    f.d_bound[1] = at_bound::low;
    f.has_ranges = true;  // and a range that runs to a bound, in the table
    f.ranges.nl = 3;
    f.ranges.r[3] = {800, 500, 2000, false, false, true, false};
    rendered r = render_data(f, 900, 700, ppt);
    const figure_layout& l = r.layout;
    const double side = 3.6 * ppt, gap = 1.2 * ppt;
    // Step 2 runs from 3 m to 25 m at 15 ohm-m; step 3 from 25 m to the
    // plot's right edge at 800 ohm-m.
    double x2 = (map_x(l, 3) + map_x(l, 25)) / 2, y2 = map_y(l, 15);
    double x3 = (map_x(l, 25) + l.right) / 2, y3 = map_y(l, 800);
    double xd = map_x(l, 3), yd = (map_y(l, 150) + map_y(l, 15)) / 2;
    struct row {
        const char* name;
        double x0, x1, y0, y1;  // the triangle's box
    } rows[] = {
        {"resistivity 2 at its upper bound", x2 - side / 3, x2 + side / 3, y2 - gap - side * 0.7, y2 - gap - side * 0.3},
        {"resistivity 3 at its lower bound", x3 - side / 3, x3 + side / 3, y3 + gap + side * 0.3, y3 + gap + side * 0.7},
        {"depth 1 at its lower bound", xd - gap - side * 0.7, xd - gap - side * 0.3, yd - side / 3, yd + side / 3},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(w.name);
        EXPECT_GT(ink_in(r.png, w.x0, w.x1, w.y0, w.y1), 1000);
        EXPECT_LT(ink_in(plain.png, w.x0, w.x1, w.y0, w.y1), 100);
    }

    // The table, read back from a PDF of the same figure.
    temp_folder tmp;
    figure_layout pl = layout_figure(f, 1000, 800);  // room for the whole table
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("f.pdf"), picture_format::pdf, 1000, 800,
                             [&](cairo_t* cr) { draw_figure(cr, f, pl); }, problem)) << problem;
    ASSERT_EQ(std::system(("pdftotext -raw '" + tmp.file("f.pdf") + "' '" + tmp.file("f.txt") + "'").c_str()), 0);
    std::string text = read_file(tmp.file("f.txt"));
    for (const char* want : {"1 3.00 \u25c0 3.00 150", "2 25.0 22.0 15.0 \u25b2", "3 \u221e 800 \u25bc", "at a bound of the fit",
                             "500\u2013\u22652000", "range to a bound of the fit"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
}

// Beyond the depth of investigation (Schlumberger: 0.19 AB of the longest
// spread, 0.38 x 300 m) the plot is hatched, not before it.
TEST(figure_png, depth_of_investigation_band)
{
    const double ppt = 2;
    figure_data f = data_of(make_report(3, marks_model, schlumberger_readings(marks_model, 0)));
    EXPECT_NEAR(f.depth_of_investigation, 114, 0.01);
    rendered r = render_data(f, 900, 700, ppt);
    f.depth_of_investigation = 0;
    rendered none = render_data(f, 900, 700, ppt);
    const figure_layout& l = r.layout;
    double doi = map_x(l, 114);
    // Rows just inside the top of the frame, below its ticks, above every
    // line of the plot.
    double y0 = l.top + 4.2 * ppt, y1 = l.top + 5 * ppt;
    auto share = [&](const png_pixels& p, double x0, double x1) {
        int grey = 0, all = 0;
        for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) grey += hatch_grey(p.at(x, y)), ++all;
        return static_cast<double>(grey) / all;
    };
    EXPECT_GT(share(r.png, doi + 3, l.right - 3), 0.1);
    EXPECT_LT(share(r.png, l.left + 3, doi - 3), 0.01);
    EXPECT_EQ(share(none.png, doi + 3, l.right - 3), 0);
}

// The plot's share of the picture, the text's size and its place, for the
// demo's fitted figure (ranges that run to the fit's bounds: 1 ohm-m under a
// half-space of 10.9 ohm-m), a figure whose ranges reach over four decades
// and one of ten layers, at 8 x 6 cm, 16 x 12 cm and A4: the plot's frame
// takes at least 35 % of the picture with equal decades, every word of the
// PDF is set at 6 pt or more, no word's box overlaps another's or lies on
// the plot but in the legend, and the legend covers no reading.
TEST(figure_png, plot_share_text_size_and_no_overlap)
{
    const layer_model demo = model_of({1.878f, 9.168f, 15.463f, 65.133f}, {121.017f, 27.657f, 1000, 66.779f, 10.895f});
    auto ranges_of = [](const layer_model& m, std::vector<float> r_low, std::vector<float> r_high,
                        std::vector<float> d_low, std::vector<float> d_high) {
        model_ranges ranges;
        ranges.nl = m.nl;
        for (int i = 1; i <= m.nl; ++i) {
            const std::size_t k = static_cast<std::size_t>(i - 1);
            ranges.r[static_cast<std::size_t>(i)] = {m.r[static_cast<std::size_t>(i)], r_low[k], r_high[k], false};
            if (i < m.nl) ranges.d[static_cast<std::size_t>(i)] = {m.d[static_cast<std::size_t>(i)], d_low[k], d_high[k], false};
        }
        return ranges;
    };
    const model_ranges demo_ranges = ranges_of(demo, {116.85f, 19.10f, 202.49f, 12.43f, 1.0f}, {125.33f, 31.28f, 1000, 374.01f, 12.72f},
                                               {1.73f, 6.23f, 7.80f, 32.84f}, {2.11f, 10.44f, 56.94f, 938.92f});
    const layer_model wide = model_of({2, 12, 60}, {300, 3, 3000, 20});
    const model_ranges wide_ranges = ranges_of(wide, {150, 1, 300, 5}, {600, 30, 30000, 60}, {1.2f, 5, 20}, {3, 25, 200});
    const layer_model ten = model_of({1.25f, 1.8f, 2.7f, 3.9f, 5.6f, 8.2f, 12.5f, 18, 27},
                                     {300, 30, 3000, 30, 300, 3, 300, 30, 300, 30});
    struct figure_case {
        const char* name;
        figure_data f;
    } figures[] = {
        {"the demo's fitted figure", data_of(make_report(3, demo, schlumberger_readings(demo, 0)),
                                             "Schlumberger example, fitted", &demo_ranges)},
        {"ranges over four decades", data_of(make_report(3, wide, schlumberger_readings(wide, 0)),
                                             "VES 3, line 2", &wide_ranges)},
        {"ten layers", data_of(make_report(3, ten, schlumberger_readings(ten, 0)), "VES 10, ten layers")},
    };
    ASSERT_GE(std::log10(wide_ranges.r[3].high / wide_ranges.r[2].low), 4);
    const double cm = 72 / 2.54;
    const std::pair<double, double> sizes[] = {{8 * cm, 6 * cm}, {16 * cm, 12 * cm}, {29.7 * cm, 21 * cm}};
    temp_folder tmp;
    for (const figure_case& c : figures)
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(w) + " x " + std::to_string(h) + " pt");
            const figure_layout l = layout_figure(c.f, w, h, 1, body_size_for(w, h, 9));
            EXPECT_NEAR((l.right - l.left) / (l.log_x1 - l.log_x0), (l.bottom - l.top) / (l.log_y1 - l.log_y0), 1e-9);
            const double share = (l.right - l.left) * (l.bottom - l.top) / (w * h);
            EXPECT_GE(share, 0.35);
            if (h > 400) {
                EXPECT_TRUE(l.caption_shown && l.legend_shown && l.table_shown);  // A4 has room for all
            }
            std::string problem;
            ASSERT_TRUE(save_picture(tmp.file("f.pdf"), picture_format::pdf, static_cast<int>(w), static_cast<int>(h),
                                     [&](cairo_t* cr) { draw_figure(cr, c.f, l); }, problem)) << problem;
            const std::vector<pdf_word> words = pdf_word_boxes(tmp.file("f.pdf"), tmp.file("f.html"));
            ASSERT_GT(words.size(), 10u);
            const double slack = 0.3;  // points: boxes that only touch
            for (std::size_t i = 0; i < words.size(); ++i) {
                const pdf_word& a = words[i];
                if (characters_of(a.text) >= 3) {
                    EXPECT_GE(word_size(a), 6 - 0.05) << a.text;
                }
                const bool on_plot = a.x1 > l.left + slack && a.x0 < l.right - slack && a.y1 > l.top + slack &&
                                     a.y0 < l.bottom - slack;
                const bool in_legend = l.legend_inside && a.x0 >= l.legend_left && a.x1 <= l.legend_right &&
                                       a.y0 >= l.legend_top && a.y1 <= l.legend_bottom;
                EXPECT_TRUE(!on_plot || in_legend) << a.text << " on the plot";
                for (std::size_t k = i + 1; k < words.size(); ++k) {
                    const pdf_word& b = words[k];
                    const bool overlap = a.x0 < b.x1 - slack && b.x0 < a.x1 - slack && a.y0 < b.y1 - slack && b.y0 < a.y1 - slack;
                    EXPECT_FALSE(overlap) << a.text << " and " << b.text;
                }
            }
            for (int i = 1; l.legend_inside && i <= c.f.snd.n; ++i) {
                const measurement& m = c.f.snd.m[static_cast<std::size_t>(i)];
                const double x = map_x(l, plotted_x(c.f, m)), y = map_y(l, m.observed);
                EXPECT_FALSE(x > l.legend_left && x < l.legend_right && y > l.legend_top && y < l.legend_bottom)
                    << "reading " << i << " under the legend";
            }
        }
}

// A report of a fit of shifted segments: the reference segment (no factor)
// in circles, the segment of MN/2 5 m (factor 1.5) in squares where the
// report has it, and faint (grey, not black) where it was measured; the
// factors in the legend and the caption, as the PDF's text.
TEST(figure_png, shifted_segments_drawn_with_their_factors)
{
    const layer_model model = model_of({3, 25}, {150, 15, 800});
    sounding s = schlumberger_readings(model, 0);
    for (int i = 1; i <= s.n; ++i) {
        measurement& m = s.m[static_cast<std::size_t>(i)];
        if (m.inner == 5) m.shift = 1.5f, m.observed *= 1.5f;
    }
    const double ppt = 3;
    rendered r = render_data(data_of(make_report(3, model, s), "VES 9"), 1400, 1050, ppt);
    ASSERT_EQ(r.data.segments.size(), 2u);
    EXPECT_TRUE(r.data.segments[0].reference);
    const double radius = 2.3 * ppt;
    for (int i : {2, 9, 13}) {  // AB/2 1.5 (MN/2 0.5 m), 15 and 68 m (MN/2 5 m)
        SCOPED_TRACE("reading " + std::to_string(i));
        const measurement& m = r.data.snd.m[static_cast<std::size_t>(i)];
        const double x = expected_column(r.layout, r.data, m.spacing), y = expected_row(r.layout, r.data, m.observed);
        // A square's corners are black, a circle's are not (the staircase
        // may pass there, in its blue).
        int dark_corners = 0;
        for (double dx : {-0.89, 0.89})
            for (double dy : {-0.89, 0.89}) {
                rgb c = r.png.at(static_cast<int>(x + dx * radius), static_cast<int>(y + dy * radius));
                dark_corners += c.r < 100 && c.b < 100;
            }
        EXPECT_EQ(dark_corners, m.inner == 5 ? 4 : 0);
        // As measured: a grey outline a factor 1.5 lower, no black there.
        const double ym = expected_row(r.layout, r.data, m.observed / 1.5f);
        int grey = 0, black_ink = 0;
        for (int dx = -static_cast<int>(radius) - 2; dx <= radius + 2; ++dx)
            for (int dy = -static_cast<int>(radius) - 2; dy <= radius + 2; ++dy) {
                rgb c = r.png.at(static_cast<int>(x) + dx, static_cast<int>(ym) + dy);
                grey += c.r > 130 && c.r < 200 && c.r == c.g && c.g == c.b;
                black_ink += c.r < 60;
            }
        if (m.inner == 5) {
            EXPECT_GT(grey, 10);
        } else {
            EXPECT_EQ(grey + black_ink, 0);
        }
    }
    temp_folder tmp;
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("f.pdf"), picture_format::pdf, 700, 520,
                             [&](cairo_t* cr) { draw_figure(cr, r.data, layout_figure(r.data, 700, 520)); }, problem));
    ASSERT_EQ(std::system(("pdftotext -raw '" + tmp.file("f.pdf") + "' '" + tmp.file("f.txt") + "'").c_str()), 0);
    std::string text;
    for (char c : read_file(tmp.file("f.txt"))) text += c == '\n' ? ' ' : c;
    for (const char* want : {"MN/2 0.5 m \u00d71 (ref.)", "MN/2 5 m \u00d71.5", "as measured",
                             "MN/2 0.5 m \u00d71 (reference), 5 m \u00d71.5."})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
}

// A legend in two columns inside the plot: the first half of the entries
// in the left column, the rest in the right one, all inside its box.
TEST(figure_png, legend_in_two_columns)
{
    figure_data f = data_of(make_report(3, marks_model, schlumberger_readings(marks_model, 0)));
    figure_layout l = layout_figure(f, 900, 700);
    l.caption_shown = l.table_shown = false;
    l.legend_shown = l.legend_inside = true;
    l.legend_columns = 2;
    l.legend_left = l.left + 10, l.legend_right = l.left + 400;
    l.legend_top = l.top + 10, l.legend_bottom = l.top + 80;
    temp_folder tmp;
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("f.pdf"), picture_format::pdf, 900, 700,
                             [&](cairo_t* cr) { draw_figure(cr, f, l); }, problem)) << problem;
    double observed_x = -1, layer_x = -1;
    for (const pdf_word& w : pdf_word_boxes(tmp.file("f.pdf"), tmp.file("f.html"))) {
        if (w.text == "observed") observed_x = w.x0;   // the first entry
        if (w.text == "layer") layer_x = w.x0;         // "layer model", the fourth of five
        if (w.text == "observed" || w.text == "calculated" || w.text == "model" || w.text == "layer") {
            EXPECT_GE(w.x0, l.legend_left) << w.text;
            EXPECT_LE(w.x1, l.legend_right) << w.text;
            EXPECT_GE(w.y0, l.legend_top) << w.text;
            EXPECT_LE(w.y1, l.legend_bottom) << w.text;
        }
    }
    ASSERT_GE(observed_x, 0);
    ASSERT_GE(layer_x, 0);
    EXPECT_GT(layer_x, observed_x + 100) << "the second column";
}

// A title too long for the picture is cut to the longest start, in whole
// characters, that fits with an ellipsis; one that fits is kept whole.
TEST(figure_png, long_titles_cut_to_the_longest_start_that_fits)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    figure_layout l;
    l.scale = 1;
    l.em = 10;
    const figure_parts::text_style t{1.4, true};
    std::string long_title;
    for (int i = 0; i < 20000; ++i) long_title += i % 7 ? "a" : "\u00e9";
    for (const std::string& text : {std::string("VES 12"), long_title}) {
        const double room = 300;
        const std::string cut = figure_parts::fitted_title(cr, l, text, t, room);
        if (figure_parts::text_width(cr, l, text, t) <= room) {
            EXPECT_EQ(cut, text);
            continue;
        }
        ASSERT_GE(cut.size(), 3u);
        EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
        const std::string start = cut.substr(0, cut.size() - 3);
        EXPECT_EQ(text.compare(0, start.size(), start), 0);
        EXPECT_LE(figure_parts::text_width(cr, l, cut, t), room);
        // One character more does not fit.
        std::size_t next = start.size() + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80) ++next;
        EXPECT_GT(figure_parts::text_width(cr, l, text.substr(0, next) + "\u2026", t), room);
    }

    // A title of words is cut after a whole word (a comma before the cut
    // left out), and the next word would not fit; every format draws the
    // cut the layout made.
    const std::string words = "VES 7, Schlumberger, line B, 1996-06-03, the October survey";
    for (double room : {120.0, 200.0, 260.0}) {
        SCOPED_TRACE(room);
        const std::string cut = figure_parts::fitted_title(cr, l, words, t, room);
        ASSERT_GE(cut.size(), 3u);
        ASSERT_EQ(cut.substr(cut.size() - 3), "\u2026");
        const std::string start = cut.substr(0, cut.size() - 3);
        EXPECT_EQ(words.compare(0, start.size(), start), 0);
        const char after = words[start.size()];
        EXPECT_TRUE(after == ' ' || after == ',') << "not at a word: " << cut;
        EXPECT_NE(start.back(), ',');
        EXPECT_LE(figure_parts::text_width(cr, l, cut, t), room);
        const std::size_t next = words.find(' ', start.size() + 2);
        EXPECT_GT(figure_parts::text_width(cr, l, words.substr(0, next) + "\u2026", t), room);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// With a smooth model the veil begins where its index passes the cut-off
// (here 30 m), not at the fixed fraction of the spread (114 m); its line is
// drawn in its own colour, and the caption says which model the misfit is of.
TEST(figure_png, smooth_model_and_the_veil_of_its_index)
{
    const double ppt = 2;
    smooth_table t;
    for (int k = 0; k < 20; ++k) {
        t.top.push_back(k == 0 ? 0 : 0.5 * std::pow(10.0, (k - 1) / 6.0));
        t.log_rho.push_back(std::log10(k < 8 ? 150.0 : k < 12 ? 15.0 : 800.0));
    }
    t.investigation_depth = 30;
    t.index_passes = true;
    t.index.assign(t.top.size(), 0.0);  // the figure takes the depth above
    plot_options o;
    o.report = "test.crd";
    const report_contents report = read_report_text(make_report(3, marks_model, schlumberger_readings(marks_model, 0)));
    const figure_data f = make_figure_data(report, o, nullptr, nullptr, &t);
    EXPECT_TRUE(f.investigation_from_index);
    EXPECT_DOUBLE_EQ(f.depth_of_investigation, 30);
    ASSERT_FALSE(f.smooth_curve.empty());
    EXPECT_NE(f.caption.back().find("The misfit is the layer model's"), std::string::npos);
    const rendered r = render_data(f, 900, 700, ppt);
    const figure_layout& l = r.layout;
    const double y0 = l.top + 4.2 * ppt, y1 = l.top + 5 * ppt;
    // (Where the legend stands inside the plot, it covers the hatch.)
    auto share = [&](double x0, double x1) {
        int grey = 0, all = 0;
        for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
                if (l.legend_inside && x >= l.legend_left - 1 && x <= l.legend_right + 1 && y >= l.legend_top - 1 &&
                    y <= l.legend_bottom + 1)
                    continue;
                grey += hatch_grey(r.png.at(x, y)), ++all;
            }
        return all ? static_cast<double>(grey) / all : 1.0;
    };
    EXPECT_GT(share(map_x(l, 30) + 3, map_x(l, 114) - 3), 0.05);  // the top step crosses these rows too
    EXPECT_LT(share(l.left + 3, map_x(l, 30) - 3), 0.01);
    // Orange ink on the smooth model's 15 ohm-m step, between its interfaces.
    int orange = 0;
    const int row = static_cast<int>(map_y(l, 15));
    for (int x = static_cast<int>(map_x(l, t.top[8])) + 2; x < static_cast<int>(map_x(l, t.top[12])) - 2; ++x)
        for (int y = row - 2; y <= row + 2; ++y) {
            const rgb c = r.png.at(x, y);
            orange += c.r > 150 && c.g < 140 && c.b < 90;
        }
    EXPECT_GT(orange, 5);
}
