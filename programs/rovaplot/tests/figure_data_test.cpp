// What the figure shows, before anything is drawn: the misfit named by its
// method, the axes around the data and the model, the title, the numbers of
// the table.
#include <gtest/gtest.h>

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

figure_data data_of(const std::string& report, const plot_options& o = {})
{
    return make_figure_data(read_report_text(report), o, nullptr);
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
    };
    ASSERT_NE(rms_of(log_report), rms_of(linear_report));
    for (const row& r : rows) EXPECT_EQ(data_of(r.report).misfit, r.misfit) << r.name;
}

// Whole decades around every reading, value and layer; the options' ranges
// as given.
TEST(figure_data, axes_title_and_array)
{
    sounding s = schlumberger_readings(model3, 0);
    figure_data f = data_of(make_report(3, model3, s));
    EXPECT_DOUBLE_EQ(f.x.min, 1);
    EXPECT_DOUBLE_EQ(f.x.max, 1000);
    EXPECT_DOUBLE_EQ(f.y.min, 10);
    EXPECT_DOUBLE_EQ(f.y.max, 1000);
    EXPECT_EQ(f.array_name, "Schlumberger");
    EXPECT_EQ(f.x_title, "AB/2 (m)");
    EXPECT_EQ(f.x_model_title, "depth (m)");
    for (int i = 1; i <= f.snd.n; ++i)
        EXPECT_EQ(f.snd.m[static_cast<std::size_t>(i)].calculated,
                  s.m[static_cast<std::size_t>(i)].calculated) << "the report's own values";

    // A deep interface and a resistive half-space widen the axes; a value on
    // a decade gets room beyond it.
    layer_model deep = model_of({4, 3000}, {80, 12, 100000});
    figure_data g = data_of(make_report(3, deep, schlumberger_readings(deep, 0)));
    EXPECT_DOUBLE_EQ(g.x.max, 10000);
    EXPECT_DOUBLE_EQ(g.y.max, 1000000);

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
