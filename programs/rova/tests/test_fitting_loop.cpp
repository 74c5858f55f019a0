// SPDX-License-Identifier: Apache-2.0
// The fitting loop driven by scripted pointer samples through the memory
// presenter: what each pass reads, edits, solves and draws.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "arrays.h"
#include "fitting_loop.h"
#include "fortran_write.h"
#include "guide.h"
#include "kit.h"
#include "loop_test_util.h"
#include "misfit.h"
#include "present_memory.h"
#include "report_write.h"
#include "resistivity_transform.h"
#include "report_values.h"

// The model the computations below use.
static forward_model calc_model;

namespace {

// A Hercules run over 1-1000 m and 1-10000 ohm-m with the model
// d = 2, 5, 12, 30 and r = 100, 20, 300, 50, 1000.
run_store model_run(int type_digit = 3)
{
    const array_kind array_type = array_of_digit(type_digit);
    run_store run;
    settings& s = run.set;
    s.input_type = 2;
    s.array_type = array_type;
    s.monitor = 1;
    s.rms_method = 1;
    s.xmin = 1, s.xmax = 1000, s.ymin = 1, s.ymax = 10000;
    s.nlayer = 5;
    run.data_source = source_report;  // the model is given, not made
    layer_model& m = run.model;
    m.nl = 5;
    const float d[] = {0, 2, 5, 12, 30}, r[] = {0, 100, 20, 300, 50, 1000};
    for (int i = 1; i <= 4; ++i) m.d[static_cast<std::size_t>(i)] = d[i];
    for (int i = 1; i <= 5; ++i) m.r[static_cast<std::size_t>(i)] = r[i];
    sounding& snd = run.snd;
    const float ab2[] = {3, 10, 10, 30, 100}, mn2[] = {1, 1, 3, 3, 10};
    snd.n = 5;
    for (int i = 1; i <= 5; ++i) {
        measurement& me = snd.m[static_cast<std::size_t>(i)];
        me.spacing = ab2[i - 1];
        me.inner = mn2[i - 1];
        me.observed = 100;
        me.plot_distance = (me.spacing + me.inner) * 0.5f;
    }
    return run;
}

// Runs one pass per sample; true while the loop goes on.
bool passes(run_store& run, loop_state& st, int count)
{
    loop_end end{};
    for (int i = 0; i < count; ++i)
        if (!fitting_pass(run, st, end)) return false;
    return true;
}

locator_sample at(float x, float y, int buttons = 0) { return {x, y, buttons}; }

}  // namespace

// The readouts follow the pointer left of x = 500 and below y = 345 only.
TEST(fitting_loop, readouts_follow_the_pointer_inside_the_plot_side)
{
    run_store run = model_run();
    loop_state st;
    start_screen(run, st, {at(50, 20), at(499.9f, 100), at(500, 200), at(30, 100)});
    ASSERT_TRUE(passes(run, st, 1));
    EXPECT_EQ(st.texts.depth, fortran_f(1.0, 14, 4));  // the corner reads xmin ...
    EXPECT_EQ(st.texts.resi, fortran_f(1.0, 14, 4));   // ... and ymin
    ASSERT_TRUE(passes(run, st, 1));
    std::string at_499 = st.texts.depth;
    EXPECT_EQ(at_499, fortran_f(depth_at(st.map, 499.9f), 14, 4));
    ASSERT_TRUE(passes(run, st, 1));
    EXPECT_EQ(st.texts.depth, at_499);  // x = 500: unchanged
    ASSERT_TRUE(passes(run, st, 1));
    EXPECT_LT(depth_at(st.map, 30), 1.0f);  // left of the axis: below xmin, still shown
    EXPECT_EQ(st.texts.depth, fortran_f(depth_at(st.map, 30), 14, 4));
    end_graphics();
}

// A right-button rest moves the interface nearest on the log scale.
TEST(fitting_loop, depth_edit_moves_the_nearest_interface)
{
    struct row { float depth; int moved; } rows[] = {{7, 2}, {8, 3}, {1.5f, 1}, {100, 4}};
    for (const row& r : rows) {
        run_store run = model_run();
        loop_state st;
        plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);
        float px = px_for_depth(map, r.depth);
        start_screen(run, st, {at(px, 200, button_right), at(px, 200, button_right)});
        ASSERT_TRUE(passes(run, st, 2));
        for (int i = 1; i <= 4; ++i) {
            float before = model_run().model.d[static_cast<std::size_t>(i)];
            if (i == r.moved)
                EXPECT_FLOAT_EQ(run.model.d[static_cast<std::size_t>(i)], r.depth) << r.depth;
            else
                EXPECT_EQ(run.model.d[static_cast<std::size_t>(i)], before) << r.depth << " " << i;
        }
        end_graphics();
    }
}

// Models of two and three layers: the one interface of two layers moves to
// any depth of the plot, the resistivity edit finds each layer, and the
// report holds the edited model.
TEST(fitting_loop, two_and_three_layers)
{
    plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);
    struct row { int nl; float depth; int moved; float rho_depth; int layer; } rows[] = {
        {2, 1.5f, 1, 3, 2},  {2, 700, 1, 50, 1}, {2, 20, 1, 900, 2},
        {3, 1.5f, 1, 30, 3}, {3, 20, 2, 3, 1},
    };
    for (const row& r : rows) {
        run_store run = model_run();
        run.set.nlayer = r.nl;
        layer_model& m = run.model;
        m = layer_model{};
        m.nl = r.nl;
        m.d[1] = 4;
        if (r.nl == 3) m.d[2] = 10;
        m.r[1] = 100, m.r[2] = 20, m.r[3] = 300;
        if (r.nl == 2) m.r[3] = 0;
        layer_model before = m;
        loop_state st;
        float px = px_for_depth(map, r.depth), rx = px_for_depth(map, r.rho_depth);
        start_screen(run, st, {at(px, 200, button_right), at(px, 200, button_right),
                               at(rx, 150, button_left), at(rx, 150, button_left)});
        ASSERT_TRUE(passes(run, st, 4));
        for (int i = 1; i < r.nl; ++i) {
            if (i == r.moved) EXPECT_NEAR(m.d[static_cast<std::size_t>(i)], r.depth, r.depth * 1e-5f) << r.nl << " " << r.depth;
            else EXPECT_EQ(m.d[static_cast<std::size_t>(i)], before.d[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(m.d[static_cast<std::size_t>(r.nl)], 0.0f);
        for (int i = 1; i <= r.nl; ++i) {
            if (i == r.layer) EXPECT_FLOAT_EQ(m.r[static_cast<std::size_t>(i)], resistivity_at(map, 150));
            else EXPECT_EQ(m.r[static_cast<std::size_t>(i)], before.r[static_cast<std::size_t>(i)]) << r.nl << " " << i;
        }
        end_graphics();
    }
}

// A left-button rest sets the resistivity of the layer holding the depth.
TEST(fitting_loop, resistivity_edit_finds_the_layer)
{
    plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);
    struct row { float px; int layer; } rows[] = {
        {px_for_depth(map, 12), 4}, {px_for_depth(map, 40), 5}, {px_for_depth(map, 1.5f), 1},
        {498, 0},  // at xmax or beyond: nothing
        {30, 0},   // left of the axis: nothing
    };
    for (const row& r : rows) {
        run_store run = model_run();
        loop_state st;
        start_screen(run, st, {at(r.px, 200, button_left), at(r.px, 200, button_left)});
        ASSERT_TRUE(passes(run, st, 2));
        for (int i = 1; i <= 5; ++i) {
            float before = model_run().model.r[static_cast<std::size_t>(i)];
            if (i == r.layer)
                EXPECT_FLOAT_EQ(run.model.r[static_cast<std::size_t>(i)], resistivity_at(map, 200));
            else
                EXPECT_EQ(run.model.r[static_cast<std::size_t>(i)], before) << r.px << " " << i;
        }
        end_graphics();
    }
}

// A moving pointer or a changed button does nothing; a rest acts.
TEST(fitting_loop, acts_only_on_a_resting_pointer)
{
    run_store run = model_run();
    loop_state st;
    plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);
    float px = px_for_depth(map, 40);
    start_screen(run, st, {at(px, 200, button_left), at(px + 1, 200, button_left),
                           at(px, 100, 6), at(px, 100, 6)});
    ASSERT_TRUE(passes(run, st, 4));
    EXPECT_EQ(run.model.r[5], 1000.0f);  // code 4 + 128 twice, then both buttons
    end_graphics();
}

// SOLVE answers the left button inside its frame, QUIT the right one.
TEST(fitting_loop, buttons_take_their_own_button_only)
{
    run_store run = model_run();
    loop_state st;
    start_screen(run, st, {at(590, 165, button_right), at(590, 165, button_right),
                           at(590, 20, button_left), at(590, 20, button_left),
                           at(590, 165, button_left), at(590, 165, button_left),
                           at(590, 20, button_right), at(590, 20, button_right)});
    ASSERT_TRUE(passes(run, st, 4));
    EXPECT_TRUE(st.texts.rms.empty());
    ASSERT_TRUE(passes(run, st, 2));
    EXPECT_FALSE(st.texts.rms.empty());
    loop_end end = loop_end::closed;
    EXPECT_TRUE(fitting_pass(run, st, end));
    EXPECT_FALSE(fitting_pass(run, st, end));
    EXPECT_EQ(end, loop_end::quit);
}

// SOLVE: the reuse rule for a repeated spacing, the misfit, and a second SOLVE
// leaving the screen as it was.
TEST(fitting_loop, solve_draws_the_curve_and_a_second_solve_changes_nothing)
{
    run_store run = model_run();
    loop_state st;
    start_screen(run, st, {});
    solve(run, st);
    calc_model = make_forward_model(run.model);
    const auto& m = run.snd.m;
    EXPECT_EQ(m[1].calculated, general_rho(calc_model, 3, 1));
    EXPECT_EQ(m[2].calculated, general_rho(calc_model, 10, 1));
    EXPECT_EQ(m[3].calculated, m[2].calculated);  // same AB/2: taken over
    EXPECT_EQ(m[5].calculated, general_rho(calc_model, 100, 10));
    float rms = -1;
    rms_misfit(run.snd, 1, rms);
    EXPECT_EQ(st.curve.rms, rms);
    EXPECT_EQ(st.texts.rms, fortran_f(rms, 6, 2));

    std::vector<std::uint8_t> after_first = kit_framebuffer();
    solve(run, st);
    EXPECT_EQ(kit_framebuffer(), after_first);
    end_graphics();
}

// Adjacent layers 1.7e7 apart, resistive below: every value is finite, and
// so is the misfit.
TEST(fitting_loop, solve_over_an_extreme_contrast_gives_finite_values)
{
    run_store run = model_run();
    run.model.nl = 3;
    run.model.d = {0, 10, 30};
    run.model.r = {0, 1, 1, 1.7e7f};
    loop_state st;
    start_screen(run, st, {});
    solve(run, st);
    for (int i = 1; i <= run.snd.n; ++i)
        EXPECT_TRUE(std::isfinite(run.snd.m[static_cast<std::size_t>(i)].calculated)) << i;
    EXPECT_TRUE(std::isfinite(st.curve.rms));
    EXPECT_EQ(st.texts.rms.find('*'), std::string::npos) << st.texts.rms;
    end_graphics();
}

// A calculated value the plot cannot place is never drawn, so it is never
// erased either: a SOLVE after values that were not finite draws only the
// new curve (the markers of ymin / 10 lie outside the frame).
TEST(fitting_loop, values_that_are_not_finite_are_not_drawn)
{
    run_store run = model_run();
    loop_state st;
    start_screen(run, st, {});
    solve(run, st);
    const std::vector<std::uint8_t> expected = kit_framebuffer();
    end_graphics();

    run = model_run();
    st = loop_state{};
    start_screen(run, st, {});
    for (int i = 1; i <= run.snd.n; ++i)
        run.snd.m[static_cast<std::size_t>(i)].calculated = i % 2 ? std::nanf("") : -1.0f;
    solve(run, st);
    EXPECT_EQ(kit_framebuffer(), expected);
    end_graphics();
}

// Dipole-dipole: observed markers at the spacing, calculated at the plotting distance.
TEST(fitting_loop, dipole_dipole_markers_at_their_two_positions)
{
    run_store run = model_run(2);
    run.snd.n = 1;
    measurement& me = run.snd.m[1];
    me.spacing = 25, me.inner = 15, me.plot_distance = 20, me.observed = 100;
    loop_state st;
    start_screen(run, st, {});
    std::vector<std::uint8_t> before = kit_framebuffer();
    solve(run, st);
    calc_model = make_forward_model(run.model);
    float value = dipole_dipole_rho(calc_model, 25, 15);
    int col = 0, row = 0;
    // The circle of radius 2 passes 2 units right of its centre.
    world_to_pixel(plot_x(st.map, 20) + 2, plot_y(st.map, value), col, row);
    EXPECT_NE(kit_pixel(col, row), before[static_cast<std::size_t>(row * kit_width() + col)]);
    world_to_pixel(plot_x(st.map, 25), plot_y(st.map, 100), col, row);
    EXPECT_EQ(kit_pixel(col, row), 1);  // the filled box of the observed value
    end_graphics();
}

// The report at QUIT holds the edited model and the values computed afresh.
TEST(fitting_loop, report_after_an_edit_holds_the_edited_model)
{
    run_store run = model_run();
    loop_state st;
    plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);
    float px = px_for_depth(map, 40);
    start_screen(run, st, {at(590, 165, button_left), at(590, 165, button_left),
                           at(px, 250, button_left), at(px, 250, button_left)});
    ASSERT_TRUE(passes(run, st, 4));
    end_graphics();
    float edited = resistivity_at(map, 250);
    EXPECT_FLOAT_EQ(run.model.r[5], edited);
    sounding report = run.snd;
    float rms = 0;
    report_values(run.set, run.model, report, rms);
    calc_model = make_forward_model(run.model);
    EXPECT_EQ(report.m[3].calculated, general_rho(calc_model, 10, 3));  // computed, not taken over
    std::string text = report_text(run.set.array_type, run.model, report, rms);
    EXPECT_NE(text.find("    5         0.000  " + fortran_f(edited, 12, 3)), std::string::npos) << text;
}

// Interface 2 moved step by step into the pixel column of interface 1, then
// the layers beside them edited: the plot always equals a fresh drawing of
// the stored model.
TEST(fitting_loop, edits_around_interfaces_in_one_column_leave_a_fresh_drawing)
{
    const plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);
    std::vector<locator_sample> script;
    float d1 = 2, d2 = 5;
    auto column = [&](float depth) {
        int c = 0, r = 0;
        world_to_pixel(plot_x(map, depth), 100, c, r);
        return c;
    };
    use_memory_presenter({});
    ASSERT_TRUE(select_device("HERC.DEV"));
    ASSERT_TRUE(start_graphics(0));
    set_world(0, 0, 719, 347);
    while (column(d2) != column(d1)) {
        float px = px_for_depth(map, std::sqrt(d1 * d2));
        script.push_back(at(px, 200, button_right));
        script.push_back(at(px, 200, button_right));
        d2 = depth_at(map, px);
    }
    end_graphics();
    ASSERT_GT(script.size(), 2u);
    for (float py : {300.0f, 40.0f}) {
        const float left = px_for_depth(map, 1.5f), right = px_for_depth(map, 8);
        for (float px : {left, right}) {
            script.push_back(at(px, py, button_left));
            script.push_back(at(px, py, button_left));
        }
    }
    const float deeper = px_for_depth(map, 9);
    script.push_back(at(deeper, 200, button_right));
    script.push_back(at(deeper, 200, button_right));
    script.push_back(at(600, 300));  // the cross-hair away from the plot

    run_store run = model_run();
    loop_state st;
    const std::size_t samples = script.size();
    start_screen(run, st, script);
    ASSERT_TRUE(passes(run, st, static_cast<int>(samples)));
    EXPECT_EQ(column(run.model.d[1]), column(run.model.d[2]));
    const std::vector<std::uint8_t> edited = kit_framebuffer();
    end_graphics();

    run_store fresh = model_run();
    fresh.model = run.model;
    loop_state fresh_st;
    start_screen(fresh, fresh_st, {at(600, 300)});
    ASSERT_TRUE(passes(fresh, fresh_st, 1));
    int differ = 0;
    for (int r = 0; r < kit_height(); ++r)
        for (int c = 0; c <= 506; ++c)  // the plot inside the outer frame
            differ += edited[static_cast<std::size_t>(r * kit_width() + c)] != kit_pixel(c, r);
    EXPECT_EQ(differ, 0);
    end_graphics();
}

// Earlier recovery files: the window shows their notice from the start until
// a key or a button acknowledges it; the acknowledging press edits nothing,
// even while held; once released the buttons edit again. The notice gone,
// the screen is as it was.
TEST(fitting_loop, recovery_notice_until_acknowledged)
{
    struct ack_case {
        const char* what;
        int buttons;
        char key;
    } cases[] = {{"a key", 0, 'X'}, {"the left button", button_left, 0},
                 {"the right button", button_right, 0}};
    for (const ack_case& c : cases) {
        run_store run = model_run();
        run.report_name = "r.crd";
        run.form_name = "f.crd";
        loop_state st;
        st.recovery.earlier = {{".r.crd.999999901.recovery", 0}};
        start_screen(run, st, {});
        const float px = px_for_depth(st.map, 40);
        memory_script_set({at(px, 200), at(px, 200), {px, 200, c.buttons, c.key},
                           {px, 200, c.buttons, 0}, at(px, 200), at(px, 200, button_left),
                           at(px, 200, button_left)});
        ASSERT_TRUE(passes(run, st, 1));
        hide_crosshair();
        const std::vector<std::uint8_t> plain = kit_framebuffer();
        show_notice(st, recovery_notice(run, st.recovery.earlier,
                                        static_cast<std::size_t>(st.layout.notice_width)));
        EXPECT_NE(kit_framebuffer(), plain) << c.what;
        const layer_model start = run.model;
        ASSERT_TRUE(passes(run, st, 1));
        EXPECT_FALSE(st.texts.notice.empty()) << c.what;
        ASSERT_TRUE(passes(run, st, 2));
        EXPECT_TRUE(st.texts.notice.empty()) << c.what;
        EXPECT_TRUE(same_model(run.model, start)) << c.what;
        ASSERT_TRUE(passes(run, st, 1));
        hide_crosshair();
        EXPECT_EQ(kit_framebuffer(), plain) << c.what;
        ASSERT_TRUE(passes(run, st, 2));
        EXPECT_NE(run.model.r[5], start.r[5]) << c.what;  // the left rest edits again
        end_graphics();
    }
    // The loop itself shows it, only when there are earlier files.
    for (bool earlier : {false, true}) {
        run_store run = model_run();
        loop_state st;
        if (earlier) st.recovery.earlier = {{".r.crd.999999901.recovery", 0}};
        start_screen(run, st, {at(100, 100), at(100, 100)});
        std::ostringstream err;
        run_fitting_loop(run, st, err);
        EXPECT_EQ(st.texts.notice.empty(), !earlier);
    }
}

// Readings a fit of segments shifted are drawn as diamonds (in their own
// colour on VGA) with the factors in the note; the rest of the screen, and
// every reading not shifted, is drawn as without shifts. Masking a shifted
// reading and taking the mask off again leaves the screen as it was.
TEST(fitting_loop, shifted_readings_drawn_as_diamonds)
{
    for (int monitor : {1, 2}) {
        SCOPED_TRACE(monitor);
        run_store plain = model_run();
        plain.set.monitor = monitor;
        plain.snd.m[3].observed = 1000;  // apart from reading 2
        loop_state st;
        start_screen(plain, st, {});
        const std::vector<std::uint8_t> before = kit_framebuffer();
        const screen_layout layout = st.layout;
        EXPECT_EQ(st.texts.note[0], "");
        end_graphics();

        run_store run = plain;
        run.snd.m[3].shift = 1.5f;
        run.snd.m[5].shift = 0.8f;
        loop_state sst;
        start_screen(run, sst, {});
        EXPECT_EQ(sst.texts.note[0], "SHIFTED MN/2:F");
        EXPECT_EQ(sst.texts.note[1], "3:1.5 10:0.8");
        auto near_shifted = [&](int c, int r) {
            for (int i : {3, 5}) {
                int mc = 0, mr = 0;
                const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
                world_to_pixel(plot_x(sst.map, m.spacing), plot_y(sst.map, m.observed), mc, mr);
                if (std::abs(c - mc) <= 8 && std::abs(r - mr) <= 8) return true;
            }
            return false;
        };
        const int note_top = (layout.note_row - 1) * 8, note_bottom = note_top + 16;
        int differ = 0;
        for (int r = 0; r < kit_height(); ++r)
            for (int c = 0; c < kit_width(); ++c) {
                if (before[static_cast<std::size_t>(r * kit_width() + c)] == kit_pixel(c, r))
                    continue;
                ++differ;
                EXPECT_TRUE(near_shifted(c, r) || (r >= note_top && r < note_bottom))
                    << "a pixel changed at " << c << "," << r;
            }
        EXPECT_GT(differ, 0);
        for (int i : {1, 2, 3, 5}) {  // 4 lies on the staircase
            SCOPED_TRACE(i);
            const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
            const float x = plot_x(sst.map, m.spacing), y = plot_y(sst.map, m.observed);
            int c = 0, r = 0;
            world_to_pixel(x, y, c, r);
            EXPECT_EQ(kit_pixel(c, r), m.shift > 0 ? layout.shifted_colour : layout.marker_colour);
            // The diamond's top reaches 3 above the point, where the box has no ink.
            if (m.shift > 0) {
                world_to_pixel(x, y + 3, c, r);
                EXPECT_EQ(before[static_cast<std::size_t>(r * kit_width() + c)], 0);
                EXPECT_NE(kit_pixel(c, r), 0);
            }
        }
        const std::vector<std::uint8_t> shifted = kit_framebuffer();
        toggle_mask_mark(run, sst.map, 3);
        EXPECT_NE(kit_framebuffer(), shifted);
        toggle_mask_mark(run, sst.map, 3);
        EXPECT_EQ(kit_framebuffer(), shifted);
        end_graphics();
    }
}

// The note of many shifted segments is cut at its width with ">".
TEST(fitting_loop, shift_note_cut_at_its_width)
{
    sounding snd;
    snd.n = 8;
    for (int i = 1; i <= 8; ++i) {
        measurement& m = snd.m[static_cast<std::size_t>(i)];
        m.inner = static_cast<float>(9 - i);  // file order need not be MN/2 order
        m.shift = 1.25f;
    }
    snd.m[8].shift = 0;  // the reference segment is not listed
    const std::array<std::string, 2> note = shift_note(snd);
    EXPECT_EQ(note[1], "2:1.25 3:1.25>");
    EXPECT_EQ(shift_note(sounding{})[0], "");
}

// A reading at either end of the distance range is drawn filled on both
// sides of the axis that runs through its marker (a hollow one would read
// as masked).
TEST(fitting_loop, readings_at_the_range_ends_filled)
{
    for (int monitor : {1, 2}) {
        run_store run = model_run();
        run.set.monitor = monitor;
        run.snd.m[1].spacing = 1;       // at xmin: the left axis through it
        run.snd.m[5].spacing = 1000;    // at xmax: the right axis
        loop_state st;
        start_screen(run, st, {});
        const int fill = monitor == 1 ? 1 : 2;
        for (int i : {1, 5}) {
            const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
            const float x = plot_x(st.map, m.spacing), y = plot_y(st.map, m.observed);
            int filled_left = 0, filled_right = 0;
            for (float dx : {-2.0f, -1.5f, 1.5f, 2.0f}) {
                int c = 0, r = 0;
                world_to_pixel(x + dx, y - 1, c, r);
                (dx < 0 ? filled_left : filled_right) += kit_pixel(c, r) == fill;
            }
            EXPECT_GT(filled_left, 0) << "reading " << i << ", monitor " << monitor;
            EXPECT_GT(filled_right, 0) << "reading " << i << ", monitor " << monitor;
        }
        end_graphics();
    }
}

// While the recovery notice waits, the depth and resistivity readouts follow
// the pointer: they never show the initial zeros under it.
TEST(fitting_loop, readouts_follow_the_pointer_under_the_notice)
{
    run_store run = model_run();
    run.report_name = "r.crd";
    loop_state st;
    st.recovery.earlier = {{".r.crd.999999901.recovery", 0}};
    start_screen(run, st, {at(200, 150), at(250, 100)});
    show_notice(st, recovery_notice(run, st.recovery.earlier,
                                    static_cast<std::size_t>(st.layout.notice_width)));
    ASSERT_TRUE(passes(run, st, 2));
    EXPECT_FALSE(st.texts.notice.empty());
    EXPECT_EQ(st.texts.depth, fortran_f(depth_at(st.map, 250), 14, 4));
    EXPECT_EQ(st.texts.resi, fortran_f(resistivity_at(st.map, 100), 14, 4));
    end_graphics();
}
// --guide: the smooth model dotted in its own colour on the resistivity
// axes, not a solid line; edits and SOLVE over it leave it and change
// nothing of the model's, which is the same as without it.
TEST(fitting_loop, guide_is_dotted_and_no_part_of_the_model)
{
    auto run_with = [](bool guide, std::vector<int>& dots_on_row, std::vector<int>& dots_after) {
        run_store run = model_run();
        run.set.monitor = 2;
        if (guide) {
            run.guide.top = {0, 1.5, 200};
            run.guide.log_rho = {std::log10(3.0), std::log10(3000.0), std::log10(30.0)};
        }
        loop_state st;
        // A left-button rest at 20 m, 500 ohm-m (layer 4's resistivity), then SOLVE.
        const plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);
        const float px = px_for_depth(map, 20), py = plot_y(map, 500);
        start_screen(run, st, {at(px, py, 4), at(px, py, 4), at(600, 160, 4), at(600, 160, 4)});
        auto count = [&](float depth_from, float depth_to, float rho) {
            int row = 0, col = 0, end_col = 0;
            world_to_pixel(plot_x(st.map, depth_from), plot_y(st.map, rho), col, row);
            world_to_pixel(plot_x(st.map, depth_to), plot_y(st.map, rho), end_col, row);
            int n = 0;
            for (int c = col; c <= end_col; ++c) n += kit_pixel(c, row) == guide_colour();
            return std::vector<int>{n, end_col - col + 1};
        };
        dots_on_row = count(5, 150, 3000);
        EXPECT_TRUE(passes(run, st, 4));
        dots_after = count(5, 150, 3000);
        return run.model;
    };
    std::vector<int> on, after, none_on, none_after;
    const layer_model with = run_with(true, on, after);
    const layer_model without = run_with(false, none_on, none_after);
    EXPECT_GT(on[0], on[1] / 8);  // dots every 4 world units, about 5 pixels apart
    EXPECT_LT(on[0], on[1] / 2);  // not a solid line
    EXPECT_EQ(after[0], on[0]);
    EXPECT_EQ(none_on[0], 0);
    EXPECT_EQ(with.r, without.r);
    EXPECT_EQ(with.d, without.d);
    EXPECT_FLOAT_EQ(with.r[4], 500);
}

TEST(fitting_loop, guide_option)
{
    struct row {
        std::vector<std::string> args, left;
        const char* guide;
        const char* problem;
    };
    const row rows[] = {
        {{"d", "r", "f"}, {"d", "r", "f"}, "", ""},
        {{"d", "--guide", "s.txt", "r", "f"}, {"d", "r", "f"}, "s.txt", ""},
        {{"--guide=s.txt", "d", "r", "f"}, {"d", "r", "f"}, "s.txt", ""},
        {{"d", "r", "f", "--", "--guide", "x"}, {"d", "r", "f", "--", "--guide", "x"}, "", ""},
        {{"d", "r", "f", "--guide"}, {}, "", "the option --guide needs a value"},
        {{"d", "r", "f", "--guide="}, {}, "", "the option --guide needs a value"},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = r.args;
        std::string guide;
        EXPECT_EQ(take_guide_option(args, guide), r.problem);
        if (std::string(r.problem).empty()) {
            EXPECT_EQ(args, r.left);
            EXPECT_EQ(guide, r.guide);
        }
    }
}
