// SPDX-License-Identifier: Apache-2.0
// The smooth section of a synthetic line over a conductive lens that thins
// and thickens, fitted by the smooth profile fit with its ties: the image
// has the lens's colour at the lens's depths and the cover's above it, is
// paler below the depth of investigation, and reads back from its table.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "colour_map.h"
#include "figure_draw.h"
#include "picture_file.h"
#include "picture_probe.h"
#include "smooth_lateral.h"
#include "smooth_section.h"
#include "synthetic.h"

namespace {

struct font_caches : ::testing::Environment {
    void TearDown() override { release_font_caches(); }
};
const auto* const font_caches_released = ::testing::AddGlobalTestEnvironment(new font_caches);

constexpr int station_count = 8;

// 150 ohm-m cover 4 m thick, a 15 ohm-m lens 6 to 18 m thick, 500 ohm-m below.
layer_model truth_at(int i)
{
    const double t = 12.0 + 6.0 * std::sin(2.0 * std::numbers::pi * i / station_count);
    return synthetic_model({150, 15, 500}, {4, static_cast<float>(4 + t)});
}

TEST(smooth_section, shows_the_lens_at_its_depths)
{
    std::vector<smooth_station> stations;
    for (int i = 0; i < station_count; ++i) {
        smooth_station s;
        s.position = 25.0 * i;
        s.request.set = synthetic_settings(3, 3);
        s.request.snd = synthetic_sounding(3, 18, truth_at(i), 0.02, 70u + static_cast<unsigned>(i), 200.0f);
        stations.push_back(s);
    }
    smooth_profile_options o;
    o.tie = 0.3;
    ASSERT_EQ(smooth_profile_problem(stations, o), "");
    const smooth_profile_result fit = smooth_profile_fit(stations, o);
    std::vector<smooth_section_station> rows;
    for (int i = 0; i < station_count; ++i) {
        const smooth_result& r = fit.stations[static_cast<std::size_t>(i)];
        smooth_section_station s;
        s.name = "S" + std::to_string(i + 1);
        s.position = stations[static_cast<std::size_t>(i)].position;
        s.top = r.top;
        s.log_rho = r.log_rho;
        s.index = r.index;
        s.has_investigation = r.index_passes;
        s.investigation_depth = r.investigation_depth;
        s.rms = r.rms;
        s.chi_square = r.chi_square;
        rows.push_back(s);
    }
    temp_folder tmp;
    write_file(tmp.file("smooth.tsv"), smooth_section_text(rows));
    const smooth_section section = read_smooth_section_data(tmp.file("smooth.tsv"));
    ASSERT_EQ(section.stations.size(), rows.size());
    ASSERT_EQ(section.stations[3].top.size(), rows[3].top.size());
    for (std::size_t k = 0; k < rows[3].top.size(); ++k)
        EXPECT_NEAR(section.stations[3].top[k], rows[3].top[k], 1e-6 * rows[3].top[k]);  // 7 digits

    const section_data& d = section.data;
    const section_layout l = layout_section(d, 900, 700, 1, 9, "test");
    EXPECT_FALSE(l.pseudo);  // no readings: the section takes the whole height
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("s.png"), picture_format::png, 900, 700, [&](cairo_t* cr) {
        draw_section(cr, d, l, [&](cairo_t* c) { draw_smooth_image(c, section, l); });
    }, problem)) << problem;
    const auto p = read_png(tmp.file("s.png"));
    ASSERT_TRUE(p.has_value());
    // The colour scale's share of a resistivity: dark for the lens.
    auto share = [&](double rho) { return (std::log10(rho) - d.log_rho0) / (d.log_rho1 - d.log_rho0); };
    auto brightness = [](rgb c) { return c.r + c.g + c.b; };
    const map_colour lens = colour_at(share(30));
    const int lens_bright = static_cast<int>(255 * (lens.r + lens.g + lens.b));
    for (int i = 0; i < station_count; ++i) {
        const layer_model t = truth_at(i);
        const section_station& s = d.stations[static_cast<std::size_t>(i)];
        const int x = static_cast<int>(section_x(l, d, s.table.position));
        const double middle = std::sqrt(t.d[1] * t.d[2]);
        if (middle > rows[static_cast<std::size_t>(i)].investigation_depth) continue;
        const rgb in_lens = p->at(x, static_cast<int>(section_y(l, d, s, middle)));
        const rgb cover = p->at(x, static_cast<int>(section_y(l, d, s, 1.0)));
        // The lens (15 ohm-m) at most as bright as 30 ohm-m on the scale (the
        // smooth model spreads its thinnest, 6 m, over more depth), the cover
        // (150 ohm-m) clearly brighter.
        EXPECT_LE(brightness(in_lens), lens_bright) << "station " << i;
        EXPECT_GT(brightness(cover), brightness(in_lens) + 50) << "station " << i;
    }
    // Below the depth of investigation the image is paler than just above it.
    const smooth_section_station& s0 = section.stations[0];
    ASSERT_TRUE(s0.has_investigation);
    const int x0 = static_cast<int>(section_x(l, d, s0.position));
    const rgb above = p->at(x0, static_cast<int>(section_y(l, d, d.stations[0], 0.9 * s0.investigation_depth)));
    const rgb below = p->at(x0, static_cast<int>(section_y(l, d, d.stations[0], 1.1 * s0.investigation_depth)));
    EXPECT_GT(brightness(below), brightness(above) + 100);
}

// Between two stations the log resistivity is interpolated: halfway, the
// mean of the two; on a linear and on a logarithmic depth axis alike.
TEST(smooth_section, interpolates_in_log_resistivity_between_stations)
{
    smooth_section_station a, b;
    a.name = "A", b.name = "B";
    a.position = 0, b.position = 100;
    a.top = b.top = {0, 1, 2, 4, 8, 16};
    a.log_rho.assign(6, 1.0);
    b.log_rho.assign(6, 3.0);
    temp_folder tmp;
    write_file(tmp.file("two.tsv"), smooth_section_text({a, b}));
    for (const auto depth : {section_scale::depth::linear, section_scale::depth::log}) {
        section_scale scale;
        scale.depth = depth;
        const smooth_section section = read_smooth_section_data(tmp.file("two.tsv"), scale);
        const section_data& d = section.data;
        EXPECT_EQ(d.log_depth, depth == section_scale::depth::log);
        const section_layout l = layout_section(d, 600, 500, 1, 9, "test");
        std::string problem;
        ASSERT_TRUE(save_picture(tmp.file("two.png"), picture_format::png, 600, 500, [&](cairo_t* cr) {
            draw_section(cr, d, l, [&](cairo_t* c) { draw_smooth_image(c, section, l); });
        }, problem)) << problem;
        const auto p = read_png(tmp.file("two.png"));
        ASSERT_TRUE(p.has_value());
        const map_colour c = colour_at((2.0 - d.log_rho0) / (d.log_rho1 - d.log_rho0));
        const rgb want{static_cast<int>(std::lround(255 * c.r)), static_cast<int>(std::lround(255 * c.g)),
                       static_cast<int>(std::lround(255 * c.b))};
        const rgb got = p->at(static_cast<int>(section_x(l, d, 50)), static_cast<int>(section_y(l, d, d.stations[0], 3)));
        EXPECT_NEAR(got.r, want.r, 6);
        EXPECT_NEAR(got.g, want.g, 6);
        EXPECT_NEAR(got.b, want.b, 6);
        // Station B's own colour at its position, at a depth between layer middles.
        const map_colour cb = colour_at((3.0 - d.log_rho0) / (d.log_rho1 - d.log_rho0));
        const rgb at_b = p->at(static_cast<int>(section_x(l, d, 100)) - 1, static_cast<int>(section_y(l, d, d.stations[1], 6)));
        EXPECT_NEAR(at_b.g, std::lround(255 * cb.g), 8);
    }
}

}  // namespace
