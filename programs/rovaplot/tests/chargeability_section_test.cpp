// SPDX-License-Identifier: Apache-2.0
// The chargeability section: a profile over a chargeable lens drawn from
// its table, the lens's blocks in the colour of their chargeability and
// the ends of each range in the strips at the blocks' sides; the section of
// both quantities from a profile table and its reports, the resistivities'
// on top and the chargeabilities' under them with the observed apparent
// chargeabilities; tables it cannot draw refused by name.
#include <gtest/gtest.h>

#include <sstream>

#include "chargeability_section.h"
#include "colour_map.h"
#include "picture_file.h"
#include "picture_probe.h"
#include "plot_options.h"
#include "profile_table.h"
#include "section_run.h"

namespace {

// Station i of 5, 25 m apart: three layers, the second chargeable (80 mV/V,
// range 70-90) at stations 1 to 3, the lens, and 5 mV/V (range 2-9) beside.
table_station lens_station(int i)
{
    const bool lens = i >= 1 && i <= 3;
    table_station s;
    s.name = "L" + std::to_string(i + 1);
    s.position = 25.0 * i;
    s.rms = 1.2;
    s.report = s.name + ".rep";
    s.has_ip = true;
    s.ip_unit = "mV/V";
    s.ip_rms = 0.4;
    s.layers = {{0, 4, 150}, {4, 16, 20}, {16, 0, 400}};
    const double m[] = {3, lens ? 80.0 : 5.0, 5};
    const double low[] = {1, lens ? 70.0 : 2.0, 0};
    const double high[] = {6, lens ? 90.0 : 9.0, 30};
    for (std::size_t k = 0; k < 3; ++k) {
        table_layer& l = s.layers[k];
        l.has_chargeability = l.has_chargeability_range = true;
        l.chargeability = m[k];
        l.chargeability_low = low[k];
        l.chargeability_high = high[k];
    }
    return s;
}

section_data lens_section()
{
    std::vector<section_station> stations;
    for (int i = 0; i < 5; ++i) {
        section_station s;
        s.table = lens_station(i);
        s.investigation = 40;
        stations.push_back(s);
    }
    return make_section_data(stations);
}

rgb map_rgb(double t)
{
    const map_colour c = colour_at(t);
    return {static_cast<int>(std::lround(255 * c.r)), static_cast<int>(std::lround(255 * c.g)),
            static_cast<int>(std::lround(255 * c.b))};
}

bool near(rgb a, rgb b) { return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12; }

std::string text_of(rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Each station's second layer in the pixels: the middle in its value's
// colour, the left strip in its range's low end's, the right in its high
// end's.
void expect_second_layers(const png_pixels& p, const section_data& d, const section_layout& l,
                          const chargeability_scale& scale, double y_offset)
{
    const double half = column_half_width(l, d);
    auto t = [&](double m) { return (m - scale.low) / (scale.high - scale.low); };
    for (const section_station& s : d.stations) {
        SCOPED_TRACE(s.table.name);
        const table_layer& layer = s.table.layers[1];
        const double x = section_x(l, d, s.table.position);
        const int y = static_cast<int>(y_offset + 0.5 * (section_y(l, d, s, layer.top) + section_y(l, d, s, layer.bottom)));
        const rgb middle = p.at(static_cast<int>(x), y);
        const rgb left = p.at(static_cast<int>(x - 0.8 * half), y);
        const rgb right = p.at(static_cast<int>(x + 0.8 * half), y);
        EXPECT_TRUE(near(middle, map_rgb(t(layer.chargeability)))) << text_of(middle);
        EXPECT_TRUE(near(left, map_rgb(t(layer.chargeability_low)))) << text_of(left);
        EXPECT_TRUE(near(right, map_rgb(t(layer.chargeability_high)))) << text_of(right);
    }
}

png_pixels drawn(const temp_folder& tmp, int w, int h, const std::function<void(cairo_t*)>& draw)
{
    std::string problem;
    EXPECT_TRUE(save_picture(tmp.file("c.png"), picture_format::png, w, h, draw, problem)) << problem;
    auto p = read_png(tmp.file("c.png"));
    EXPECT_TRUE(p.has_value());
    return p ? *p : png_pixels{};
}

TEST(chargeability_section, the_lens_stands_out_with_its_ranges)
{
    const section_data d = lens_section();
    const chargeability_scale own = make_chargeability_scale(d, "p.tsv", false, 0, 0);
    EXPECT_EQ(own.unit, "mV/V");
    EXPECT_DOUBLE_EQ(own.low, 0);
    EXPECT_DOUBLE_EQ(own.high, 80);
    // A scale given: the same values, other colours.
    const chargeability_scale given = make_chargeability_scale(d, "p.tsv", true, 0, 200);
    EXPECT_DOUBLE_EQ(given.high, 200);
    temp_folder tmp;
    for (const chargeability_scale& scale : {own, given}) {
        SCOPED_TRACE(scale.high);
        const section_layout l = layout_section(d, 900, 600, 1, 9, "lens");
        const png_pixels p = drawn(tmp, 900, 600, [&](cairo_t* cr) { draw_chargeability_section(cr, d, l, scale); });
        expect_second_layers(p, d, l, scale, 0);
        // The lens differs from its sides by far.
        const auto middle_of = [&](int i) {
            const section_station& s = d.stations[static_cast<std::size_t>(i)];
            return p.at(static_cast<int>(section_x(l, d, s.table.position)),
                        static_cast<int>(0.5 * (section_y(l, d, s, 4) + section_y(l, d, s, 16))));
        };
        const rgb lens = middle_of(2), side = middle_of(0);
        EXPECT_GT(std::abs(lens.r - side.r) + std::abs(lens.g - side.g) + std::abs(lens.b - side.b), 150);
    }
}

TEST(chargeability_section, a_station_without_chargeabilities_is_grey_and_units_may_not_mix)
{
    section_data d = lens_section();
    d.stations[4].table.has_ip = false;
    const chargeability_scale scale = make_chargeability_scale(d, "p.tsv", false, 0, 0);
    temp_folder tmp;
    const section_layout l = layout_section(d, 900, 600, 1, 9, "lens");
    const png_pixels p = drawn(tmp, 900, 600, [&](cairo_t* cr) { draw_chargeability_section(cr, d, l, scale); });
    const section_station& s = d.stations[4];
    EXPECT_TRUE(near(p.at(static_cast<int>(section_x(l, d, s.table.position)), static_cast<int>(section_y(l, d, s, 10))),
                     {204, 204, 204}));
    d.stations[4].table.has_ip = true;
    d.stations[4].table.ip_unit = "ms";
    try {
        make_chargeability_scale(d, "p.tsv", false, 0, 0);
        ADD_FAILURE() << "two units in one section";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("p.tsv"), std::string::npos) << what;
        EXPECT_NE(what.find("L5"), std::string::npos) << what;
    }
}

// A report of station i: its layers as the table has them, readings of
// apparent resistivity 100 and apparent chargeability 60 at the lens, 4
// beside it.
std::string lens_report(int i, bool with_ip)
{
    layer_model model;
    model.nl = 3;
    model.d = {0, 4, 16};
    model.r = {0, 150, 20, 400};
    model.has_m = with_ip;
    model.m = {0, 3, (i >= 1 && i <= 3) ? 80.0f : 5.0f, 5};
    sounding s;
    s.n = 12;
    for (int k = 1; k <= s.n; ++k) {
        measurement& x = s.m[static_cast<std::size_t>(k)];
        x.spacing = 1.5f * std::pow(150.0f / 1.5f, static_cast<float>(k - 1) / 11.0f);
        x.inner = x.spacing / 5;
        x.observed = 100;
        x.has_ma = with_ip;
        x.ma = (i >= 1 && i <= 3) ? 60.0f : 4.0f;
        x.ma_error = with_ip ? 0.5f : 0.0f;
    }
    settings set;
    set.array_type = array_kind::symmetric;
    set.rms_method = 1;
    float rms = 0;
    report_values(set, model, s, rms);
    return report_text(array_kind::symmetric, model, s, rms);
}

std::string write_lens_profile(const temp_folder& tmp, bool with_ip)
{
    std::vector<table_station> table;
    for (int i = 0; i < 5; ++i) {
        table.push_back(lens_station(i));
        if (!with_ip) {
            table.back().has_ip = false;
            for (table_layer& l : table.back().layers) l.has_chargeability = l.has_chargeability_range = false;
        }
        write_file(tmp.file(table.back().report), lens_report(i, with_ip));
    }
    write_file(tmp.file("profile.tsv"), profile_table_text(table));
    return tmp.file("profile.tsv");
}

int run_section(const std::string& line, std::string& err)
{
    std::vector<std::string> words{"rovaplot"};
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    const options_result r = read_plot_options(static_cast<int>(argv.size()), argv.data());
    if (!r.error.empty()) {
        err = r.error;
        return 2;
    }
    std::ostringstream out, e;
    const int status = section_run(r.options, out, e);
    err = e.str();
    return status;
}

TEST(chargeability_section, both_sections_from_a_profile_table_one_under_the_other)
{
    temp_folder tmp;
    const std::string table = write_lens_profile(tmp, true);
    std::string err;
    ASSERT_EQ(run_section("--section " + table + " " + tmp.file("both.png") +
                              " --size 900x1200 --dpi 72 --font-size 9 --section-of both --ip-range 0-100",
                          err),
              0)
        << err;
    const auto p = read_png(tmp.file("both.png"));
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->height, 1200);
    // The same layout section_run makes of each half.
    const section_data d = read_section_data(table);
    const section_layout l = layout_section(d, 900, 600, 1, 9, "t");
    const chargeability_scale scale = make_chargeability_scale(d, table, true, 0, 100);
    expect_second_layers(*p, d, l, scale, 600);
    // On top the resistivities: the clay's 20 ohm-m at every station alike.
    const section_quantity rho = resistivity_quantity(d);
    for (const section_station& s : d.stations) {
        const rgb c = p->at(static_cast<int>(section_x(l, d, s.table.position)), static_cast<int>(section_y(l, d, s, 10)));
        EXPECT_TRUE(near(c, map_rgb(rho.fraction(20)))) << s.table.name << " " << text_of(c);
    }
    // Under the chargeability section, the observed apparent chargeabilities.
    for (const section_station& s : d.stations) {
        const bool lens = s.table.name == "L2" || s.table.name == "L3" || s.table.name == "L4";
        const rgb c = p->at(static_cast<int>(section_x(l, d, s.table.position)),
                            static_cast<int>(600 + distance_y(d, l.pseudo_top, l.pseudo_bottom, 10)));
        EXPECT_TRUE(near(c, map_rgb(lens ? 0.6 : 0.04))) << s.table.name << " " << text_of(c);
    }
}

TEST(chargeability_section, refusals)
{
    temp_folder tmp;
    const std::string plain = write_lens_profile(tmp, false);
    std::string err;
    EXPECT_EQ(run_section("--section " + plain + " " + tmp.file("c.png") + " --section-of chargeability", err), 1);
    EXPECT_NE(err.find("has no chargeabilities"), std::string::npos) << err;
    EXPECT_NE(err.find(plain), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(tmp.file("c.png")));
    // Without --section-of the table is drawn as before.
    EXPECT_EQ(run_section("--section " + plain + " " + tmp.file("r.png"), err), 0) << err;
    struct row {
        const char* line;
        const char* error;
    } const rows[] = {
        {"p.tsv s.png --section-of both", "--section-of goes with --section"},
        {"--section p.tsv s.png --ip-range 0-50", "--ip-range goes with --section-of chargeability or both"},
        {"--section p.tsv s.png --section-of chargeability --misfit",
         "--misfit is a panel of the resistivity section; with --section-of chargeability it has none"},
        {"--section p.tsv s.png --section-of ip", "--section-of needs resistivity, chargeability or both"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run_section(r.line, err), 2) << r.line;
        EXPECT_NE(err.find(r.error), std::string::npos) << r.line << ": " << err;
    }
    for (const char* bad : {"50-10", "-1-10", "0-0", "a-5", "10"})
        EXPECT_NE(run_section(std::string("--section p.tsv s.png --section-of both --ip-range ") + bad, err), 0) << bad;
    EXPECT_EQ(run_section("--section p.tsv s.png --section-of both --ip-range 0-50", err), 1);  // parsed; no table
}

}  // namespace
