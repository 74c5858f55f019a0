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
#include "kit.h"
#include "loop_test_util.h"
#include "misfit.h"
#include "options.h"
#include "report_steps.h"
#include "report_write.h"
#include "run.h"
#include "startup.h"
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
            EXPECT_EQ(st.held.r[static_cast<std::size_t>(i)], i == r.layer) << r.px << " r" << i;
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(st.held.d[static_cast<std::size_t>(k)], k == r.interface) << r.px << " d" << k;
        if (r.layer || r.interface) {
            EXPECT_NE(kit_framebuffer(), before) << r.px << ": the mark is not drawn";
        }
        ASSERT_TRUE(pass(run, st));
        EXPECT_EQ(framebuffer_difference(kit_framebuffer(), before), "") << r.px;
        EXPECT_TRUE(st.held.r == held_marks{}.r && st.held.d == held_marks{}.d) << r.px;
        EXPECT_TRUE(same_model(run.model, hand_model()));
        EXPECT_TRUE(st.history.empty());
        end_graphics();
    }
}

// The screen from scratch: the fitted model and its SOLVE, then that
// staircase removed and the resulting one drawn with its marks; the pointer
// read at the last sample on the plot, then right of it.
std::vector<std::uint8_t> fresh_screen(int monitor, const layer_model& solved,
                                       const layer_model& result, const held_marks& held,
                                       locator_sample last_on_plot, bool crosshair)
{
    run_store fresh = synthetic_run(monitor);
    fresh.model = solved;
    loop_state st;
    start_screen(fresh, st, {last_on_plot, {600, 300}});
    solve(fresh, st);
    draw_staircase(solved, st.map);
    draw_staircase(result, st.map, held);
    fresh.model = result;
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
        EXPECT_FALSE(st.rms_text.empty());
        float rms_drawn = 0;
        sounding values = run.snd;
        report_values(run.set, drawn, values, rms_drawn);
        EXPECT_LT(st.rms, rms_drawn);
        const held_marks fit_held = st.held;
        const std::vector<std::uint8_t> after_fit = kit_framebuffer();

        ASSERT_TRUE(pass(run, st));  // U
        EXPECT_TRUE(same_model(run.model, drawn));
        ASSERT_TRUE(pass(run, st));  // F again: the same request, the same fit
        EXPECT_TRUE(same_model(run.model, fitted));

        for (int i = 0; i < 4; ++i) ASSERT_TRUE(pass(run, st));
        EXPECT_EQ(run.model.r[4], resistivity_at(map, 120));  // the hand wins
        EXPECT_TRUE(st.held.r[4]);
        EXPECT_TRUE(st.held.r[5]);
        EXPECT_TRUE(st.held.d[2]);
        const layer_model result = run.model;
        const held_marks held = st.held;
        const std::vector<std::uint8_t> session = kit_framebuffer();
        EXPECT_FALSE(pass(run, st));
        end_graphics();

        EXPECT_EQ(framebuffer_difference(
                      after_fit, fresh_screen(monitor, fitted, fitted, fit_held, {at_3, 200}, false)),
                  "")
            << "after the fit, monitor " << monitor;
        EXPECT_EQ(framebuffer_difference(
                      session, fresh_screen(monitor, fitted, result, held, {at_500, 100}, true)),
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
    ASSERT_EQ(st.history.size(), 3u);
    for (int back = 1; back <= 4; ++back) {
        ASSERT_TRUE(pass(run, st));
        const std::size_t expect = back <= 3 ? models.size() - 1 - static_cast<std::size_t>(back) : 0;
        EXPECT_TRUE(same_model(run.model, models[expect])) << "undo " << back;
    }
    ASSERT_TRUE(pass(run, st));
    ASSERT_TRUE(pass(run, st));
    EXPECT_TRUE(same_model(run.model, models[0]));
    EXPECT_TRUE(st.history.empty());
    hide_crosshair();
    int differ = 0;
    for (int r = 0; r < kit_height(); ++r)
        for (int c = 0; c < kit_width() * 506 / 720; ++c)  // the plot inside the outer frame
            differ += first_screen[static_cast<std::size_t>(r * kit_width() + c)] != kit_pixel(c, r);
    EXPECT_EQ(differ, 0);
    end_graphics();
}

// F on a synthetic sounding from a start 40 % off reaches the model rovafit
// reaches from the same report; the report at QUIT holds it, its RMS below
// the start's.
TEST(fitting_keys, fit_reaches_the_model_of_rovafit)
{
    temp_folder dir;
    settings set = synthetic_settings(3, 5);
    const std::string form = dir.file("form.crd"), start = dir.file("start.crd");
    write_file(form, form_text(set));
    sounding snd = synthetic_sounding(3, 20, earth);
    float start_rms = 0;
    const layer_model hand = hand_model();
    report_values(set, hand, snd, start_rms);
    write_file(start, report_text(3, hand, snd, start_rms));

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
    std::ostringstream console, messages;
    ASSERT_TRUE(run_startup({start, dir.file("rova.crd"), form}, run, console, messages).go_on)
        << messages.str();
    loop_state st;
    use_memory_presenter({{600, 300, 0, 'F'}, {590, 20, button_right}, {590, 20, button_right}});
    ASSERT_TRUE(select_device("IBMV.DEV"));
    ASSERT_TRUE(start_graphics(7));
    ASSERT_TRUE(build_screen(run, st));
    ASSERT_TRUE(run_read_earlier_report(run, console, messages).go_on) << messages.str();
    finish_screen(run, st);
    EXPECT_EQ(run_fitting_loop(run, st, messages), loop_end::quit);
    EXPECT_EQ(messages.str(), "");
    ASSERT_EQ(run_quit(run, console, messages), 0) << messages.str();

    const std::string rova_report = read_file(dir.file("rova.crd"));
    const std::string rovafit_report = read_file(o.report);
    auto model_rows = [](const std::string& text) {
        std::istringstream in(text);
        std::string line, rows;
        for (int n = 1; std::getline(in, line); ++n)
            if (n >= 8 && n <= 12) rows += line + "\n";
        return rows;
    };
    EXPECT_EQ(model_rows(rova_report), model_rows(rovafit_report));
    EXPECT_NE(model_rows(rova_report), model_rows(read_file(start)));
    EXPECT_LT(st.rms, 0.5f * start_rms);
}

// A model the engine cannot fit stays as it is and the loop says why: an RMS
// method the fit has not, a resistivity held above the range (a left rest
// above the top axis sets one).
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
        EXPECT_FALSE(st.note[0].empty());
        ASSERT_TRUE(pass(run, st));
        EXPECT_FALSE(st.note[0].empty());  // until the next key or change
        ASSERT_TRUE(pass(run, st));
        EXPECT_TRUE(st.note[0].empty());
        EXPECT_TRUE(st.history.empty());  // the U undid the edit, if any
        end_graphics();
    }
}
