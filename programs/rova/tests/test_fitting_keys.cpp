// SPDX-License-Identifier: Apache-2.0
// The keys of the fitting loop through the memory presenter: F refines the
// model with the fit engine, H and D hold parts of it, U undoes changes; the
// screen stays a fresh drawing of the model with its held marks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "fit_key.h"
#include "fitting_loop.h"
#include "form_file.h"
#include "fortran_write.h"
#include "kit.h"
#include "loop_test_util.h"
#include "misfit.h"
#include "options.h"
#include "report_steps.h"
#include "report_write.h"
#include "run.h"
#include "report_values.h"
#include "startup.h"
#include "stored_report.h"
#include "synthetic.h"
#include "test_files.h"

namespace {

// The earth the synthetic sounding comes from, and a hand model 40 % off it.
const layer_model earth = synthetic_model({100, 20, 300, 50, 1000}, {2, 5, 12, 30});

layer_model hand_model()
{
    layer_model m = earth;
    for (int i = 1; i <= m.nl; ++i) m.r[static_cast<std::size_t>(i)] *= i % 2 ? 1.4f : 0.6f;
    for (int i = 1; i < m.nl; ++i) m.d[static_cast<std::size_t>(i)] *= i % 2 ? 0.6f : 1.4f;
    return m;
}

// A general-array run over 1-1000 m and 1-10000 ohm-m on the monitor given,
// its sounding of 20 readings computed from the earth, the hand model drawn.
run_store synthetic_run(int monitor)
{
    run_store run;
    run.set = synthetic_settings(3, 5);
    run.set.monitor = monitor;
    run.snd = synthetic_sounding(3, 20, earth);
    run.model = hand_model();
    run.data_source = source_report;  // the model is given, not made
    return run;
}

// The form file of set and a start report of the hand model on the readings
// snd, in dir (form.crd, start.crd): the data file of a session that
// continues a report. The start's RMS.
float write_start(const temp_folder& dir, const settings& set, sounding snd)
{
    write_file(dir.file("form.crd"), form_text(set));
    float rms = 0;
    report_values(set, hand_model(), snd, rms);
    write_file(dir.file("start.crd"), report_text(set.array_type, hand_model(), snd, rms));
    return rms;
}

// rova started as its main starts it on the three file names, the screen
// built for the operator's script and the earlier report read.
void start_session(const std::vector<std::string>& names, std::vector<locator_sample> script,
                   run_store& run, loop_state& st, std::ostream& console, std::ostringstream& messages)
{
    ASSERT_TRUE(run_startup(names, run, console, messages).go_on) << messages.str();
    use_memory_presenter(std::move(script));
    ASSERT_TRUE(select_device("IBMV.DEV"));
    ASSERT_TRUE(start_graphics(7));
    ASSERT_TRUE(build_screen(run, st));
    ASSERT_TRUE(run_read_earlier_report(run, console, messages).go_on) << messages.str();
    finish_screen(run, st);
}

bool pass(run_store& run, loop_state& st)
{
    loop_end end{};
    return fitting_pass(run, st, end);
}

std::string framebuffer_difference(const std::vector<std::uint8_t>& a,
                                   const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size()) return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "column " + std::to_string(i % static_cast<std::size_t>(kit_width())) + " row " +
                   std::to_string(i / static_cast<std::size_t>(kit_width()));
    return "";
}

const plot_mapping map = make_plot_mapping(1, 1000, 1, 10000);

}  // namespace

// Keys reach the loop in either case; H and D find the part as a left or a
// right rest at the pointer would, and the same key again frees it.
TEST(fitting_keys, hold_searches_as_the_button_edits)
{
    struct row {
        float px;
        char key;
        int layer, interface;  // what is held, 0 for nothing
    } rows[] = {
        // the hand model's depths: 1.2, 7, 7.2, 42
        {px_for_depth(map, 8), 'h', 4, 0},      // 7.2 <= 8 < 42
        {px_for_depth(map, 7), 'H', 3, 0},      // 7 <= 7 < 7.2
        {px_for_depth(map, 50), 'H', 5, 0},
        {px_for_depth(map, 1.1f), 'H', 1, 0},
        {498, 'H', 0, 0},                       // at xmax or beyond: nothing
        {30, 'H', 0, 0},                        // left of the axis: nothing
        {510, 'H', 0, 0},                       // right of the plot: nothing
        // the catchment areas meet at 2.9, 7.1 and 17.4
        {px_for_depth(map, 2), 'd', 0, 1},
        {px_for_depth(map, 3), 'D', 0, 2},
        {px_for_depth(map, 7.1f), 'D', 0, 3},
        {px_for_depth(map, 100), 'D', 0, 4},
        {px_for_depth(map, 0.5f), 'D', 0, 0},   // below xmin: nothing
    };
    for (const row& r : rows) {
        run_store run = synthetic_run(1);
        loop_state st;
        start_screen(run, st, {{r.px, 200}, {r.px, 200, 0, r.key}, {r.px, 200, 0, r.key}});
        ASSERT_TRUE(pass(run, st));
        const std::vector<std::uint8_t> before = kit_framebuffer();
        ASSERT_TRUE(pass(run, st));
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(st.edits.held.r[static_cast<std::size_t>(i)], i == r.layer) << r.px << " r" << i;
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(st.edits.held.d[static_cast<std::size_t>(k)], k == r.interface) << r.px << " d" << k;
        if (r.layer || r.interface) {
            EXPECT_NE(kit_framebuffer(), before) << r.px << ": the mark is not drawn";
        }
        ASSERT_TRUE(pass(run, st));
        EXPECT_EQ(framebuffer_difference(kit_framebuffer(), before), "") << r.px;
        EXPECT_TRUE(st.edits.held.r == held_marks{}.r && st.edits.held.d == held_marks{}.d) << r.px;
        EXPECT_TRUE(same_model(run.model, hand_model()));
        EXPECT_TRUE(st.edits.history.empty());
        end_graphics();
    }
}

// The screen from scratch: the fitted model and its SOLVE, then that
// staircase removed and the resulting one drawn with its marks; the pointer
// read at the last sample on the plot, then right of it. cleared: the curve
// and the RMS taken away again, as a change of the model after the SOLVE
// does, and SOLVE asked for.
std::vector<std::uint8_t> fresh_screen(int monitor, const layer_model& solved,
                                       const layer_model& result, const held_marks& held,
                                       locator_sample last_on_plot, bool crosshair,
                                       bool cleared = false)
{
    run_store fresh = synthetic_run(monitor);
    fresh.model = solved;
    loop_state st;
    start_screen(fresh, st, {last_on_plot, {600, 300}});
    solve(fresh, st);
    draw_staircase(solved, st.map);
    draw_staircase(result, st.map, held);
    fresh.model = result;
    if (cleared) {
        clear_curve(fresh, st);
        show_note(st, "", solve_note);
    }
    pass(fresh, st);
    pass(fresh, st);
    if (!crosshair) hide_crosshair();
    std::vector<std::uint8_t> screen = kit_framebuffer();
    end_graphics();
    return screen;
}

// A session of rests, holds, fits and undos on each device: F fits with the
// held parts held, U restores the model before it exactly, F again gives the
// same fit, a rest on a held layer edits it (it stays held). After the fit
// and at the end the screen equals a fresh drawing of the model with its
// marks and the curve of the last SOLVE.
TEST(fitting_keys, session_leaves_a_fresh_drawing)
{
    for (int monitor : {1, 2}) {
        const float at_1_5 = px_for_depth(map, 1.5f), at_8 = px_for_depth(map, 8);
        const float at_40 = px_for_depth(map, 40), at_3 = px_for_depth(map, 3);
        const float at_500 = px_for_depth(map, 500);
        std::vector<locator_sample> script = {
            {at_1_5, 250, button_left}, {at_1_5, 250, button_left},   // r2
            {at_40, 200, button_right}, {at_40, 200, button_right},   // d4 to 40
            {at_8, 200, 0, 'H'},                                      // hold r4
            {at_3, 200, 0, 'D'},                                      // hold d2
            {600, 300, 0, 'F'},                                       // 7
            {600, 300, 0, 'u'},                                       // 8
            {600, 300, 0, 'f'},                                       // 9
            {at_8, 120, button_left}, {at_8, 120, button_left},       // r4, held
            {at_500, 100, 0, 'h'},                                    // hold r5
            {600, 300},
        };
        run_store run = synthetic_run(monitor);
        loop_state st;
        start_screen(run, st, script);
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(pass(run, st));
        const layer_model drawn = run.model;
        EXPECT_EQ(drawn.d[4], depth_at(map, at_40));

        ASSERT_TRUE(pass(run, st));  // F
        const layer_model fitted = run.model;
        EXPECT_EQ(fitted.r[4], drawn.r[4]);  // held
        EXPECT_EQ(fitted.d[2], drawn.d[2]);
        EXPECT_NE(fitted.r[1], drawn.r[1]);  // free
        EXPECT_NE(fitted.d[1], drawn.d[1]);
        EXPECT_NE(fitted.d[3], drawn.d[3]);
        EXPECT_FALSE(st.texts.rms.empty());
        float rms_drawn = 0;
        sounding values = run.snd;
        report_values(run.set, drawn, values, rms_drawn);
        EXPECT_LT(st.curve.rms, rms_drawn);
        const held_marks fit_held = st.edits.held;
        const std::vector<std::uint8_t> after_fit = kit_framebuffer();

        ASSERT_TRUE(pass(run, st));  // U
        EXPECT_TRUE(same_model(run.model, drawn));
        ASSERT_TRUE(pass(run, st));  // F again: the same request, the same fit
        EXPECT_TRUE(same_model(run.model, fitted));

        for (int i = 0; i < 4; ++i) ASSERT_TRUE(pass(run, st));
        EXPECT_EQ(run.model.r[4], resistivity_at(map, 120));  // the hand wins
        EXPECT_TRUE(st.edits.held.r[4]);
        EXPECT_TRUE(st.edits.held.r[5]);
        EXPECT_TRUE(st.edits.held.d[2]);
        const layer_model result = run.model;
        const held_marks held = st.edits.held;
        const std::vector<std::uint8_t> session = kit_framebuffer();
        EXPECT_FALSE(pass(run, st));
        end_graphics();

        EXPECT_EQ(framebuffer_difference(
                      after_fit, fresh_screen(monitor, fitted, fitted, fit_held, {at_3, 200}, false)),
                  "")
            << "after the fit, monitor " << monitor;
        EXPECT_EQ(framebuffer_difference(
                      session, fresh_screen(monitor, fitted, result, held, {at_500, 100}, true, true)),
                  "")
            << "at the end, monitor " << monitor;
    }
}

// U goes back change by change to the first model of the session and no
// further; a resting button that sets the same value again is no change.
TEST(fitting_keys, undo_goes_back_to_the_first_model)
{
    const float a = px_for_depth(map, 1.5f), b = px_for_depth(map, 100);
    std::vector<locator_sample> script = {
        {a, 250, button_left}, {a, 250, button_left}, {a, 250, button_left},  // one change
        {b, 200, button_right}, {b, 200, button_right},                      // another
        {b, 150, button_left}, {b, 150, button_left},                        // a third
    };
    for (int i = 0; i < 4; ++i) script.push_back({600, 300, 0, 'U'});
    script.push_back({a, 300, button_left});
    script.push_back({a, 300, button_left, 'U'});  // an edit and U in one pass: no edit
    run_store run = synthetic_run(2);
    loop_state st;
    start_screen(run, st, script);
    const std::vector<std::uint8_t> first_screen = kit_framebuffer();
    std::vector<layer_model> models = {run.model};
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(pass(run, st));
        if (!same_model(run.model, models.back())) models.push_back(run.model);
    }
    ASSERT_EQ(models.size(), 4u);
    ASSERT_EQ(st.edits.history.size(), 3u);
    for (int back = 1; back <= 4; ++back) {
        ASSERT_TRUE(pass(run, st));
        const std::size_t expect = back <= 3 ? models.size() - 1 - static_cast<std::size_t>(back) : 0;
        EXPECT_TRUE(same_model(run.model, models[expect])) << "undo " << back;
    }
    ASSERT_TRUE(pass(run, st));
    ASSERT_TRUE(pass(run, st));
    EXPECT_TRUE(same_model(run.model, models[0]));
    EXPECT_TRUE(st.edits.history.empty());
    hide_crosshair();
    int differ = 0;
    for (int r = 0; r < kit_height(); ++r)
        for (int c = 0; c < kit_width() * 506 / 720; ++c)  // the plot inside the outer frame
            differ += first_screen[static_cast<std::size_t>(r * kit_width() + c)] != kit_pixel(c, r);
    EXPECT_EQ(differ, 0);
    end_graphics();
}

// F on a synthetic sounding from a start 40 % off recovers the earth and
// ends no worse than rovafit from the same report; the report at QUIT holds
// it, its RMS below the start's.
TEST(fitting_keys, fit_recovers_the_earth)
{
    temp_folder dir;
    const settings set = synthetic_settings(3, 5);
    // The earth's values at the readings' geometry as the report stores it.
    sounding snd = synthetic_sounding(3, 20, earth);
    layer_model stored_earth;
    ASSERT_TRUE(stored_report(set.array_type, earth, snd, stored_earth, snd));
    float earth_rms = 0;
    report_values(set, earth, snd, earth_rms);
    for (int i = 1; i <= snd.n; ++i)
        snd.m[static_cast<std::size_t>(i)].observed = snd.m[static_cast<std::size_t>(i)].calculated;
    const float start_rms = write_start(dir, set, snd);
    const std::string form = dir.file("form.crd"), start = dir.file("start.crd");

    fit_options o;
    o.data = start;
    o.report = dir.file("rovafit.crd");
    o.form = form;
    o.no_equivalence = true;
    o.quiet = true;
    o.plot_bounds = true;   // what the window can draw
    o.single_start = true;  // F refines the model on the screen
    std::ostringstream out, err;
    ASSERT_EQ(rovafit_run(o, out, err), 0) << err.str();

    run_store run;
    loop_state st;
    std::ostringstream console, messages;
    ASSERT_NO_FATAL_FAILURE(start_session({start, dir.file("rova.crd"), form},
                                          {{600, 300, 0, 'F'}, {590, 20, button_right}, {590, 20, button_right}},
                                          run, st, console, messages));
    EXPECT_EQ(run_fitting_loop(run, st, messages), loop_end::quit);
    EXPECT_EQ(messages.str(), "");
    ASSERT_EQ(run_quit(run, console, messages), 0) << messages.str();

    const std::string rova_report = read_file(dir.file("rova.crd"));
    const std::string rovafit_report = read_file(o.report);
    auto report_rms = [](const std::string& text) {
        return std::stof(text.substr(text.find("RMS VALUE:") + 10, 8));
    };
    EXPECT_LE(report_rms(rova_report), report_rms(rovafit_report));
    for (int i = 1; i <= earth.nl; ++i)
        EXPECT_NEAR(run.model.r[static_cast<std::size_t>(i)] / earth.r[static_cast<std::size_t>(i)], 1, 0.05) << "r" << i;
    for (int i = 1; i < earth.nl; ++i)
        EXPECT_NEAR(run.model.d[static_cast<std::size_t>(i)] / earth.d[static_cast<std::size_t>(i)], 1, 0.05) << "d" << i;
    EXPECT_LT(st.curve.rms, 0.5f * start_rms);
}

// A model the engine cannot fit stays as it is and the loop says why: an RMS
// method the fit has not, a resistivity held above the range (a left rest
// above the top axis sets one).
// F pressed several times before the fit begins fits once: the presses
// waiting are taken with the first; other keys stay.
TEST(fitting_keys, presses_of_f_before_the_fit_give_one_fit)
{
    run_store run = synthetic_run(2);
    loop_state st;
    start_screen(run, st, {{600, 300, 0, 'F'}, {600, 300, 0, 'F'}, {600, 300, 0, 'U'},
                           {600, 300, 0, 'F'}, {600, 300}});
    // Four samples read before any key is: the presses wait, in order.
    float x = 0, y = 0;
    int code = 0;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(read_locator(x, y, code));
    ASSERT_TRUE(pass(run, st));
    EXPECT_FALSE(same_model(run.model, hand_model()));
    EXPECT_EQ(read_key(), 'U');
    EXPECT_EQ(read_key(), 0);
    end_graphics();
}

TEST(fitting_keys, refused_fit_leaves_the_model)
{
    const float at_50 = px_for_depth(map, 50);
    struct row {
        int rms_method;
        std::vector<locator_sample> before_f;
        const char* reason;
    } rows[] = {
        {3, {}, "the RMS method is 3"},
        {1, {{at_50, 346, button_left}, {at_50, 346, button_left}, {at_50, 346, 0, 'H'}}, "r5"},
    };
    for (const row& r : rows) {
        run_store run = synthetic_run(1);
        run.set.rms_method = r.rms_method;
        loop_state st;
        std::ostringstream messages;
        st.messages = &messages;
        std::vector<locator_sample> script = r.before_f;
        for (const locator_sample& s : {locator_sample{600, 300, 0, 'F'}, locator_sample{600, 300},
                                        locator_sample{600, 300, 0, 'U'}})
            script.push_back(s);
        start_screen(run, st, script);
        for (std::size_t i = 0; i < r.before_f.size(); ++i) ASSERT_TRUE(pass(run, st));
        const layer_model drawn = run.model;
        ASSERT_TRUE(pass(run, st));
        EXPECT_TRUE(same_model(run.model, drawn));
        const std::string said = messages.str();
        EXPECT_EQ(said.rfind("rova: the model cannot be fitted: ", 0), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        EXPECT_FALSE(st.texts.note[0].empty());
        ASSERT_TRUE(pass(run, st));
        EXPECT_FALSE(st.texts.note[0].empty());  // until the next key or change
        ASSERT_TRUE(pass(run, st));  // U names what it undid
        EXPECT_EQ(st.texts.note[0], r.before_f.empty() ? "NOTHING TO UNDO" : "UNDID RESI. 5");
        EXPECT_TRUE(st.edits.history.empty());  // the U undid the edit, if any
        end_graphics();
    }
}

namespace {

// The first difference of two screens inside the outer frame of the plot,
// where the notes beside it do not reach.
std::string plot_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    for (int r = 0; r < kit_height(); ++r)
        for (int c = 0; c < kit_width() * 506 / 720; ++c) {
            const std::size_t at = static_cast<std::size_t>(r * kit_width() + c);
            if (a[at] != b[at]) return "column " + std::to_string(c) + " row " + std::to_string(r);
        }
    return "";
}

// Where reading i is drawn.
locator_sample at_reading(const run_store& run, int i, char key)
{
    const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
    return {plot_x(map, m.spacing) + 1, plot_y(map, m.observed) - 2, 0, key};
}

}  // namespace

// M masks the reading nearest the pointer and draws it hollow; SOLVE's RMS
// and F leave it out (the fit is the fit of the sounding without it), its
// calculated value is still drawn; M again uses it again and the plot is as
// before.
TEST(fitting_keys, mask_leaves_a_reading_out)
{
    for (int monitor : {1, 2}) {
        run_store run = synthetic_run(monitor);
        run.snd.m[7].observed *= 5;  // a decimal slip
        loop_state st;
        start_screen(run, st,
                     {at_reading(run, 7, 'm'), {590, 165, button_left}, {590, 165, button_left},
                      {600, 300, 0, 'F'}, at_reading(run, 7, 'M'), at_reading(run, 7, 'M')});
        hide_crosshair();
        const std::vector<std::uint8_t> first = kit_framebuffer();
        ASSERT_TRUE(pass(run, st));
        EXPECT_TRUE(run.snd.m[7].masked);
        EXPECT_EQ(used_readings(run.snd), 19);
        hide_crosshair();
        EXPECT_NE(plot_difference(kit_framebuffer(), first), "") << "the mask is not drawn";
        const std::vector<std::uint8_t> masked_screen = kit_framebuffer();
        ASSERT_TRUE(pass(run, st));
        ASSERT_TRUE(pass(run, st));  // SOLVE
        sounding without = run.snd;
        for (int i = 7; i < without.n; ++i) without.m[static_cast<std::size_t>(i)] = without.m[static_cast<std::size_t>(i + 1)];
        --without.n;
        float rms = 0;
        rms_misfit(without, 1, rms);
        EXPECT_EQ(st.curve.rms, rms);
        EXPECT_GT(run.snd.m[7].calculated, 0);  // computed and drawn all the same

        ASSERT_TRUE(pass(run, st));  // F
        run_store alone = synthetic_run(monitor);
        alone.snd = without;
        loop_state st_alone;
        start_screen(alone, st_alone, {{600, 300, 0, 'F'}});
        ASSERT_TRUE(pass(alone, st_alone));
        end_graphics();
        EXPECT_TRUE(same_model(run.model, alone.model)) << "monitor " << monitor;

        run.model = hand_model();
        start_screen(run, st, {at_reading(run, 7, 'M'), at_reading(run, 7, 'M')});
        hide_crosshair();
        const std::vector<std::uint8_t> before = kit_framebuffer();  // the mask drawn from the start
        EXPECT_EQ(plot_difference(before, masked_screen), "");
        ASSERT_TRUE(pass(run, st));
        EXPECT_FALSE(run.snd.m[7].masked);
        ASSERT_TRUE(pass(run, st));
        hide_crosshair();
        EXPECT_EQ(plot_difference(kit_framebuffer(), before), "");
        end_graphics();
    }
}

// The last reading in use stays in use.
TEST(fitting_keys, mask_keeps_one_reading)
{
    run_store run = synthetic_run(2);
    for (int i = 2; i <= run.snd.n; ++i) run.snd.m[static_cast<std::size_t>(i)].masked = true;
    loop_state st;
    start_screen(run, st, {at_reading(run, 1, 'M'), at_reading(run, 2, 'M')});
    ASSERT_TRUE(pass(run, st));
    EXPECT_FALSE(run.snd.m[1].masked);
    EXPECT_EQ(st.texts.note[0], "ONE READING MUST");
    ASSERT_TRUE(pass(run, st));
    EXPECT_FALSE(run.snd.m[2].masked);
    EXPECT_EQ(used_readings(run.snd), 2);
    end_graphics();
}

// S splits the layer under the pointer at its depth, J merges the interface
// nearest to it away, the holds numbered with their parts; an edit, F and U
// work on the new layers, and U goes back through every change to the first
// model, its holds and its screen.
TEST(fitting_keys, split_merge_and_undo)
{
    // the hand model's depths: 1.2, 7, 7.2, 42
    const float at_20 = px_for_depth(map, 20), at_3 = px_for_depth(map, 3);
    std::vector<locator_sample> script = {
        {at_20, 200, 0, 'H'},                                 // hold r4
        {at_20, 200, 0, 's'},                                 // split layer 4 at 20 m
        {at_20, 150, button_left}, {at_20, 150, button_left}, // r5, the lower half
        {at_3, 200, 0, 'J'},                                  // merge interface 2 (7 m) away
        {600, 300, 0, 'F'},                                   // fit the 5 layers
    };
    for (int i = 0; i < 4; ++i) script.push_back({600, 300, 0, 'U'});
    run_store run = synthetic_run(2);
    loop_state st;
    start_screen(run, st, script);
    ASSERT_TRUE(pass(run, st));
    hide_crosshair();
    const std::vector<std::uint8_t> held_screen = kit_framebuffer();
    const held_marks first_held = st.edits.held;

    ASSERT_TRUE(pass(run, st));  // S
    const layer_model hand = hand_model();
    ASSERT_EQ(run.model.nl, 6);
    EXPECT_EQ(run.model.d[4], depth_at(map, at_20));
    EXPECT_EQ(run.model.d[5], hand.d[4]);
    EXPECT_EQ(run.model.r[4], hand.r[4]);
    EXPECT_EQ(run.model.r[5], hand.r[4]);
    EXPECT_EQ(run.model.r[6], hand.r[5]);
    EXPECT_TRUE(st.edits.held.r[4] && st.edits.held.r[5] && !st.edits.held.r[6]);
    EXPECT_EQ(st.texts.note[0], "LAYER  4 SPLIT");
    EXPECT_EQ(st.texts.note[1], solve_note);
    EXPECT_EQ(st.texts.layers, "     6");

    ASSERT_TRUE(pass(run, st));
    ASSERT_TRUE(pass(run, st));
    EXPECT_EQ(run.model.r[5], resistivity_at(map, 150));

    ASSERT_TRUE(pass(run, st));  // J
    ASSERT_EQ(run.model.nl, 5);
    EXPECT_EQ(run.model.d[1], hand.d[1]);
    EXPECT_EQ(run.model.d[2], hand.d[3]);  // 7 m is gone
    EXPECT_EQ(run.model.r[2], hand.r[2]);  // 1.2-7 m is the longer step
    EXPECT_TRUE(st.edits.held.r[3] && st.edits.held.r[4] && !st.edits.held.r[2]);
    const layer_model merged = run.model;

    ASSERT_TRUE(pass(run, st));  // F
    EXPECT_FALSE(same_model(run.model, merged));
    const layer_model fitted = run.model;
    EXPECT_EQ(run.model.r[3], merged.r[3]);  // held
    EXPECT_EQ(st.edits.history.size(), 4u);

    ASSERT_TRUE(pass(run, st));
    EXPECT_TRUE(same_model(run.model, merged));
    ASSERT_TRUE(pass(run, st));
    EXPECT_EQ(run.model.nl, 6);
    ASSERT_TRUE(pass(run, st));
    ASSERT_TRUE(pass(run, st));
    EXPECT_TRUE(same_model(run.model, hand));
    EXPECT_EQ(st.edits.held.r, first_held.r);
    EXPECT_EQ(st.edits.held.d, first_held.d);
    EXPECT_TRUE(st.edits.history.empty());
    hide_crosshair();
    const std::vector<std::uint8_t> undone = kit_framebuffer();
    end_graphics();
    // The first screen, the curve of the fit's SOLVE taken away by the undo.
    EXPECT_EQ(st.texts.note[0], "UNDID SPLIT OF 4");
    EXPECT_EQ(plot_difference(undone, fresh_screen(2, fitted, hand, first_held, {600, 300}, false, true)), "");
    EXPECT_EQ(plot_difference(undone, held_screen), "");  // no curve of another model left
}

// Within 2 to 10 layers: no split of ten, no merge of two; a model of two
// layers has its one interface moved by a right rest anywhere on the plot,
// and is split and fitted.
TEST(fitting_keys, split_and_merge_within_the_layer_counts)
{
    const float at_5 = px_for_depth(map, 5), at_100 = px_for_depth(map, 100);
    run_store ten = synthetic_run(1);
    ten.model = synthetic_model({10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
                                {2, 3, 4, 5, 6, 7, 8, 9, 10});
    loop_state st;
    start_screen(ten, st, {{at_5, 200, 0, 'S'}});
    ASSERT_TRUE(pass(ten, st));
    EXPECT_EQ(ten.model.nl, 10);
    EXPECT_EQ(st.texts.note[0], "AT MOST 10 LAYERS");
    end_graphics();

    run_store two = synthetic_run(1);
    two.model = synthetic_model({50, 500}, {10});
    loop_state st2;
    std::ostringstream messages;
    st2.messages = &messages;
    start_screen(two, st2,
                 {{at_5, 200, 0, 'J'}, {at_100, 200, button_right}, {at_100, 200, button_right},
                  {at_5, 200, 0, 'S'}, {600, 300, 0, 'F'}});
    ASSERT_TRUE(pass(two, st2));
    EXPECT_EQ(two.model.nl, 2);
    EXPECT_EQ(st2.texts.note[0], "AT LEAST 2 LAYERS");
    ASSERT_TRUE(pass(two, st2));
    ASSERT_TRUE(pass(two, st2));
    EXPECT_EQ(two.model.d[1], depth_at(map, at_100));
    ASSERT_TRUE(pass(two, st2));
    ASSERT_EQ(two.model.nl, 3);
    const layer_model three = two.model;
    ASSERT_TRUE(pass(two, st2));
    EXPECT_EQ(messages.str(), "");
    EXPECT_FALSE(same_model(two.model, three));
    end_graphics();
}

// Masks made in the window are kept by the report, which says how many
// readings its misfit used; a run continued from it starts with the same
// masks drawn and the same misfit.
TEST(fitting_keys, report_keeps_the_masks)
{
    temp_folder dir;
    write_start(dir, synthetic_settings(3, 5), synthetic_sounding(3, 20, earth));
    const std::string form = dir.file("form.crd"), start = dir.file("start.crd");

    std::vector<std::uint8_t> masked_screen;
    for (const char* name : {"first.crd", "second.crd"}) {
        const bool first = std::string(name) == "first.crd";
        run_store run;
        loop_state st;
        std::ostringstream console, messages;
        const std::string data = first ? start : dir.file("first.crd");
        std::vector<locator_sample> script;
        if (first) script = {at_reading(synthetic_run(2), 3, 'M'), at_reading(synthetic_run(2), 12, 'M')};
        script.push_back({590, 20, button_right});
        script.push_back({590, 20, button_right});
        ASSERT_NO_FATAL_FAILURE(start_session({data, dir.file(name), form}, script, run, st, console, messages));
        if (!first) {
            EXPECT_TRUE(run.snd.m[3].masked && run.snd.m[12].masked);
            EXPECT_EQ(used_readings(run.snd), 18);
            hide_crosshair();
            EXPECT_EQ(plot_difference(kit_framebuffer(), masked_screen), "");
        }
        if (first) {
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(pass(run, st));
            hide_crosshair();
            masked_screen = kit_framebuffer();
        }
        EXPECT_EQ(run_fitting_loop(run, st, messages), loop_end::quit);
        ASSERT_EQ(run_quit(run, console, messages), 0) << messages.str();
    }
    const std::string report = read_file(dir.file("second.crd"));
    EXPECT_EQ(report, read_file(dir.file("first.crd")));
    EXPECT_NE(report.find("  ! used=18\r\n"), std::string::npos) << report;
    std::size_t masks = 0;
    for (std::size_t at = report.find("  ! masked\r\n"); at != std::string::npos;
         at = report.find("  ! masked\r\n", at + 1))
        ++masks;
    EXPECT_EQ(masks, 2u) << report;
}

// A fit that ends at a bound of the plot ranges marks that part on the
// staircase; the marks go with the next change of the model, and the screen
// is a fresh drawing each time.
TEST(fitting_keys, parts_at_a_bound_marked_after_the_fit)
{
    const float at_1_5 = px_for_depth(map, 1.5f);
    run_store run = synthetic_run(2);
    run.set.ymax = 500;  // below the half-space's 1000 ohm-m
    const plot_mapping low = make_plot_mapping(1, 1000, 1, 500);
    loop_state st;
    start_screen(run, st, {{600, 300, 0, 'F'}, {at_1_5, 250, button_left}, {at_1_5, 250, button_left}});
    ASSERT_TRUE(pass(run, st));
    EXPECT_TRUE(st.edits.held.bound_r[5]);
    EXPECT_NEAR(run.model.r[5], 500, 5);
    const held_marks bounds = st.edits.held;
    const layer_model fitted = run.model;
    hide_crosshair();
    const std::vector<std::uint8_t> marked = kit_framebuffer();
    ASSERT_TRUE(pass(run, st));
    ASSERT_TRUE(pass(run, st));
    EXPECT_EQ(st.edits.held.bound_r, held_marks{}.bound_r);
    EXPECT_EQ(st.edits.held.bound_d, held_marks{}.bound_d);
    hide_crosshair();
    const std::vector<std::uint8_t> edited = kit_framebuffer();
    const layer_model result = run.model;
    end_graphics();

    // The same screens drawn afresh.
    run_store fresh = synthetic_run(2);
    fresh.set.ymax = 500;
    fresh.model = fitted;
    loop_state fs;
    start_screen(fresh, fs, {});
    solve(fresh, fs);
    const std::vector<std::uint8_t> unmarked = kit_framebuffer();
    set_bound_marks(fresh.model, low, fs.edits.held, bounds.bound_r, bounds.bound_d);
    EXPECT_EQ(plot_difference(kit_framebuffer(), marked), "");
    EXPECT_NE(plot_difference(kit_framebuffer(), unmarked), "") << "no mark drawn";
    set_bound_marks(fresh.model, low, fs.edits.held, {}, {});
    draw_staircase(fitted, low);
    draw_staircase(result, low);
    clear_curve(fresh, fs);  // the edit took the fit's curve away
    EXPECT_EQ(plot_difference(kit_framebuffer(), edited), "");
    end_graphics();
}

// After SOLVE, every change of the model (a rest of either button, U after
// F, S, J) takes the curve and the RMS value off the screen and asks for
// SOLVE: the plot is then a fresh drawing of the model without a curve, and
// the next SOLVE shows the RMS of the model drawn, which the report holds.
// M leaves the curve (the model is the same) but takes the RMS away. U
// names what it undid.
TEST(fitting_keys, no_curve_or_rms_of_another_model)
{
    const float at_8 = px_for_depth(map, 8), at_40 = px_for_depth(map, 40);
    const float at_20 = px_for_depth(map, 20), at_3 = px_for_depth(map, 3);
    const locator_sample solve_here{590, 165, button_left};
    struct row {
        const char* what;
        std::vector<locator_sample> change;
        bool curve_stays;
        const char* undo_note;  // the first row of the note after the change; null: not checked
    } rows[] = {
        {"left rest", {{at_8, 120, button_left}, {at_8, 120, button_left}}, false, nullptr},
        {"right rest", {{at_40, 200, button_right}, {at_40, 200, button_right}}, false, nullptr},
        {"F then U", {{600, 300, 0, 'F'}, {600, 300, 0, 'U'}}, false, "UNDID FIT"},
        {"rest then U", {{at_8, 120, button_left}, {at_8, 120, button_left}, {600, 300, 0, 'U'}},
         false, "UNDID RESI. 4"},
        {"S", {{at_20, 200, 0, 'S'}}, false, "LAYER  4 SPLIT"},
        {"J", {{at_3, 200, 0, 'J'}}, false, "INTERFACE 2 MERGED"},
        {"M", {at_reading(synthetic_run(1), 7, 'M')}, true, "READING   7 MASKED"},
    };
    for (int monitor : {1, 2})
        for (const row& r : rows) {
            const std::string what = std::string(r.what) + ", monitor " + std::to_string(monitor);
            run_store run = synthetic_run(monitor);
            loop_state st;
            std::vector<locator_sample> script = {solve_here, solve_here};
            script.insert(script.end(), r.change.begin(), r.change.end());
            script.push_back({600, 300});
            script.push_back(solve_here);
            script.push_back(solve_here);
            start_screen(run, st, script);
            ASSERT_TRUE(pass(run, st));
            ASSERT_TRUE(pass(run, st));
            ASSERT_FALSE(st.texts.rms.empty()) << what;
            for (std::size_t i = 0; i <= r.change.size(); ++i) ASSERT_TRUE(pass(run, st)) << what;
            EXPECT_TRUE(st.texts.rms.empty()) << what;
            EXPECT_EQ(st.curve.shown, r.curve_stays) << what;
            EXPECT_EQ(st.texts.note[1], solve_note) << what;
            if (r.undo_note) {
                EXPECT_EQ(st.texts.note[0], r.undo_note) << what;
            }
            EXPECT_EQ(st.texts.layers, fortran_i(run.model.nl, 6)) << what;
            for (int i = 1; i <= run.snd.n && !r.curve_stays; ++i)
                EXPECT_EQ(run.snd.m[static_cast<std::size_t>(i)].calculated, run.set.ymin / 10) << what;
            hide_crosshair();
            const std::vector<std::uint8_t> cleared = kit_framebuffer();
            const layer_model changed = run.model;
            const held_marks changed_held = st.edits.held;
            ASSERT_TRUE(pass(run, st));
            ASSERT_TRUE(pass(run, st));  // SOLVE
            EXPECT_TRUE(st.curve.shown) << what;
            EXPECT_TRUE(st.texts.note[1].empty()) << what;
            sounding values = run.snd;
            float rms = 0;
            report_values(run.set, run.model, values, rms);
            EXPECT_EQ(st.texts.rms, fortran_f(rms, 6, 2)) << what;
            end_graphics();
            if (r.curve_stays) continue;
            run_store fresh = synthetic_run(monitor);
            fresh.model = changed;
            loop_state fs;
            start_screen(fresh, fs, {});
            draw_staircase(changed, fs.map);  // drawn again with the holds of the session
            draw_staircase(changed, fs.map, changed_held);
            EXPECT_EQ(plot_difference(cleared, kit_framebuffer()), "") << what;
            end_graphics();
        }
}
