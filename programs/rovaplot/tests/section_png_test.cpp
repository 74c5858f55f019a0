// SPDX-License-Identifier: Apache-2.0
// The section's geometry, found in the pixels: each station's column edges
// at its position and its interfaces at their depths, within a pixel, in
// the PNG and in its SVG and PDF rendered back to pixels; and the section
// drawn from a profile table and its reports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "colour_map.h"
#include "figure_draw.h"
#include "picture_file.h"
#include "picture_probe.h"
#include "profile_table.h"
#include "section_data.h"
#include "section_draw.h"
#include "section_run.h"

namespace {

struct font_caches : ::testing::Environment {
    void TearDown() override { release_font_caches(); }
};
const auto* const font_caches_released = ::testing::AddGlobalTestEnvironment(new font_caches);

table_station station(const char* name, double position, double d1, double d2)
{
    table_station s;
    s.name = name;
    s.position = position;
    s.rms = 1.5;
    s.layers = {{0, d1, 100}, {d1, d2, 200}, {d2, 0, 1000}};
    return s;
}

section_data fixture()
{
    std::vector<section_station> stations;
    const table_station tables[] = {station("A", 0, 4, 12), station("B", 50, 6, 15),
                                    station("C", 100, 3, 20), station("D", 175, 8, 11)};
    for (const table_station& t : tables) {
        section_station s;
        s.table = t;
        s.investigation = 60;
        for (double ab2 : {1.0, 3.0, 10.0, 30.0, 100.0}) s.readings.push_back({ab2, 80 + ab2, 80 + ab2, false});
        stations.push_back(s);
    }
    return make_section_data(stations);
}

rgb on_map(const section_data& d, double rho)
{
    const map_colour c = colour_at((std::log10(rho) - d.log_rho0) / (d.log_rho1 - d.log_rho0));
    return {static_cast<int>(std::lround(255 * c.r)), static_cast<int>(std::lround(255 * c.g)),
            static_cast<int>(std::lround(255 * c.b))};
}

bool near(rgb a, rgb b) { return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12; }

// Where colour `from` gives way to colour `to` along a row (x varies) or a
// column (y varies) within `half` pixels of `at`: the middle between the
// last pixel of `from` and the first of `to` after it (the edge line lies
// between them), as a coordinate on the picture (a pixel's left or top side
// being its number).
std::optional<double> edge_between(const png_pixels& p, bool along_row, double fixed, double at,
                                   int half, rgb from, rgb to)
{
    const int f = static_cast<int>(fixed);
    auto pixel = [&](int k) { return along_row ? p.at(k, f) : p.at(f, k); };
    const int first = static_cast<int>(at) - half, last = static_cast<int>(at) + half;
    int a = -1;
    for (int k = first; k <= last; ++k)
        if (near(pixel(k), from)) a = k;
        else if (a >= 0 && near(pixel(k), to)) return 0.5 * ((a + 1) + k);
    return std::nullopt;
}

void expect_blocks_in_place(const png_pixels& p, const section_data& d, const section_layout& l)
{
    const double half = column_half_width(l, d);
    const rgb paper{255, 255, 255};
    for (const section_station& s : d.stations) {
        SCOPED_TRACE(s.table.name);
        const double x = section_x(l, d, s.table.position);
        // Interfaces, looked for a quarter of the column off its centre
        // (away from the lines joining the neighbours).
        for (std::size_t k = 0; k + 1 < s.table.layers.size(); ++k) {
            const double want = section_y(l, d, s, s.table.layers[k].bottom);
            const auto got = edge_between(p, false, x - 0.5 * half, want, 5,
                                          on_map(d, s.table.layers[k].resistivity),
                                          on_map(d, s.table.layers[k + 1].resistivity));
            ASSERT_TRUE(got.has_value()) << "interface " << k + 1;
            EXPECT_NEAR(*got, want, 1.0) << "interface " << k + 1;
        }
        // Both sides of the column, in the middle of the second layer.
        const double y = 0.5 * (section_y(l, d, s, s.table.layers[1].top) +
                                section_y(l, d, s, s.table.layers[1].bottom));
        const rgb block = on_map(d, s.table.layers[1].resistivity);
        const auto left = edge_between(p, true, y, x - half, 5, paper, block);
        const auto right = edge_between(p, true, y, x + half, 5, block, paper);
        ASSERT_TRUE(left.has_value() && right.has_value());
        EXPECT_NEAR(*left, x - half, 1.0);
        EXPECT_NEAR(*right, x + half, 1.0);
    }
}

TEST(section_png, blocks_at_their_positions_and_depths_in_every_format)
{
    temp_folder tmp;
    const section_data d = fixture();
    const int w = 900, h = 700;
    const section_layout l = layout_section(d, w, h, 1, 9, "test");
    for (const char* name : {"s.png", "s.svg", "s.pdf"}) {
        std::string problem;
        ASSERT_TRUE(save_picture(tmp.file(name), picture_format_of(name), w, h,
                                 [&](cairo_t* cr) { draw_section(cr, d, l); }, problem))
            << problem;
    }
    const std::string in = "cd '" + tmp.path + "' && ";
    ASSERT_EQ(std::system((in + "rsvg-convert -w 900 -h 700 -b white -f png -o svg.png s.svg").c_str()), 0);
    ASSERT_EQ(std::system((in + "pdftoppm -r 72 -singlefile -png s.pdf pdf").c_str()), 0);
    for (const char* name : {"s.png", "svg.png", "pdf.png"}) {
        SCOPED_TRACE(name);
        const auto p = read_png(tmp.file(name));
        ASSERT_TRUE(p.has_value());
        ASSERT_EQ(p->width, w);
        ASSERT_EQ(p->height, h);
        expect_blocks_in_place(*p, d, l);
    }
}

// A station's name or a title that is not valid UTF-8 (a Windows-1252 "M\xfchle"
// from a spreadsheet's export) is drawn with a replacement character, in
// every format, as the single figure draws it.
TEST(section_png, names_that_are_not_utf8_are_drawn)
{
    section_data d = fixture();
    d.stations[1].table.name = "M\xfchle";
    temp_folder tmp;
    const section_layout l = layout_section(d, 900, 700, 1, 9, "Profil M\xfchlbach");
    for (const char* name : {"u.png", "u.svg", "u.pdf"}) {
        std::string problem;
        EXPECT_TRUE(save_picture(tmp.file(name), picture_format_of(name), 900, 700,
                                 [&](cairo_t* cr) { draw_section(cr, d, l); }, problem))
            << name << ": " << problem;
    }
}

TEST(section_png, elevations_move_each_column_and_the_depth_of_investigation_is_veiled)
{
    section_data d = fixture();
    for (std::size_t i = 0; i < d.stations.size(); ++i) {
        d.stations[i].table.has_elevation = true;
        d.stations[i].table.elevation = 100 - 4.0 * static_cast<double>(i);
        d.stations[i].investigation = 25;
    }
    d = make_section_data(d.stations);
    ASSERT_TRUE(d.elevations);
    temp_folder tmp;
    const section_layout l = layout_section(d, 900, 700, 1, 9, "test");
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("e.png"), picture_format::png, 900, 700,
                             [&](cairo_t* cr) { draw_section(cr, d, l); }, problem));
    const auto p = read_png(tmp.file("e.png"));
    ASSERT_TRUE(p.has_value());
    expect_blocks_in_place(*p, d, l);
    // A lower station's interfaces are lower on the picture by its elevation.
    EXPECT_NEAR(section_y(l, d, d.stations[1], 6) - section_y(l, d, d.stations[0], 6),
                4.0 / (d.top - d.bottom) * (l.section_bottom - l.section_top), 1e-9);
    // Below 25 m the half-space is veiled: paler than above it.
    const section_station& s = d.stations[0];
    const int x = static_cast<int>(section_x(l, d, s.table.position));
    const rgb above = p->at(x, static_cast<int>(section_y(l, d, s, 22)));
    const rgb below = p->at(x, static_cast<int>(section_y(l, d, s, 28)));
    EXPECT_GT(below.r + below.g + below.b, above.r + above.g + above.b + 60);
}

TEST(section_png, the_misfit_panel_shows_a_reading_off_by_its_sign)
{
    std::vector<section_station> stations = fixture().stations;
    stations[1].readings[2].calculated = 1.1 * stations[1].readings[2].observed;   // +10 %
    stations[2].readings[3].calculated = 0.9 * stations[2].readings[3].observed;   // -10 %
    const section_data d = make_section_data(stations);
    EXPECT_EQ(d.misfit_limit, 10);
    const section_layout l = layout_section(d, 900, 900, 1, 9, "test", true);
    temp_folder tmp;
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("m.png"), picture_format::png, 900, 900,
                             [&](cairo_t* cr) { draw_section(cr, d, l); }, problem));
    const auto p = read_png(tmp.file("m.png"));
    ASSERT_TRUE(p.has_value());
    auto at = [&](const section_station& s, double ab2) {
        const double y = l.misfit_top + (std::log10(ab2) - d.log_ab0) / (d.log_ab1 - d.log_ab0) *
                                            (l.misfit_bottom - l.misfit_top);
        return p->at(static_cast<int>(section_x(l, d, s.table.position)), static_cast<int>(y));
    };
    const rgb high = at(d.stations[1], 10), low = at(d.stations[2], 30), fits = at(d.stations[0], 10);
    EXPECT_GT(high.r, high.b + 100) << "calculated above observed: red";
    EXPECT_GT(low.b, low.r + 100) << "calculated below observed: blue";
    EXPECT_GT(std::min({fits.r, fits.g, fits.b}), 230) << "a reading that fits: white";
}

TEST(section_data, a_table_without_its_reports_is_refused_by_name)
{
    temp_folder tmp;
    write_file(tmp.file("profile.tsv"), profile_table_text({station("A", 0, 4, 12)}));
    try {
        read_section_data(tmp.file("profile.tsv"));
        ADD_FAILURE() << "read without its report";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(tmp.file("")), std::string::npos) << e.what();
    }
}

}  // namespace

namespace {

// Stations whose structure lies in the top 15 m, seen down to 190 m.
section_data shallow(const section_scale& scale = {})
{
    std::vector<section_station> stations;
    for (const table_station& t : {station("A", 0, 2, 9), station("B", 40, 3, 12), station("C", 80, 2.5f, 15)}) {
        section_station s;
        s.table = t;
        s.investigation = 190;
        stations.push_back(s);
    }
    return make_section_data(stations, scale);
}

png_pixels drawn(const section_data& d, const section_layout& l, const temp_folder& tmp)
{
    std::string problem;
    EXPECT_TRUE(save_picture(tmp.file("s.png"), picture_format::png, static_cast<int>(l.width),
                             static_cast<int>(l.height), [&](cairo_t* cr) { draw_section(cr, d, l); }, problem))
        << problem;
    auto p = read_png(tmp.file("s.png"));
    EXPECT_TRUE(p.has_value());
    return p ? *p : png_pixels{};
}

}  // namespace

// --colour-range fixes the colour scale: the same resistivity has the same
// colour in two profiles whose own ranges differ (and without it, not).
TEST(section_png, colour_range_gives_one_scale_for_two_profiles)
{
    temp_folder tmp;
    section_data one = fixture();
    std::vector<section_station> other = one.stations;
    other[0].table.layers[0].resistivity = 5;  // a conductive top on the second line
    section_scale fixed;
    fixed.colour_given = true, fixed.colour_min = 1, fixed.colour_max = 1000;
    auto colour_of_200 = [&](const section_data& d) {
        const section_layout l = layout_section(d, 900, 700, 1, 9, "test");
        const png_pixels p = drawn(d, l, tmp);
        const section_station& s = d.stations[1];
        const double y = 0.5 * (section_y(l, d, s, s.table.layers[1].top) + section_y(l, d, s, s.table.layers[1].bottom));
        return p.at(static_cast<int>(section_x(l, d, s.table.position) - 0.5 * column_half_width(l, d)),
                    static_cast<int>(y));
    };
    const rgb a = colour_of_200(make_section_data(one.stations, fixed));
    const rgb b = colour_of_200(make_section_data(other, fixed));
    EXPECT_TRUE(std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1)
        << a.r << "," << a.g << "," << a.b << " and " << b.r << "," << b.g << "," << b.b;
    const section_data fixed_one = make_section_data(one.stations, fixed);
    EXPECT_TRUE(near(a, on_map(fixed_one, 200)));
    EXPECT_DOUBLE_EQ(fixed_one.log_rho0, 0);
    EXPECT_DOUBLE_EQ(fixed_one.log_rho1, 3);
    const rgb own_a = colour_of_200(make_section_data(one.stations)), own_b = colour_of_200(make_section_data(other));
    EXPECT_FALSE(near(own_a, own_b)) << "each profile its own scale without the option";
}

// A section whose structure is shallow beside its depth of investigation
// gets a logarithmic depth axis: every interface within a pixel of its log
// position (from the axis' top depth to its bottom); --depth-scale linear
// and --depth-max are as asked.
TEST(section_png, log_depth_puts_the_interfaces_at_their_log_positions)
{
    temp_folder tmp;
    const section_data d = shallow();
    ASSERT_TRUE(d.log_depth);
    ASSERT_GT(d.log_depth_top, 0);
    ASSERT_LT(d.log_depth_top, 2);
    const section_layout l = layout_section(d, 900, 700, 1, 9, "test");
    const png_pixels p = drawn(d, l, tmp);
    const double h = l.section_bottom - l.section_top;
    for (const section_station& s : d.stations) {
        const double x = section_x(l, d, s.table.position) - 0.5 * column_half_width(l, d);
        for (std::size_t k = 0; k + 1 < s.table.layers.size(); ++k) {
            const double z = s.table.layers[k].bottom;
            const double want = l.section_top + std::log10(z / d.log_depth_top) / std::log10(d.bottom / d.log_depth_top) * h;
            const auto got = edge_between(p, false, x, want, 5, on_map(d, s.table.layers[k].resistivity),
                                          on_map(d, s.table.layers[k + 1].resistivity));
            ASSERT_TRUE(got.has_value()) << s.table.name << " interface " << k + 1;
            EXPECT_NEAR(*got, want, 1.0) << s.table.name << " interface " << k + 1;
        }
    }
    section_scale linear;
    linear.depth = section_scale::depth::linear;
    linear.depth_max = 50;
    const section_data lin = shallow(linear);
    EXPECT_FALSE(lin.log_depth);
    EXPECT_DOUBLE_EQ(lin.bottom, 50);
    EXPECT_FALSE(fixture().log_depth) << "structure over the section: linear";
}

// --values writes each block's resistivity in it where it fits; the veil has
// its legend entry (read back from a PDF of the section: cairo's SVG draws
// its text as outlines).
TEST(section_png, values_and_the_veil_legend_in_the_text)
{
    temp_folder tmp;
    const section_data d = fixture();
    const section_layout l = layout_section(d, 900, 700, 1, 9, "test", false, true);
    std::string problem;
    ASSERT_TRUE(save_picture(tmp.file("s.pdf"), picture_format::pdf, 900, 700,
                             [&](cairo_t* cr) { draw_section(cr, d, l); }, problem)) << problem;
    ASSERT_EQ(std::system(("pdftotext -raw '" + tmp.file("s.pdf") + "' '" + tmp.file("s.txt") + "'").c_str()), 0);
    auto count = [&](const std::string& file, const std::string& word) {
        const std::string text = read_file(tmp.file(file));
        int n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    };
    const section_layout plain = layout_section(d, 900, 700, 1, 9, "test");
    ASSERT_TRUE(save_picture(tmp.file("p.pdf"), picture_format::pdf, 900, 700,
                             [&](cairo_t* cr) { draw_section(cr, d, plain); }, problem)) << problem;
    ASSERT_EQ(std::system(("pdftotext -raw '" + tmp.file("p.pdf") + "' '" + tmp.file("p.txt") + "'").c_str()), 0);
    // Each station's 200 ohm-m and its half-space, beside the colour bar's numbers.
    EXPECT_EQ(count("s.txt", "200"), count("p.txt", "200") + 4);
    EXPECT_EQ(count("s.txt", "1000"), count("p.txt", "1000") + 4);
    EXPECT_GE(count("s.txt", "veiled: below the depth of investigation"), 1);
}

TEST(section_png, default_title_is_the_profile_own)
{
    EXPECT_EQ(profile_title("survey/line7/profile.tsv"), "line7");
    EXPECT_EQ(profile_title("profile.tsv"), "profile");
    EXPECT_EQ(profile_title("tables/line3.tsv"), "line3");
    EXPECT_EQ(profile_title("./profile.tsv"), "profile");
}

// Stations fitted with different numbers of layers: their interfaces are
// not joined (the k-th interface of each is another boundary); stations of
// one count are.
TEST(section_png, interfaces_joined_only_between_stations_of_one_count)
{
    temp_folder tmp;
    section_data d = fixture();
    table_station& b = d.stations[1].table;  // B: five layers instead of three
    b.layers = {{0, 2, 100}, {2, 6, 300}, {6, 10, 50}, {10, 15, 200}, {15, 0, 1000}};
    d = make_section_data(d.stations);
    const section_layout l = layout_section(d, 900, 700, 1, 9, "test");
    const png_pixels p = drawn(d, l, tmp);
    const double half = column_half_width(l, d);
    // Black ink half way between two columns, near the height of interface 1.
    auto join_ink = [&](std::size_t a) {
        const section_station& s = d.stations[a];
        const section_station& n = d.stations[a + 1];
        const double x = 0.5 * (section_x(l, d, s.table.position) + half + section_x(l, d, n.table.position) - half);
        const double y0 = section_y(l, d, s, s.table.layers[0].bottom), y1 = section_y(l, d, n, n.table.layers[0].bottom);
        int ink = 0;
        for (int y = static_cast<int>(std::min(y0, y1)) - 3; y <= static_cast<int>(std::max(y0, y1)) + 3; ++y) {
            const rgb c = p.at(static_cast<int>(x), y);
            ink += c.r < 90 && c.g < 90 && c.b < 90;
        }
        return ink;
    };
    EXPECT_EQ(join_ink(0), 0) << "A (3 layers) and B (5 layers)";
    EXPECT_EQ(join_ink(1), 0) << "B (5 layers) and C (3 layers)";
    EXPECT_GT(join_ink(2), 0) << "C and D, both of 3 layers";
}
