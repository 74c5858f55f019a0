// The figure's geometry, found in the pixels of a PNG: observed markers at
// the log-mapped positions of their readings, the staircase's risers at the
// interface depths.
#include <gtest/gtest.h>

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

rendered render(const std::string& report_text, int width = 800, int height = 600,
                const std::string& title = "")
{
    temp_folder tmp;
    rendered r;
    plot_options o;
    o.report = "test.crd";
    o.has_title = !title.empty();
    o.title = title;
    r.data = make_figure_data(read_report_text(report_text), o, nullptr);
    r.layout = layout_figure(r.data, width, height);
    std::string problem;
    EXPECT_TRUE(save_picture(tmp.file("f.png"), picture_format::png, width, height,
                             [&](cairo_t* cr) { draw_figure(cr, r.data, r.layout); }, problem))
        << problem;
    auto png = read_png(tmp.file("f.png"));
    EXPECT_TRUE(png.has_value());
    if (png) r.png = *png;
    return r;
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
        EXPECT_GT(std::max({blackness(r.png.at(frame_column - 1, frame_row)), blackness(r.png.at(frame_column, frame_row)),
                            blackness(r.png.at(frame_column + 1, frame_row))}), 25);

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
