// SPDX-License-Identifier: Apache-2.0
// What the figure shows, before anything is drawn: the misfit named by its
// method, the axes around the data and the model, the title, the numbers of
// the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "figure_data.h"
#include "number_scan.h"
#include "picture_probe.h"

namespace {

const layer_model model3 = model_of({4, 30}, {80, 12, 600});

sounding with_observed(sounding s, float factor)
{
    for (int i = 1; i <= s.n; ++i) s.m[static_cast<std::size_t>(i)].observed *= factor;
    return s;
}

// The report with words after the field of its RMS line.
std::string with_rms_words(std::string report, const std::string& words)
{
    const std::size_t end = report.find("\r\n", report.find("RMS VALUE:"));
    return report.insert(end, words);
}

figure_data data_of(const std::string& report, const plot_options& o = {},
                    const sounding_caption* caption = nullptr)
{
    return make_figure_data(read_report_text(report), o, nullptr, caption);
}

}  // namespace

// The report does not say which scale its misfit is on; the figure names the
// one whose misfit of the model's values is the report's.
TEST(figure_data, misfit_named_by_its_method)
{
    sounding s = schlumberger_readings(model3, 3);
    std::string log_report = make_report(3, model3, s, 1);
    std::string linear_report = make_report(3, model3, s, 2);
    std::string exact = make_report(3, model3, with_observed(schlumberger_readings(model3, 0), 1 / 1.03f), 1);
    auto rms_of = [](const std::string& report) {
        std::size_t at = report.find("RMS VALUE:") + 10;
        return std::string(trim_blanks(report.substr(at, 8)));
    };
    auto edited = log_report;
    edited.replace(edited.find("RMS VALUE:") + 10, 8, "    99.9");
    std::string no_rms_line = log_report.substr(0, log_report.find("     RMS VALUE:"));
    struct row {
        std::string name, report, misfit;
    } rows[] = {
        {"log scale", log_report, "RMS misfit " + rms_of(log_report) + " % (log scale)"},
        {"linear scale", linear_report, "RMS misfit " + rms_of(linear_report) + " % (linear scale)"},
        {"an exact fit is 0 on both", exact, "RMS misfit 0.0 %"},
        {"a misfit the model does not give", edited,
         "RMS misfit 99.9 % (as reported; this model gives " + rms_of(log_report) + " % log, " +
             rms_of(linear_report) + " % linear)"},
        {"no RMS line: the log scale, computed", no_rms_line, "RMS misfit " + rms_of(log_report) + " % (log scale)"},
        // A fit that says how it weighted its misfit, in the words of its
        // RMS line, is named in rovafit's words.
        {"weighted", with_rms_words(log_report, "  ! chi2=0.9812 floor=3"),
         "RMS " + rms_of(log_report) + " %, weighted misfit 0.98 (chi-square per reading, error floor 3 %)"},
        {"weighted, masked readings", with_rms_words(log_report, "  ! used=16 chi2=1.236 floor=2.5"),
         "RMS " + rms_of(log_report) + " %, weighted misfit 1.24 (chi-square per reading, error floor 2.5 %)"},
        {"unweighted", with_rms_words(log_report, "  ! unweighted"), "RMS " + rms_of(log_report) + " % (unweighted)"},
        {"a floor without the misfit is no weighted fit", with_rms_words(log_report, "  ! floor=3"),
         "RMS misfit " + rms_of(log_report) + " % (log scale)"},
    };
    ASSERT_NE(rms_of(log_report), rms_of(linear_report));
    for (const row& r : rows) EXPECT_EQ(data_of(r.report).misfit, r.misfit) << r.name;
}

// The axes follow every reading, value and layer with a small margin (0.06
// of a decade for the distances, 0.08 for the resistivities); the options'
// ranges as given.
TEST(figure_data, axes_title_and_array)
{
    sounding s = schlumberger_readings(model3, 0);
    figure_data f = data_of(make_report(3, model3, s));
    double x_lo = model3.d[1], x_hi = model3.d[2], y_lo = model3.r[2], y_hi = model3.r[3];
    for (int i = 1; i <= s.n; ++i) {
        x_lo = std::min(x_lo, static_cast<double>(s.m[static_cast<std::size_t>(i)].spacing));
        x_hi = std::max(x_hi, static_cast<double>(s.m[static_cast<std::size_t>(i)].spacing));
    }
    EXPECT_NEAR(std::log10(f.x.min), std::log10(x_lo) - 0.06, 1e-9);
    EXPECT_NEAR(std::log10(f.x.max), std::log10(x_hi) + 0.06, 1e-9);
    EXPECT_NEAR(std::log10(f.y.min), std::log10(y_lo) - 0.08, 1e-6);  // the model's 12 ohm-m, the lowest
    EXPECT_NEAR(std::log10(f.y.max), std::log10(y_hi) + 0.08, 1e-6);  // its 600
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        EXPECT_TRUE(m.observed > f.y.min && m.observed < f.y.max && m.calculated > f.y.min && m.calculated < f.y.max);
    }
    EXPECT_EQ(f.array_name, "Schlumberger");
    EXPECT_EQ(f.x_title, "AB/2 (m)");
    EXPECT_EQ(f.x_model_title, "depth (m)");
    for (int i = 1; i <= f.snd.n; ++i)
        EXPECT_EQ(f.snd.m[static_cast<std::size_t>(i)].calculated,
                  s.m[static_cast<std::size_t>(i)].calculated) << "the report's own values";

    // A deep interface and a resistive half-space widen the axes.
    layer_model deep = model_of({4, 3000}, {80, 12, 100000});
    figure_data g = data_of(make_report(3, deep, schlumberger_readings(deep, 0)));
    EXPECT_NEAR(std::log10(g.x.max), std::log10(3000) + 0.06, 1e-6);
    EXPECT_NEAR(std::log10(g.y.max), 5.08, 1e-6);
    // A sounding over less than a decade gets one decade about its middle.
    layer_model flat = model_of({4, 30}, {100, 110, 120});
    figure_data h1 = data_of(make_report(3, flat, schlumberger_readings(flat, 0)));
    EXPECT_NEAR(std::log10(h1.y.max / h1.y.min), 1, 1e-9);

    plot_options o;
    o.report = "/data/line 7/ves12.crd";
    o.x = {true, 0.5, 2000};
    o.y = {true, 3, 3000};
    figure_data h = data_of(make_report(3, model3, s), o);
    EXPECT_EQ(h.title, "ves12.crd");
    EXPECT_DOUBLE_EQ(h.x.min, 0.5);
    EXPECT_DOUBLE_EQ(h.y.max, 3000);
    o.has_title = true;
    o.title = "Line 7, VES 12";
    EXPECT_EQ(data_of(make_report(3, model3, s), o).title, "Line 7, VES 12");
}

TEST(figure_data, decades_and_table_numbers)
{
    struct decade_row {
        double lo, hi, min, max;
    } decades[] = {
        {1, 1000, 1, 1000}, {0.5, 300, 0.1, 1000}, {12, 80, 10, 100}, {10, 10, 10, 100}, {0.004, 0.004, 0.001, 0.01},
    };
    for (const decade_row& d : decades) {
        axis_range r = decade_range(d.lo, d.hi);
        EXPECT_DOUBLE_EQ(r.min, d.min) << d.lo << " " << d.hi;
        EXPECT_DOUBLE_EQ(r.max, d.max) << d.lo << " " << d.hi;
    }
    struct number_row {
        double v;
        const char* text;
    } numbers[] = {{0.5, "0.500"}, {2.5, "2.50"}, {12, "12.0"}, {120.6, "121"}, {1500, "1500"}, {99.96, "100.0"}};
    for (const number_row& n : numbers) EXPECT_EQ(short_number(n.v), n.text) << n.v;
}

namespace {

sounding general_readings(std::initializer_list<std::pair<float, float>> rows)
{
    sounding s;
    for (auto [ab2, mn2] : rows) {
        measurement& m = s.m[static_cast<std::size_t>(++s.n)];
        m.spacing = ab2, m.inner = mn2, m.observed = 100;
    }
    return s;
}

}  // namespace

// Where each array's readings go on the x axis and what the axis is titled:
// a Wenner sounding against a (or AB/2 when asked), dipole-dipole at its
// plotting distance, (outer + inner) / 2, where the plot tables put it too.
TEST(figure_data, x_axis_by_array)
{
    sounding wenner = general_readings({{1.5f, 0.5f}, {3, 1}, {15, 5}, {150, 50}});
    sounding schlumberger = general_readings({{1.5f, 0.5f}, {3, 0.5f}, {15, 0.5f}});
    sounding dipole = general_readings({{7.5f, 2.5f}, {10, 5}, {25, 20}});
    struct row {
        const char* name;
        int array_type;
        sounding s;
        x_axis_choice choice;
        const char *array, *x_title;
        double first_x;  // where reading 1 is drawn
    } rows[] = {
        {"Wenner against a", 3, wenner, x_axis_choice::automatic, "Wenner", "a (m)", 1},
        {"Wenner against AB/2", 3, wenner, x_axis_choice::ab2, "Wenner", "AB/2 (m)", 1.5},
        {"Schlumberger", 3, schlumberger, x_axis_choice::a, "Schlumberger", "AB/2 (m)", 1.5},
        {"dipole-dipole", 2, dipole, x_axis_choice::automatic, "dipole-dipole", "(n+1)a/2 (m)", 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        plot_options o;
        o.x_axis = r.choice;
        figure_data f = data_of(make_report(r.array_type, model3, r.s), o);
        EXPECT_EQ(f.array_name, r.array);
        EXPECT_EQ(f.x_title, r.x_title);
        EXPECT_NEAR(plotted_x(f, f.snd.m[1]), r.first_x, 1e-6);
        // The curve passes through every calculated value where its reading is drawn.
        for (int i = 1; i <= f.snd.n; ++i) {
            const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
            bool on_curve = false;
            for (const auto& piece : f.curve)
                for (const curve_point_xy& p : piece)
                    on_curve = on_curve || (std::fabs(p.x - plotted_x(f, m)) < 1e-9 && p.rho == m.calculated);
            EXPECT_TRUE(on_curve) << "reading " << i;
        }
    }
}

// Masked readings are counted apart and left out of the misfit shown; the
// caption names the sounding, the array and the readings used and masked.
TEST(figure_data, caption_and_masked_readings)
{
    sounding s = schlumberger_readings(model3, 4);  // reading 4 an outlier
    std::string all = make_report(3, model3, s);
    s.m[4].masked = true;
    std::string masked = make_report(3, model3, s);
    sounding_caption from{"VES 12, line 7", {"Field sheet 7/12", "crew B, 2026-05-02"}};
    figure_data f = data_of(masked, {}, &from);
    EXPECT_EQ(f.used, 16);
    EXPECT_EQ(f.masked, 1);
    EXPECT_EQ(f.title, "VES 12, line 7");
    EXPECT_EQ(f.caption, (std::vector<std::string>{"Field sheet 7/12. Crew B, 2026-05-02. Schlumberger array, "
                                                   "readings: 16 used, 1 masked. " + f.misfit + "."}));
    // The report's misfit is over the 16 readings, and so is the figure's:
    // the outlier no longer weighs in.
    EXPECT_EQ(f.misfit.find("as reported"), std::string::npos) << f.misfit;
    EXPECT_LT(std::stof(f.misfit.substr(11)), std::stof(data_of(all).misfit.substr(11)) / 5);

    plot_options titled;
    titled.has_title = true;
    titled.title = "Figure 3";
    figure_data g = data_of(all, titled, &from);
    EXPECT_EQ(g.title, "Figure 3");
    EXPECT_EQ(g.caption.front().rfind("VES 12, line 7. Field sheet", 0), 0u)
        << "the sounding's title, when it is not the figure's: " << g.caption.front();

    // The caption's sentences: notes as sentences (a dangling separator
    // left out, a capital, a full stop), the array named once.
    struct caption_row {
        const char* name;
        sounding_caption from;
        const char* title;
        std::string caption_start;
    } rows[] = {
        {"raw notes", {"VES 3", {"line 20 R3 (ohm) -", "spread as planned;", "why?"}}, nullptr,
         "Line 20 R3 (ohm). Spread as planned. Why? Schlumberger array, readings: 17 used"},
        {"the array in the title", {"VES 3, Schlumberger, line B", {}}, nullptr, "Readings: 17 used, 0 masked. "},
        {"the array in a note", {"VES 3", {"schlumberger array, MN/2 1 m"}}, nullptr,
         "Schlumberger array, MN/2 1 m. Readings: 17 used"},
        {"a word holding the name is not the name", {"VES 3", {"Schlumbergers"}}, nullptr,
         "Schlumbergers. Schlumberger array, readings"},
        {"the array in the figure's title", {"", {}}, "Schlumberger sounding 4", "Readings: 17 used"},
    };
    for (const caption_row& r : rows) {
        plot_options o;
        o.has_title = r.title != nullptr;
        o.title = r.title ? r.title : "";
        figure_data c = data_of(all, o, &r.from);
        ASSERT_EQ(c.caption.size(), 1u) << r.name;
        EXPECT_EQ(c.caption[0].rfind(r.caption_start, 0), 0u) << r.name << ": " << c.caption[0];
    }
}

// The depth of investigation: the deepest over the readings in use of the
// median depth of investigation of each array over a uniform earth.
TEST(figure_data, depth_of_investigation)
{
    auto one = [](int type_digit, measurement m, bool masked = false) {
        const array_kind array_type = array_of_digit(type_digit);
        sounding s;
        m.masked = masked;
        s.m[1] = m;
        s.m[2] = m;
        s.m[2].spacing /= 2, s.m[2].inner /= 2;
        s.n = 2;
        return investigation_depth(array_type, s);
    };
    measurement pole, schlumberger, wenner, dipole1, dipole6, dipole20, four;
    pole.spacing = 100;
    schlumberger.spacing = 100, schlumberger.inner = 5;
    wenner.spacing = 150, wenner.inner = 50;
    dipole1.spacing = 15, dipole1.inner = 5;    // a = 10, n = 0.5: the n = 1 fraction
    dipole6.spacing = 40, dipole6.inner = 30;   // a = 10, n = 3
    dipole20.spacing = 110, dipole20.inner = 100;  // a = 10, n = 10: the n = 6 fraction
    four.c_plus = 0, four.c_minus = 100, four.p_plus = 40, four.p_minus = 60, four.spacing = 50;
    struct row {
        const char* name;
        double got, want;
    } rows[] = {
        {"pole-pole", one(1, pole), 35},
        {"Schlumberger", one(3, schlumberger), 0.190 * 200},
        {"Wenner", one(3, wenner), 0.173 * 300},
        {"dipole-dipole n below 1", one(2, dipole1), 0.139 * 30},
        {"dipole-dipole n = 3", one(2, dipole6), 0.192 * 80},
        {"dipole-dipole n = 10", one(2, dipole20), 0.216 * 220},
        {"four-pole", one(4, four), 19},
        {"every reading masked", one(3, schlumberger, true), 0},
    };
    for (const row& r : rows) EXPECT_NEAR(r.got, r.want, 1e-3) << r.name;
}

// The ranges table's "at bound" column: a fitted value on a bound marks
// its step or riser, pointing to the side its range reaches (or the nearer
// end); a range that only reaches a bound marks nothing on the staircase.
TEST(figure_data, values_at_a_bound_from_the_ranges_table)
{
    model_ranges ranges;
    ranges.nl = 3;
    struct row {
        const char* name;
        table_range range;
        at_bound want;
    } rows[] = {
        {"not at a bound", {80, 70, 90, false, false, false, false}, at_bound::no},
        {"range reaching a bound", {80, 1, 90, false, true, false, false}, at_bound::no},
        {"value on the low bound", {80, 80, 500, false, true, false, true}, at_bound::low},
        {"value on the high bound", {80, 10, 80, false, false, true, true}, at_bound::high},
        {"value on a bound, both ends reached: the nearer", {80, 79, 5000, false, true, true, true}, at_bound::low},
    };
    for (const row& r : rows) {
        ranges.r[1] = ranges.r[2] = ranges.r[3] = r.range;
        ranges.d[1] = ranges.d[2] = r.range;
        figure_data f = make_figure_data(read_report_text(make_report(3, model3, schlumberger_readings(model3, 0))),
                                         plot_options{}, &ranges);
        EXPECT_EQ(f.r_bound[2], r.want) << r.name;
        EXPECT_EQ(f.d_bound[1], r.want) << r.name;
    }
}
