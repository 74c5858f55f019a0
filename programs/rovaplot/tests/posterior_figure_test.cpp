// SPDX-License-Identifier: Apache-2.0
// The posterior on the figure: the view worked out from known earths (the
// density, the band, the interface probability, the counts and the
// calculated band), the samples file read and refused line by line, and the
// picture: dark where every earth has its resistivity, white where none has.
// On the section: the stations' posterior tables read and refused, and the
// median drawn clear where its band is narrow, veiled where it is wide.
#include <gtest/gtest.h>

#include <cmath>

#include "arrays.h"
#include "file_error.h"
#include "picture_file.h"
#include "picture_probe.h"
#include "posterior_section.h"
#include "posterior_view.h"
#include "section_data.h"
#include "section_draw.h"

namespace {

struct font_caches : ::testing::Environment {
    void TearDown() override { release_font_caches(); }
};
const auto* const font_caches_released = ::testing::AddGlobalTestEnvironment(new font_caches);

const layer_model shallow = model_of({10}, {100, 10});
const layer_model deep = model_of({20}, {100, 10});

std::vector<double> plotted_of(const sounding& s)
{
    std::vector<double> x(static_cast<std::size_t>(s.n) + 1, 0.0);
    for (int i = 1; i <= s.n; ++i) x[static_cast<std::size_t>(i)] = s.m[static_cast<std::size_t>(i)].spacing;
    return x;
}

// Half the earths with the interface at 10 m, half at 20 m; the axes 1-1000
// m and 1-1000 ohm-m, 30 columns (10 a decade) and 30 rows.
TEST(posterior_view, of_known_earths)
{
    const sounding s = schlumberger_readings(shallow, 0);
    std::vector<layer_model> earths = {shallow, deep, shallow, deep};
    earths.push_back(model_of({5, 30}, {100, 50, 10}));
    const posterior_view v = make_posterior_view(earths, 0, 3, 0, 3, array_kind::symmetric, s, plotted_of(s), 30, 30);
    EXPECT_NEAR(v.count_probability[2], 0.8, 1e-12);
    EXPECT_NEAR(v.count_probability[3], 0.2, 1e-12);
    EXPECT_EQ(v.most_probable, 2);
    // the column of 10 m (log 1.0-1.1) and of 20 m (1.3-1.4): two earths in five each
    EXPECT_NEAR(v.interface[10], 0.4, 1e-12);
    EXPECT_NEAR(v.interface[13], 0.4, 1e-12);
    EXPECT_NEAR(v.interface[6], 0.2, 1e-12);  // 5 m
    EXPECT_EQ(v.interface[20], 0.0);
    // at 2-3 m every earth has 100 ohm-m: the band is 100 and the density's
    // largest row is the one of 100 (log 2.0-2.1: row 20)
    EXPECT_NEAR(v.p5[3], 100, 1e-3);
    EXPECT_NEAR(v.p95[3], 100, 1e-3);
    EXPECT_EQ(v.density[3 * 30 + 20], 1.0f);
    EXPECT_EQ(v.density[3 * 30 + 10], 0.0f);
    // below 30 m all have 10 ohm-m
    EXPECT_NEAR(v.p5[25], 10, 1e-3);
    EXPECT_NEAR(v.p95[25], 10, 1e-3);
    // the calculated band holds the values of the two-layer earths and no less
    ASSERT_FALSE(v.curve_x.empty());
    const forward_model a = make_forward_model(shallow), b = make_forward_model(deep);
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[static_cast<std::size_t>(i)];
        if (m.spacing == 10) continue;  // two MN/2 pooled there
        const std::size_t k = static_cast<std::size_t>(
            std::find(v.curve_x.begin(), v.curve_x.end(), m.spacing) - v.curve_x.begin());
        ASSERT_LT(k, v.curve_x.size());
        const double lo = std::min(calculated_rho(a, array_kind::symmetric, m), calculated_rho(b, array_kind::symmetric, m));
        const double hi = std::max(calculated_rho(a, array_kind::symmetric, m), calculated_rho(b, array_kind::symmetric, m));
        EXPECT_LE(v.curve_low[k], hi * 1.0001) << m.spacing;
        EXPECT_GE(v.curve_high[k], lo * 0.9999) << m.spacing;
        EXPECT_LE(v.curve_low[k], v.curve_high[k]);
    }
}

TEST(posterior_view, samples_file_read_and_refused)
{
    temp_folder dir;
    const std::string head = "chain\tstep\tlayers\tmisfit\tnoise\tr1\td1\tr2\td2\tr3\n";
    write_file(dir.file("good.tsv"), head + "1\t10\t2\t20.5\t1\t100\t10\t10\n1\t20\t3\t19\t1\t100\t5\t50\t30\t10\n");
    const std::vector<layer_model> earths = read_posterior_samples(dir.file("good.tsv"));
    ASSERT_EQ(earths.size(), 2u);
    EXPECT_EQ(earths[1].nl, 3);
    EXPECT_EQ(earths[1].d[2], 30.0f);
    EXPECT_EQ(earths[1].r[3], 10.0f);

    struct bad_case {
        std::string text, message;
    };
    const bad_case cases[] = {
        {"layer\tdepth\n", "line 1: not the samples of rovafit --posterior"},
        {head, "holds no earth"},
        {head + "1\t10\t2\t20\t1\t100\n", "line 2: d1 is missing"},
        {head + "1\t10\t2\t20\t1\t100\t10\t10\t7\n", "line 2: more values than 2 layers have"},
        {head + "1\t10\t1\t20\t1\t100\n", "line 2: not an earth of the samples"},
        {head + "1\t10\t3\t20\t1\t100\t10\t50\t5\t10\n", "line 2: d2 is missing or not below"},
        {head + "1\t10\t2\t20\t1\t-100\t10\t10\n", "line 2: r1 is missing or not above 0"},
    };
    for (const bad_case& c : cases) {
        write_file(dir.file("bad.tsv"), c.text);
        try {
            read_posterior_samples(dir.file("bad.tsv"));
            ADD_FAILURE() << "read: " << c.text;
        } catch (const file_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.tsv"), std::string::npos) << e.what();
        }
    }
}

// Every earth 100 ohm-m down to 10 m: at 3.8 m the row of 100 ohm-m is dark
// (the density, under the band's line), the row of 3 ohm-m white.
TEST(posterior_view, figure_dark_where_the_earths_are)
{
    const sounding s = schlumberger_readings(shallow, 0);
    plot_options o;
    o.report = "test.crd";
    figure_data f = make_figure_data(read_report_text(make_report(3, shallow, s)), o, nullptr);
    std::vector<double> plotted(static_cast<std::size_t>(f.snd.n) + 1, 0.0);
    for (int i = 1; i <= f.snd.n; ++i)
        plotted[static_cast<std::size_t>(i)] = plotted_x(f, f.snd.m[static_cast<std::size_t>(i)]);
    f.posterior = make_posterior_view({shallow, shallow, shallow}, std::log10(f.x.min), std::log10(f.x.max),
                                      std::log10(f.y.min), std::log10(f.y.max), array_kind::symmetric, f.snd, plotted);
    f.has_posterior = true;
    temp_folder tmp;
    const figure_layout l = layout_figure(f, 800, 600);
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("p.png"), picture_format::png, 800, 600,
                             [&](cairo_t* cr) { draw_figure(cr, f, l); }, problem))
        << problem;
    const auto png = read_png(tmp.file("p.png"));
    ASSERT_TRUE(png.has_value());
    const int x = static_cast<int>(expected_column(l, f, 3.84));  // between two readings
    const rgb on = png->at(x, static_cast<int>(expected_row(l, f, 100)));
    const rgb off = png->at(x, static_cast<int>(expected_row(l, f, 3)));
    EXPECT_LT(on.r, 100) << on.r;
    EXPECT_GT(off.r, 200) << off.r;
}

}  // namespace

namespace {

TEST(posterior_section, table_read_and_refused)
{
    temp_folder dir;
    const std::string head = "top\tbottom\tp5\tp50\tp95\tinterface\n";
    write_file(dir.file("good.tsv"), head + "1\t2\t90\t100\t110\t0.1\n2\t4\t5\t10\t20\t0.5\n\nlayers\tprobability\n3\t1\n");
    const std::vector<posterior_cell> cells = read_posterior_table(dir.file("good.tsv"));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].p50, 10);
    EXPECT_EQ(cells[1].interface, 0.5);
    EXPECT_EQ(veil_of(cells[0]), 0.425 * std::log10(110.0 / 90.0));
    EXPECT_EQ(veil_of({0, 1, 1, 10, 1000, 0}), 0.85);
    EXPECT_EQ(posterior_table_beside("out/B-14.crd"), "out/B-14.posterior.tsv");
    const std::pair<std::string, std::string> bad[] = {
        {"chain\tstep\n", "line 1: not a posterior table"},
        {head, "holds no depth cell"},
        {head + "2\t1\t90\t100\t110\t0.1\n", "line 2: not a depth cell"},
        {head + "1\t2\t100\t90\t110\t0.1\n", "line 2: not a depth cell"},
        {head + "1\t2\t90\t100\t110\t1.5\n", "line 2: not a depth cell"},
        {head + "1\t2\t90\t100\t110\n", "line 2: not a depth cell"},
        {head + "1\t2\t90\t100\t110\t0.1\n0.5\t3\t90\t100\t110\t0.1\n", "line 3: not a depth cell"},
    };
    for (const auto& [text, message] : bad) {
        write_file(dir.file("bad.tsv"), text);
        try {
            read_posterior_table(dir.file("bad.tsv"));
            ADD_FAILURE() << "read: " << text;
        } catch (const file_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Two stations, each a column of two cells: above 10 m 100 ohm-m with a
// narrow band (drawn in its colour), below it 1000 ohm-m with a band of two
// decades (veiled nearly white).
TEST(posterior_section, median_veiled_by_its_band)
{
    std::vector<section_station> stations;
    for (const double position : {0.0, 50.0}) {
        section_station s;
        s.table.name = position == 0 ? "A" : "B";
        s.table.position = position;
        s.table.layers = {{0, 10, 100}, {10, 0, 1000}};
        s.posterior = {{0.5, 10, 95, 100, 105, 0.05}, {10, 40, 100, 1000, 10000, 0}};
        stations.push_back(s);
    }
    const section_data d = make_section_data(stations);
    const section_layout l = layout_section(d, 600, 500, 1, 9, "test");
    temp_folder tmp;
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("s.png"), picture_format::png, 600, 500,
                             [&](cairo_t* cr) { draw_section(cr, d, l); }, problem))
        << problem;
    const auto png = read_png(tmp.file("s.png"));
    ASSERT_TRUE(png.has_value());
    const int x = static_cast<int>(section_x(l, d, 0));
    const rgb clear = png->at(x, static_cast<int>(section_y(l, d, d.stations[0], 4)));
    const rgb veiled = png->at(x, static_cast<int>(section_y(l, d, d.stations[0], 25)));
    EXPECT_LT(clear.r + clear.g + clear.b, 3 * 200) << clear.r << " " << clear.g << " " << clear.b;
    EXPECT_GT(veiled.r + veiled.g + veiled.b, 3 * 200) << veiled.r << " " << veiled.g << " " << veiled.b;
}

}  // namespace
