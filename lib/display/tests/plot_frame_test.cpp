// SPDX-License-Identifier: Apache-2.0
// The plot frame: mapping, ticks of the logarithmic axes, the axis numbers
// and their placement, and the two error boxes.
#include "display_fixture.h"
#include "plot_frame.h"

#include <cmath>

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(plot_mapping, ends_of_the_ranges_and_the_inverse) {
    const plot_mapping m = make_plot_mapping(1, 1000, 0.25f, 250);
    EXPECT_NEAR(m.xscale, 446.0f / 3, 1e-4);
    EXPECT_FLOAT_EQ(plot_x(m, 1), 50);
    EXPECT_FLOAT_EQ(plot_x(m, 1000), 496);
    EXPECT_FLOAT_EQ(plot_y(m, 0.25f), 20);
    EXPECT_NEAR(plot_y(m, 250), 340, 1e-4);
    EXPECT_FLOAT_EQ(depth_at(m, 50), 1);
    EXPECT_FLOAT_EQ(resistivity_at(m, 20), 0.25f);
    for (float v : {1.5f, 7.0f, 42.0f, 999.0f})
        EXPECT_NEAR(depth_at(m, plot_x(m, v)) / v, 1, 1e-5) << v;
}

struct tick_case {
    float vmin, vmax;
    std::vector<float> values;  // expected tick values, in order
};

std::vector<float> mantissas(float decade, int from, int to) {
    std::vector<float> v;
    for (int k = from; k <= to; ++k)
        v.push_back(static_cast<float>(k) * decade);
    return v;
}

std::vector<float> join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Which mantissas of which decades get a tick; no tick at a range start that
// is a whole mantissa, one at a range end that is one.
const tick_case tick_cases[] = {
    {1, 1000, join({mantissas(1, 2, 9), mantissas(10, 1, 9), mantissas(100, 1, 9), {1000}})},
    {1, 10000, join({mantissas(1, 2, 9), mantissas(10, 1, 9), mantissas(100, 1, 9), mantissas(1000, 1, 9), {10000}})},
    {0.25f, 250, join({mantissas(0.1f, 3, 9), mantissas(1, 1, 9), mantissas(10, 1, 9), {100, 200}})},
    {20, 80, mantissas(10, 3, 8)},  // one decade: no ticks past the end
    {20, 5000, join({mantissas(10, 3, 9), mantissas(100, 1, 9), mantissas(1000, 1, 5)})},
    {1.5f, 1.9f, {}},
};

TEST(log_axis_ticks, mantissas_and_offsets) {
    for (const tick_case& c : tick_cases) {
        const std::vector<axis_tick> t = log_axis_ticks(c.vmin, c.vmax, 446);
        ASSERT_EQ(t.size(), c.values.size()) << c.vmin << " to " << c.vmax;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const float value = static_cast<float>(t[i].mantissa) * std::pow(10.0f, static_cast<float>(t[i].decade));
            EXPECT_NEAR(value / c.values[i], 1, 1e-5) << c.vmin << " to " << c.vmax << " tick " << i;
            EXPECT_NEAR(t[i].offset, std::log10(c.values[i] / c.vmin) * 446 / std::log10(c.vmax / c.vmin), 2e-3)
                << c.vmin << " to " << c.vmax << " tick " << i;
        }
    }
}

// The ticks on the screen: 3 units long, into the plot, at the offsets; the
// spaces between ticks stay empty.
TEST(draw_log_axis, tick_pixels_of_the_example_ranges) {
    for (const tick_case& c : tick_cases) {
        start_memory_kit("HERC.DEV");
        draw_log_axis(50, 496, 20, 20, c.vmin, c.vmax, -1);   // bottom, ticks up
        draw_log_axis(50, 50, 20, 340, c.vmin, c.vmax, 1);    // left, ticks right
        std::vector<bool> tick_x(720, false), tick_y(348, false);
        for (const axis_tick& t : log_axis_ticks(c.vmin, c.vmax, 446)) {
            const float x = 50 + t.offset;
            int col = 0, row = 0;
            world_to_pixel(x, 23, col, row);
            tick_x[static_cast<std::size_t>(col)] = true;
            for (float y : {21.0f, 22.0f, 23.0f})
                EXPECT_EQ(world_pixel(x, y), 1) << c.vmin << "-" << c.vmax << " bottom tick at " << x;
            EXPECT_EQ(world_pixel(x, 24), 0) << c.vmin << "-" << c.vmax << " bottom tick at " << x;
        }
        for (const axis_tick& t : log_axis_ticks(c.vmin, c.vmax, 320)) {
            const float y = 20 + t.offset;
            int col = 0, row = 0;
            world_to_pixel(53, y, col, row);
            tick_y[static_cast<std::size_t>(row)] = true;
            for (float x : {52.0f, 53.0f})
                EXPECT_EQ(world_pixel(x, y), 1) << c.vmin << "-" << c.vmax << " left tick at " << y;
            EXPECT_EQ(world_pixel(54, y), 0) << c.vmin << "-" << c.vmax << " left tick at " << y;
        }
        // Nothing at the tick ends but the ticks (the axis line is 2 pixels wide).
        int row23 = 0, col = 0;
        world_to_pixel(0, 23, col, row23);
        for (int x = 60; x <= 496; ++x)
            EXPECT_EQ(kit_pixel(x, row23) != 0, static_cast<bool>(tick_x[static_cast<std::size_t>(x)]))
                << c.vmin << "-" << c.vmax << " column " << x;
        int col53 = 0, row = 0;
        world_to_pixel(53, 0, col53, row);
        for (int r = 7; r <= 317; ++r)
            EXPECT_EQ(kit_pixel(col53, r) != 0, static_cast<bool>(tick_y[static_cast<std::size_t>(r)]))
                << c.vmin << "-" << c.vmax << " row " << r;
        // The axis line itself runs the whole length.
        for (float x = 50; x <= 496; x += 1)
            ASSERT_EQ(world_pixel(x, 20), 1) << x;
        end_graphics();
    }
}

TEST(draw_log_axis, ticks_of_top_and_right_axes_point_inward) {
    start_memory_kit("HERC.DEV");
    draw_log_axis(50, 496, 340, 340, 1, 1000, 1);
    draw_log_axis(496, 496, 20, 340, 1, 10000, -1);
    const float x = 50 + 446.0f / 3;  // 10 on the top axis
    EXPECT_EQ(world_pixel(x, 337), 1);
    EXPECT_EQ(world_pixel(x, 336), 0);
    const float y = 20 + 80;  // 10 on the right axis
    EXPECT_EQ(world_pixel(493, y), 1);
    EXPECT_EQ(world_pixel(492, y), 0);
    end_graphics();
}

// The number formats by magnitude, the point after whole numbers, the
// asterisks when the rounded number is too wide, and the 11-character field.
TEST(axis_label_field, formats_by_magnitude) {
    const struct {
        float value;
        const char* field;
    } cases[] = {
        {1, "\\1.\\       "},
        {7, "\\7.\\       "},
        {1000, "\\1000.\\    "},
        {250, "\\250.\\     "},
        {2.5f, "\\3.\\       "},        // halves round away from zero
        {9.7f, "\\**\\       "},        // 10 does not fit a width of 2
        {99.6f, "\\***\\      "},
        {12345, "\\12345.\\   "},
        {5.0e8f, "\\500000000.\\"},     // width 10 leaves no room for blanks
        {0.5f, "\\0.500\\    "},
        {0.25f, "\\0.250\\    "},
        {0.9996f, "\\1.000\\    "},
        {0.02f, "\\0.0200\\   "},
        {0.0012f, "\\0.00120\\  "},
        {0.00015f, "\\0.000150\\ "},
        {0.000012f, "\\0.0000120\\"},
        {0.000001f, "\\ 1.00E-06\\"},  // below the table: exponent form
    };
    for (const auto& c : cases)
        EXPECT_EQ(axis_label_field(c.value), c.field) << c.value;
    EXPECT_EQ(axis_label_field(1.0e9f), "");
    EXPECT_EQ(axis_label_field(3.0e9f), "");
}

struct ink_box {
    int left = 9999, right = -1, top = 9999, bottom = -1;
};

ink_box ink_of_frame() {
    ink_box b;
    for (int r = 0; r < kit_height(); ++r)
        for (int c = 0; c < kit_width(); ++c)
            if (kit_pixel(c, r)) {
                b.left = std::min(b.left, c);
                b.right = std::max(b.right, c);
                b.top = std::min(b.top, r);
                b.bottom = std::max(b.bottom, r);
            }
    return b;
}

// Placement from the text extent: centred under or beside the axis point,
// 3 units away from the axis.
TEST(draw_axis_label, placement_of_the_four_end_numbers) {
    const struct {
        float x, y, value, side;
        int kind;
        float centre;  // the axis coordinate the number is centred on
    } cases[] = {
        {50, 20, 1, 1, 1, 50},        // xmin under the bottom axis
        {492, 20, 1000, 1, 1, 492},   // xmax, centred 4 units left of the end
        {50, 20, 1, -1, 2, 20},       // ymin left of the left axis
        {50, 335, 10000, -1, 2, 335}, // ymax, 5 units below the top
        {50, 20, 0.25f, 0, 1, 50},    // any other side: above, right
        {50, 20, 250, 0, 2, 20},
    };
    for (const auto& c : cases) {
        start_memory_kit("HERC.DEV");
        draw_axis_label(c.x, c.y, c.value, 7, c.side, c.kind);
        const ink_box b = ink_of_frame();
        ASSERT_GE(b.right, 0) << c.value << " drew nothing";
        int col = 0, row = 0;
        if (c.kind == 1) {
            EXPECT_NEAR((b.left + b.right) / 2.0, c.centre, 1.0) << c.value;
            world_to_pixel(c.x, c.side == 1 ? c.y - 3 : c.y + 3 + 7, col, row);
            EXPECT_EQ(b.top, row) << c.value;
            world_to_pixel(c.x, c.side == 1 ? c.y - 3 - 7 : c.y + 3, col, row);
            EXPECT_EQ(b.bottom, row) << c.value;
        } else {
            EXPECT_NEAR(347 - (b.top + b.bottom) / 2.0, c.centre, 1.0) << c.value;
            if (c.side == -1) {
                world_to_pixel(c.x - 3, c.y, col, row);
                EXPECT_EQ(b.right, col) << c.value;
            } else {
                world_to_pixel(c.x + 3, c.y, col, row);
                EXPECT_EQ(b.left, col) << c.value;
            }
        }
        EXPECT_FALSE(kit_axis_error_shown());
        end_graphics();
    }
}

// The two refusals: the display is ended first, then the five console lines,
// nothing of the axis or number is drawn, and the run is marked to end.
TEST(plot_frame_errors, boxes_with_their_exact_lines) {
    const std::string value_box = "\a\a\a\n"
                                  "           ++++++++++++++++++++++++++\n"
                                  "           +  Error of Big Value    +\n"
                                  "           ++++++++++++++++++++++++++\n"
                                  "\a\a\a\a\a\n";
    const std::string coordinate_box = "\a\a\a\n"
                                       "           ++++++++++++++++++++++++++\n"
                                       "           +  Error of Coordinate   +\n"
                                       "           ++++++++++++++++++++++++++\n"
                                       "\a\a\a\a\a\n";
    {
        start_memory_kit("HERC.DEV");
        const std::vector<std::uint8_t> before = kit_framebuffer();
        CaptureStdout();
        draw_axis_label(50, 20, 1.0e9f, 7, 1, 1);
        EXPECT_EQ(GetCapturedStdout(), value_box);
        EXPECT_EQ(kit_framebuffer(), before);
        EXPECT_TRUE(kit_axis_error_shown());
        float x = 0, y = 0;
        int b = 0;
        EXPECT_FALSE(read_locator(x, y, b));
    }
    {
        // After valid axes, a slanted one still brings the box.
        start_memory_kit("IBMV.DEV");
        draw_log_axis(50, 496, 20, 20, 1, 1000, -1);
        draw_log_axis(50, 50, 20, 340, 1, 1000, 1);
        EXPECT_FALSE(kit_axis_error_shown());
        const std::vector<std::uint8_t> before = kit_framebuffer();
        CaptureStdout();
        draw_log_axis(50, 496, 20, 340, 1, 1000, 1);
        EXPECT_EQ(GetCapturedStdout(), coordinate_box);
        EXPECT_EQ(kit_framebuffer(), before);
        EXPECT_TRUE(kit_axis_error_shown());
    }
    for (const std::string& line : {value_box.substr(4, 38), coordinate_box.substr(43, 38)})
        EXPECT_EQ(line.size(), 38u);  // 37 characters and the line end
}

}  // namespace
