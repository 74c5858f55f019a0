// SPDX-License-Identifier: Apache-2.0
// rovaplot's chargeability panel: drawn under the plot where the report has
// chargeabilities, the chargeable layer's step standing above the others in
// the staircase's colour, the caption naming the unit and the IP misfit; a
// report without chargeabilities has no panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "apparent_chargeability.h"
#include "ip_panel.h"
#include "picture_probe.h"
#include "plot_run.h"
#include "report_write.h"
#include "test_files.h"

namespace {

// A Schlumberger report of a clay of 60 mV/V under 5 mV/V, its readings'
// chargeabilities those of the model.
std::string chargeable_report(bool with_ip)
{
    layer_model model;
    model.nl = 3;
    model.d = {0, 3, 15};
    model.r = {0, 150, 20, 300};
    model.has_m = with_ip;
    model.m = {0, 5, 60, 5};
    sounding s;
    s.n = 20;
    for (int i = 1; i <= s.n; ++i) {
        measurement& x = s.m[static_cast<std::size_t>(i)];
        x.spacing = 1.5f * std::pow(200.0f / 1.5f, static_cast<float>(i - 1) / 19.0f);
        x.inner = x.spacing / 5;
        x.has_ma = with_ip;
    }
    settings set;
    set.array_type = array_kind::symmetric;
    set.rms_method = 1;
    float rms = 0;
    report_values(set, model, s, rms);
    for (int i = 1; i <= s.n; ++i) {
        measurement& x = s.m[static_cast<std::size_t>(i)];
        x.observed = x.calculated;
        x.ma = x.ma_calculated;
        x.ma_error = with_ip ? 0.5f : 0.0f;
    }
    return report_text(array_kind::symmetric, model, s, rms);
}

// The rows of the band from y0 down where some pixel is the staircase's blue.
std::vector<int> blue_rows(const png_pixels& p, int y0)
{
    std::vector<int> rows;
    for (int y = y0; y < p.height; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < p.width; ++x) {
            const rgb c = p.at(x, y);
            run = c.b > 110 && c.r < 80 && c.g < 110 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > 20) rows.push_back(y);  // a step, not a marker or a letter
    }
    return rows;
}

png_pixels plotted(const temp_folder& tmp, const std::string& report)
{
    write_file(tmp.file("r.crd"), report);
    std::string in = tmp.file("r.crd"), out = tmp.file("r.png");
    std::vector<std::string> args = {"rovaplot", in, out, "--size", "800x700"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream o, e;
    EXPECT_EQ(rovaplot_run(static_cast<int>(argv.size()), argv.data(), o, e), 0) << e.str();
    auto png = read_png(out);
    EXPECT_TRUE(png.has_value());
    return png ? *png : png_pixels{};
}

TEST(ip_panel, chargeable_layer_stands_out_under_the_plot)
{
    temp_folder tmp;
    const png_pixels p = plotted(tmp, chargeable_report(true));
    const int band = static_cast<int>(p.height * (1.0 - ip_panel_share));
    const std::vector<int> rows = blue_rows(p, band);
    ASSERT_FALSE(rows.empty());
    // The clay's step high in the panel, the others low: two groups of rows
    // apart by more than a third of the band.
    const int top = rows.front(), bottom = rows.back();
    EXPECT_GT(bottom - top, (p.height - band) / 3) << top << " " << bottom;

    const report_contents report = read_report_text(chargeable_report(true));
    const ip_panel_data d = make_ip_panel_data(report);
    EXPECT_TRUE(d.calculated);
    EXPECT_LT(d.misfit.rms, 0.05);
    EXPECT_EQ(ip_panel_caption(d).rfind("Chargeability in mV/V: IP RMS 0.0", 0), 0u) << ip_panel_caption(d);
}

TEST(ip_panel, no_panel_without_chargeabilities)
{
    const report_contents report = read_report_text(chargeable_report(false));
    EXPECT_FALSE(report_has_ip(report));
    // Its picture is the figure alone, over the whole height: the panel's
    // band holds no step of a chargeability staircase.
    temp_folder tmp;
    const png_pixels without = plotted(tmp, chargeable_report(false));
    const png_pixels with = plotted(tmp, chargeable_report(true));
    const int band = static_cast<int>(with.height * (1.0 - ip_panel_share));
    EXPECT_LT(blue_rows(without, band).size(), blue_rows(with, band).size());
}

}  // namespace
