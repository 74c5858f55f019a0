// SPDX-License-Identifier: Apache-2.0
// The staircase: an edit leaves exactly the picture that a fresh drawing of
// the edited model gives on the same background, on both devices.
#include "display_fixture.h"

#include <cmath>

#include "kit_internal.h"
#include "staircase.h"

namespace {

const char* const both_devices[] = {"HERC.DEV", "IBMV.DEV"};

layer_model model_of(std::vector<float> d, std::vector<float> r) {
    layer_model m;
    m.nl = static_cast<int>(r.size());
    for (std::size_t i = 0; i < d.size(); ++i)
        m.d[i + 1] = d[i];
    for (std::size_t i = 0; i < r.size(); ++i)
        m.r[i + 1] = r[i];
    return m;
}

// The background the staircase lies on: axes, observed markers and a few
// circles of a calculated curve, some of them under the staircase.
void draw_background(const plot_mapping& m) {
    set_line_width(3);
    move_to(1, 1);
    line_by(505, 0), line_by(0, 344), line_by(-505, 0), line_by(0, -344);
    draw_log_axis(50, 496, 20, 20, m.xmin, m.xmax, -1);
    draw_log_axis(50, 496, 340, 340, m.xmin, m.xmax, 1);
    draw_log_axis(50, 50, 20, 340, m.ymin, m.ymax, 1);
    draw_log_axis(496, 496, 20, 340, m.ymin, m.ymax, -1);
    set_line_width(2);
    for (float v : {1.5f, 3.0f, 8.0f, 20.0f, 60.0f}) {
        move_to(plot_x(m, v), plot_y(m, v * 7));
        move_by(-3, -3);
        line_by(6, 0), line_by(0, 4), line_by(-6, 0), line_by(0, -4);
        move_to(plot_x(m, v), plot_y(m, v * 7));
        fill_area(max_colour() == 1 ? 1 : 2);
    }
    set_line_width(1);
    set_xor(1);
    for (float v : {1.2f, 2.0f, 5.0f, 12.0f, 100.0f}) {
        move_to(plot_x(m, v), plot_y(m, 40));
        draw_circle(2);
    }
    set_xor(0);
}

// The pointer at the centre of a pixel, as the window presenter reports it.
pointer_state pointer_at(const plot_mapping& m, float depth, float resistivity) {
    int c = 0, r = 0;
    world_to_pixel(plot_x(m, depth), plot_y(m, resistivity), c, r);
    pointer_state p;
    pixel_to_world(c, r, p.px, p.py);
    p.depth = depth_at(m, p.px);
    p.resistivity = resistivity_at(m, p.py);
    return p;
}

struct edit_case {
    const char* what;
    bool depth;  // interface edit, else resistivity edit
    int k;
    float pointer_depth, pointer_resistivity;
};

const std::vector<float> depths5{2, 5, 12, 30}, resistivities5{10, 200, 40, 900, 300};

const edit_case edits5[] = {
    {"top layer up", false, 0, 3, 80},
    {"layer 3 down", false, 2, 8, 15},
    {"layer 4 below its neighbours", false, 3, 20, 11},
    {"half-space", false, 4, 40, 2000},
    {"first interface, from the left axis", true, 0, 1.4f, 50},
    {"interface 2 deeper", true, 1, 8, 50},
    {"deepest interface, step to the right axis", true, 3, 60, 50},
    {"deepest interface shallower", true, 3, 14, 50},
};

struct staircase_on : ::testing::TestWithParam<const char*> {
    void TearDown() override { end_graphics(); }
};

TEST_P(staircase_on, edit_equals_a_fresh_drawing) {
    for (const edit_case& e : edits5) {
        start_memory_kit(GetParam());
        const plot_mapping m = make_plot_mapping(1, 100, 1, 10000);
        draw_background(m);
        const std::vector<std::uint8_t> background = kit_framebuffer();

        layer_model model = model_of(depths5, resistivities5);
        draw_staircase(model, m);
        const pointer_state p = pointer_at(m, e.pointer_depth, e.pointer_resistivity);
        if (e.depth)
            edit_interface_depth(e.k, model, m, p);
        else
            edit_layer_resistivity(e.k, model, m, p);
        EXPECT_FALSE(kit().xor_mode) << e.what;
        const std::vector<std::uint8_t> edited = kit_framebuffer();

        layer_model expected = model_of(depths5, resistivities5);
        if (e.depth)
            expected.d[static_cast<std::size_t>(e.k + 1)] = p.depth;
        else
            expected.r[static_cast<std::size_t>(e.k + 1)] = p.resistivity;
        EXPECT_EQ(model.d, expected.d) << e.what;
        EXPECT_EQ(model.r, expected.r) << e.what;

        kit().pixels = background;
        draw_staircase(expected, m);
        EXPECT_EQ(first_difference(edited, kit_framebuffer()), "") << e.what;
        EXPECT_NE(edited, background) << e.what;

        // Drawing the edited staircase once more gives back the background.
        kit().pixels = edited;
        draw_staircase(model, m);
        EXPECT_EQ(first_difference(kit_framebuffer(), background), "") << e.what;
    }
}

TEST_P(staircase_on, series_of_edits_and_repeated_edits) {
    start_memory_kit(GetParam());
    const plot_mapping m = make_plot_mapping(0.25f, 250, 1, 10000);
    draw_background(m);
    const std::vector<std::uint8_t> background = kit_framebuffer();
    layer_model model = model_of({0.8f, 3, 9}, {30, 300, 20, 5000});
    draw_staircase(model, m);
    for (const edit_case& e : {edit_case{"", false, 1, 2, 1000}, {"", true, 2, 20, 0}, {"", true, 2, 20, 0},
                               {"", false, 0, 0.5f, 5}, {"", false, 0, 0.5f, 5}, {"", true, 0, 0.4f, 0},
                               {"", false, 3, 100, 3}})
        for (int twice = 0; twice < 2; ++twice) {
            const pointer_state p = pointer_at(m, e.pointer_depth, e.depth ? 100 : e.pointer_resistivity);
            if (e.depth)
                edit_interface_depth(e.k, model, m, p);
            else
                edit_layer_resistivity(e.k, model, m, p);
        }
    const std::vector<std::uint8_t> edited = kit_framebuffer();
    kit().pixels = background;
    draw_staircase(model, m);
    EXPECT_EQ(first_difference(edited, kit_framebuffer()), "");
}

// Interfaces that share a pixel column (a thin layer from an earlier report,
// or one moved next to its neighbour) overlap on the screen; every edit must
// still leave exactly a fresh drawing of the stored model.
TEST_P(staircase_on, interfaces_in_one_pixel_column) {
    const plot_mapping m = make_plot_mapping(1, 1000, 1, 10000);
    struct thin_case {
        const char* what;
        std::vector<float> d, r;
    };
    const thin_case models[] = {
        {"thin resistive layer 3", {3, 10, 10.02f, 100}, {20, 200, 5000, 50, 800}},
        {"thin conductive layer 2", {3, 3.003f, 30, 100}, {300, 2, 900, 50, 800}},
        {"three in one column", {5, 5.01f, 5.02f, 200}, {100, 10, 3000, 30, 1000}},
        {"equal depths", {20, 20, 60, 300}, {10, 1000, 100, 3000, 40}},
    };
    for (const thin_case& t : models) {
        const int nl = static_cast<int>(t.r.size());
        for (int k = 0; k < nl; ++k)
            for (bool depth : {false, true}) {
                if (depth && k > nl - 2)
                    continue;
                start_memory_kit(GetParam());
                draw_background(m);
                const std::vector<std::uint8_t> background = kit_framebuffer();
                layer_model model = model_of(t.d, t.r);
                draw_staircase(model, m);
                const float at_depth = k == 0 ? 2.0f : model.d[static_cast<std::size_t>(k)] * 1.5f;
                const pointer_state p = pointer_at(m, std::min(at_depth, 900.0f), 333);
                if (depth)
                    edit_interface_depth(k, model, m, p);
                else
                    edit_layer_resistivity(k, model, m, p);
                const std::vector<std::uint8_t> edited = kit_framebuffer();
                kit().pixels = background;
                draw_staircase(model, m);
                EXPECT_EQ(first_difference(edited, kit_framebuffer()), "")
                    << t.what << (depth ? ": interface edit k = " : ": layer edit k = ") << k;
                end_graphics();
            }
    }
}

// k outside its range changes neither the model nor the screen; the
// exclusive-or mode is still left off.
TEST_P(staircase_on, k_out_of_range_changes_nothing) {
    start_memory_kit(GetParam());
    const plot_mapping m = make_plot_mapping(1, 100, 1, 10000);
    layer_model model = model_of(depths5, resistivities5);
    draw_staircase(model, m);
    const std::vector<std::uint8_t> before = kit_framebuffer();
    const layer_model kept = model;
    const pointer_state p = pointer_at(m, 7, 77);
    for (int k : {-1, 5, 6, 100}) {
        edit_layer_resistivity(k, model, m, p);
        EXPECT_FALSE(kit().xor_mode);
    }
    for (int k : {-1, 4, 5}) {
        edit_interface_depth(k, model, m, p);
        EXPECT_FALSE(kit().xor_mode);
    }
    EXPECT_EQ(model.d, kept.d);
    EXPECT_EQ(model.r, kept.r);
    EXPECT_EQ(kit_framebuffer(), before);
}

held_marks held_of(std::vector<int> r, std::vector<int> d) {
    held_marks h;
    for (int i : r)
        h.r[static_cast<std::size_t>(i)] = true;
    for (int k : d)
        h.d[static_cast<std::size_t>(k)] = true;
    return h;
}

// A split or a merge leaves the picture of a fresh drawing of the new model
// with its marks, the parts below renumbered with their holds; drawn again
// it gives back the background. Refused ones change and draw nothing.
TEST_P(staircase_on, split_and_merge_equal_a_fresh_drawing) {
    struct row {
        const char* what;
        bool split;
        int k;
        float depth;  // split only
        std::vector<float> d, r;  // the model after it (the same when refused)
        std::vector<int> held_r, held_d;
    } rows[] = {
        // from depths 2, 5, 12, 30, resistivities 10, 200, 40, 900, 300, r3 and d3 held
        {"split the top layer", true, 0, 1.5f, {1.5f, 2, 5, 12, 30}, {10, 10, 200, 40, 900, 300},
         {4}, {4}},
        {"split held layer 3", true, 2, 8, {2, 5, 8, 12, 30}, {10, 200, 40, 40, 900, 300},
         {3, 4}, {4}},
        {"split the half-space", true, 4, 60, {2, 5, 12, 30, 60}, {10, 200, 40, 900, 300, 300},
         {3}, {3}},
        {"split at an interface", true, 2, 5, {2, 5, 12, 30}, {10, 200, 40, 900, 300}, {3}, {3}},
        {"split below the layer", true, 2, 13, {2, 5, 12, 30}, {10, 200, 40, 900, 300}, {3}, {3}},
        {"merge interface 1, layer 2 longer", false, 0, 0, {5, 12, 30}, {200, 40, 900, 300},
         {2}, {2}},
        {"merge interface 2, layer 2 longer", false, 1, 0, {2, 12, 30}, {10, 200, 900, 300},
         {}, {2}},
        {"merge held interface 3", false, 2, 0, {2, 5, 30}, {10, 200, 900, 300}, {}, {}},
        {"merge into the half-space", false, 3, 0, {2, 5, 12}, {10, 200, 40, 300}, {3}, {3}},
    };
    for (const row& e : rows) {
        start_memory_kit(GetParam());
        const plot_mapping m = make_plot_mapping(1, 100, 1, 10000);
        draw_background(m);
        const std::vector<std::uint8_t> background = kit_framebuffer();
        layer_model model = model_of(depths5, resistivities5);
        held_marks held = held_of({3}, {3});
        draw_staircase(model, m, held);
        const std::vector<std::uint8_t> before = kit_framebuffer();
        const bool done = e.split ? split_layer(e.k, model, held, m, e.depth)
                                  : merge_interface(e.k, model, held, m);
        EXPECT_FALSE(kit().xor_mode) << e.what;
        const layer_model expected = model_of(e.d, e.r);
        EXPECT_EQ(done, expected.nl != 5) << e.what;
        EXPECT_TRUE(same_model(model, expected)) << e.what;
        const held_marks expected_held = held_of(e.held_r, e.held_d);
        EXPECT_EQ(held.r, expected_held.r) << e.what;
        EXPECT_EQ(held.d, expected_held.d) << e.what;
        const std::vector<std::uint8_t> changed = kit_framebuffer();
        if (!done) {
            EXPECT_EQ(changed, before) << e.what;
        }
        kit().pixels = background;
        draw_staircase(expected, m, expected_held);
        EXPECT_EQ(first_difference(changed, kit_framebuffer()), "") << e.what;
        kit().pixels = changed;
        draw_staircase(model, m, held);
        EXPECT_EQ(first_difference(kit_framebuffer(), background), "") << e.what;
        end_graphics();
    }
}

// No split beyond ten layers, no merge below two.
TEST(staircase, split_and_merge_within_the_layer_counts) {
    start_memory_kit("HERC.DEV");
    const plot_mapping m = make_plot_mapping(1, 1000, 1, 10000);
    layer_model ten = model_of({2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    layer_model two = model_of({10}, {50, 500});
    held_marks held;
    EXPECT_FALSE(split_layer(9, ten, held, m, 100));
    EXPECT_EQ(ten.nl, 10);
    EXPECT_FALSE(merge_interface(0, two, held, m));
    EXPECT_EQ(two.nl, 2);
    EXPECT_TRUE(split_layer(1, two, held, m, 100));
    EXPECT_TRUE(same_model(two, model_of({10, 100}, {50, 500, 500})));
    EXPECT_TRUE(merge_interface(0, ten, held, m));  // 1-2 m is longer on the plot than 2-3 m
    EXPECT_TRUE(same_model(ten, model_of({3, 4, 5, 6, 7, 8, 9, 10}, {1, 3, 4, 5, 6, 7, 8, 9, 10})));
    end_graphics();
}

// The staircase runs from the left axis to the right one, a step per layer at
// its resistivity and a riser at each interface.
TEST(staircase, whole_drawing_geometry) {
    start_memory_kit("HERC.DEV");
    const plot_mapping m = make_plot_mapping(1, 100, 1, 10000);
    const layer_model model = model_of(depths5, resistivities5);
    draw_staircase(model, m);
    // From just inside the left axis to just inside the right one.
    EXPECT_EQ(world_pixel(53, plot_y(m, 10)), 1);
    EXPECT_EQ(world_pixel(51, plot_y(m, 10)), 0);
    EXPECT_EQ(world_pixel(493, plot_y(m, 300)), 1);
    EXPECT_EQ(world_pixel(495, plot_y(m, 300)), 0);
    EXPECT_EQ(world_pixel(plot_x(m, 3.5f), plot_y(m, 200)), 1);   // step of layer 2
    EXPECT_EQ(world_pixel(plot_x(m, 12), plot_y(m, 100)), 1);     // riser of interface 3
    EXPECT_EQ(world_pixel(plot_x(m, 3.5f), plot_y(m, 10)), 0);
    EXPECT_FALSE(kit().xor_mode);
    end_graphics();
}

// Two layers: the one interface is also the deepest; its edit ends at the
// right axis.
TEST(staircase, two_layers) {
    start_memory_kit("HERC.DEV");
    const plot_mapping m = make_plot_mapping(1, 100, 1, 10000);
    layer_model model = model_of({10}, {50, 500});
    draw_staircase(model, m);
    edit_interface_depth(0, model, m, pointer_at(m, 30, 1));
    edit_layer_resistivity(1, model, m, pointer_at(m, 50, 5000));
    const std::vector<std::uint8_t> edited = kit_framebuffer();
    std::fill(kit().pixels.begin(), kit().pixels.end(), 0);
    draw_staircase(model, m);
    EXPECT_EQ(first_difference(edited, kit_framebuffer()), "");
    end_graphics();
}

// A layer at a range end and an interface at the left end are drawn inside
// the plot, so that the axis lines stay whole; an interface between two
// layers of one resistivity (a split) shows ticks above and below the step.
TEST_P(staircase_on, edges_and_flat_interfaces) {
    start_memory_kit(GetParam());
    const plot_mapping m = make_plot_mapping(1, 100, 1, 10000);
    draw_background(m);
    const std::vector<std::uint8_t> axes = kit_framebuffer();
    // layer 2 at ymax, layer 4 at ymin, interface 1 at xmin; layers 3 and 4 of one value
    const layer_model model = model_of({1, 5, 12, 30}, {10, 10000, 1, 1, 300});
    draw_staircase(model, m);
    int top_axis_lost = 0, bottom_axis_lost = 0, left_axis_lost = 0, right_axis_lost = 0;
    for (int c = 0; c < kit_width(); ++c)
        for (int r = 0; r < kit_height(); ++r) {
            const std::size_t at = static_cast<std::size_t>(r * kit_width() + c);
            float x = 0, y = 0;
            pixel_to_world(c, r, x, y);
            if (axes[at] == 0 || kit_framebuffer()[at] != 0)
                continue;
            if (std::fabs(y - 340) < 2 && x > 60 && x < 480) ++top_axis_lost;
            if (std::fabs(y - 20) < 2 && x > 60 && x < 480) ++bottom_axis_lost;
            if (std::fabs(x - 50) < 2 && y > 30 && y < 330) ++left_axis_lost;
            if (std::fabs(x - 496) < 2 && y > 30 && y < 330) ++right_axis_lost;
        }
    EXPECT_EQ(top_axis_lost, 0);
    EXPECT_EQ(bottom_axis_lost, 0);
    EXPECT_EQ(left_axis_lost, 0);
    EXPECT_EQ(right_axis_lost, 0);
    // The step of layer 2 stands just under the top axis, that of 4 over the bottom one.
    EXPECT_NE(world_pixel(plot_x(m, 2.5f), 336), 0);
    EXPECT_NE(world_pixel(plot_x(m, 20), 24), 0);
    // The ticks of interface 3 (12 m) between layers 3 and 4.
    const float x12 = plot_x(m, 12), y1 = plot_bottom + 4;  // the step of ymin, clear of the ticks
    const std::vector<std::uint8_t> drawn = kit_framebuffer();
    int tick = 0;
    for (float dy : {4.5f}) {  // the one above: the one below would cross the bottom axis
        int c = 0, r = 0;
        world_to_pixel(x12, y1 + dy, c, r);
        tick += drawn[static_cast<std::size_t>(r * kit_width() + c)] !=
                axes[static_cast<std::size_t>(r * kit_width() + c)];
    }
    EXPECT_EQ(tick, 1);
    draw_staircase(model, m);
    EXPECT_EQ(first_difference(kit_framebuffer(), axes), "");
    end_graphics();
}

// Held and at-bound parts are marked by shapes of their own: the two marks
// of one part cover different pixels, and each is removed by drawing it again.
TEST_P(staircase_on, held_and_bound_marks_differ) {
    start_memory_kit(GetParam());
    const plot_mapping m = make_plot_mapping(1, 100, 1, 10000);
    const layer_model model = model_of(depths5, resistivities5);
    draw_staircase(model, m);
    const std::vector<std::uint8_t> plain = kit_framebuffer();
    held_marks held;
    toggle_resistivity_mark(1, model, m);
    toggle_depth_mark(2, model, m);
    const std::vector<std::uint8_t> with_held = kit_framebuffer();
    toggle_resistivity_mark(1, model, m);
    toggle_depth_mark(2, model, m);
    std::array<bool, max_layers + 1> r{}, d{};
    r[2] = true;
    d[3] = true;
    set_bound_marks(model, m, held, r, d);
    const std::vector<std::uint8_t> with_bound = kit_framebuffer();
    auto count = [&](const std::vector<std::uint8_t>& a) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != plain[i];
        return n;
    };
    int both = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        both += with_held[i] != plain[i] && with_bound[i] != plain[i];
    EXPECT_GT(count(with_held), 20);
    EXPECT_GT(count(with_bound), 14);
    EXPECT_LT(both, 4) << "the held and the bound marks share their pixels";
    set_bound_marks(model, m, held, {}, {});
    EXPECT_EQ(first_difference(kit_framebuffer(), plain), "");
    end_graphics();
}

std::string device_label(const ::testing::TestParamInfo<const char*>& p) {
    return std::string(p.param).substr(0, 4);
}

INSTANTIATE_TEST_SUITE_P(devices, staircase_on, ::testing::ValuesIn(both_devices), device_label);

}  // namespace
