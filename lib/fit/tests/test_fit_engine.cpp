// SPDX-License-Identifier: Apache-2.0
// The fit engine's rules on small fits: held parameters keep their exact
// values, bounds stop a fit, a cancelled fit keeps the best model so far,
// and fit_problem refuses what cannot be fitted; the held-list reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fit_engine.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"
#include "synthetic.h"
#include "text_lines.h"

namespace {

const layer_model truth = synthetic_model({100, 10, 300, 50}, {5, 20, 60});

fit_request request(int type = 3)
{
    fit_request r;
    r.set = synthetic_settings(type, 4);
    r.snd = synthetic_sounding(type, 20, truth);
    r.start = synthetic_model({150, 20, 200, 80}, {4, 12, 90});
    return r;
}

// Held values stay bit for bit as in the start model, and the others are
// fitted around them.
TEST(fit_engine, held_values_stay_exact)
{
    fit_request r = request();
    ASSERT_EQ(parse_held_list("r2,d3", 4, r.held), "");
    const fit_result f = fit_model(r);
    EXPECT_EQ(f.model.r[2], r.start.r[2]);
    EXPECT_EQ(f.model.d[3], r.start.d[3]);
    EXPECT_TRUE(f.parameters[1].held);   // r2
    EXPECT_TRUE(f.parameters[6].held);   // d3
    EXPECT_FALSE(f.parameters[0].held);
    EXPECT_NE(f.model.r[1], r.start.r[1]);
    EXPECT_LT(f.rms, f.start_rms);
    EXPECT_EQ(f.log_sd[1], 0.0);

    // A held thickness: the depths around it move together.
    fit_request t = request();
    ASSERT_EQ(parse_held_list("t2", 4, t.held), "");
    const fit_result g = fit_model(t);
    const float start_t2 = t.start.d[2] - t.start.d[1];
    EXPECT_NEAR(g.model.d[2] - g.model.d[1], start_t2, 1e-5 * start_t2);
    EXPECT_NE(g.model.d[1], t.start.d[1]);

    // Held thickness and depth together hold the depth above too.
    fit_request both = request();
    ASSERT_EQ(parse_held_list("t3,d3", 4, both.held), "");
    const fit_result h = fit_model(both);
    EXPECT_EQ(h.model.d[2], both.start.d[2]);
    EXPECT_EQ(h.model.d[3], both.start.d[3]);
}

// A model the data pull beyond the form's ranges stops on them: the
// resistivity at the top of its range, the first depth at its bottom.
TEST(fit_engine, fit_stops_at_bounds)
{
    fit_request r;
    r.set = synthetic_settings(3, 3);
    r.set.ymax = 400;  // the bottom layer is 1000
    r.set.xmin = 2;    // the first interface is at 1
    r.snd = synthetic_sounding(3, 25, synthetic_model({100, 20, 1000}, {1, 8}));
    r.start = synthetic_model({80, 30, 300}, {3, 10});
    const fit_result f = fit_model(r);
    EXPECT_EQ(f.model.r[3], 400.0f);
    EXPECT_EQ(f.model.d[1], 2.0f);
    for (int i = 1; i <= 3; ++i) EXPECT_LE(f.model.r[i], 400.0f);
}

// A start outside the form's ranges (a report made with other ranges) is
// brought into them; a held depth that leaves no room is refused.
TEST(fit_engine, start_brought_into_ranges)
{
    fit_request r = request();
    r.start = synthetic_model({0.5f, 20, 200, 30000}, {0.2f, 0.3f, 5000});
    ASSERT_EQ(fit_problem(r), "");
    const fit_result f = fit_model(r);
    EXPECT_GE(f.model.d[1], r.set.xmin);
    EXPECT_LT(f.model.d[1], f.model.d[2]);
    EXPECT_LT(f.model.d[2], f.model.d[3]);
    EXPECT_LE(f.model.d[3], r.set.xmax);
    EXPECT_LE(f.model.r[4], r.set.ymax);
    EXPECT_GE(f.model.r[1], r.set.ymin);
    EXPECT_LT(f.rms, f.start_rms);

    r.start = synthetic_model({100, 20, 200, 300}, {1000, 1000.5f, 1001});
    ASSERT_EQ(parse_held_list("d1", 4, r.held), "");
    EXPECT_EQ(fit_problem(r), "the start model cannot be brought into the distance range 1.0 to "
                              "1000.0 with its held depths and thicknesses");
}

// Cancelling from the progress callback ends the fit at once with the model
// reached, better than the start.
TEST(fit_engine, cancel_keeps_the_model_reached)
{
    fit_request r = request();
    int calls = 0;
    r.progress = [&calls](const fit_progress& p) {
        ++calls;
        return p.iteration < 2;
    };
    const fit_result f = fit_model(r);
    EXPECT_TRUE(f.cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_LE(f.iterations, 2);
    EXPECT_LE(f.rms, f.start_rms);
}

// The profiles tell each end, and stop when told to.
// A fit that only has to tell whether some model fits within a misfit:
// it ends as soon as it is within stop_below, and gives up early on a
// misfit it plainly cannot reach, ending where the whole fit would have.
TEST(fit_engine, stop_below_and_give_up)
{
    fit_request r = request();
    r.snd = synthetic_sounding(3, 20, truth, 0.03, 5);
    r.start = synthetic_model({30, 80, 40, 500}, {1, 50, 200});
    const fit_result whole = fit_model(r);
    ASSERT_GT(whole.rms, 0.5);

    fit_request reach = r;
    reach.stop_below = 2 * whole.rms;
    const fit_result reached = fit_model(reach);
    EXPECT_LE(reached.rms, 2 * whole.rms);
    EXPECT_GT(reached.rms, whole.rms);
    EXPECT_LT(reached.evaluations, whole.evaluations);

    fit_request beyond = r;
    beyond.give_up_above = 0.5 * whole.rms;
    const fit_result given_up = fit_model(beyond);
    EXPECT_GE(given_up.rms, 0.999 * whole.rms);
    EXPECT_LT(given_up.rms, 1.05 * whole.rms);
    EXPECT_LT(given_up.evaluations, whole.evaluations);
}

TEST(fit_engine, equivalence_progress_and_cancel)
{
    fit_request r = request();
    r.snd = synthetic_sounding(3, 20, truth, 0.02, 3);
    const fit_result f = fit_model(r);
    int calls = 0, last = 0, total = 0;
    const equivalence_result e = equivalence_ranges(r, f, 5.0, [&](int done, int all) {
        ++calls;
        last = done;
        total = all;
        return true;
    });
    EXPECT_FALSE(e.cancelled);
    EXPECT_EQ(total, 14);
    EXPECT_EQ(calls, 14);
    EXPECT_EQ(last, 14);
    for (const parameter_range& pr : e.ranges) {
        EXPECT_TRUE(pr.computed);
        EXPECT_LE(pr.low, pr.high);
    }

    int cancelled_calls = 0;
    const equivalence_result c = equivalence_ranges(r, f, 5.0, [&](int, int) {
        ++cancelled_calls;
        return false;
    });
    EXPECT_TRUE(c.cancelled);
    EXPECT_LT(c.evaluations, e.evaluations);
}

// The readings of an evaluation are spread over the worker pool, each
// written to its own row: the fit and its uncertainties are the same bit for
// bit on one thread, on a few, and on the default number.
TEST(fit_engine, same_result_on_any_number_of_threads)
{
    fit_request r = request();
    r.snd = synthetic_sounding(3, 100, truth, 0.02, 5);
    r.threads = 1;
    const fit_result one = fit_model(r);
    for (int threads : {3, 0}) {
        r.threads = threads;
        const fit_result f = fit_model(r);
        EXPECT_EQ(f.rms, one.rms) << threads;
        EXPECT_EQ(f.iterations, one.iterations) << threads;
        EXPECT_EQ(f.evaluations, one.evaluations) << threads;
        EXPECT_TRUE(same_model(f.model, one.model)) << threads;
        EXPECT_EQ(f.log_sd, one.log_sd) << threads;
    }
}

// A fit that squeezes a layer out keeps it thick enough for the report's
// three decimals, near the surface and at depths where single precision
// holds only millimetres: the report of the fitted model reads back.
TEST(fit_engine, fitted_depths_stay_apart_in_the_report)
{
    struct squeeze_case {
        const char* what;
        float xmax;
        layer_model start;
    } cases[] = {
        {"a 1 mm start layer", 1000, synthetic_model({100, 50, 10, 300}, {5, 5.001f, 20})},
        {"a layer at 95 km", 200000, synthetic_model({100, 10, 300, 5}, {5, 20, 95000})},
        {"two deep layers", 200000, synthetic_model({100, 10, 300, 30, 5}, {5, 20, 95000, 95000.01f})},
    };
    for (const squeeze_case& c : cases) {
        fit_request r;
        r.set = synthetic_settings(3, c.start.nl);
        r.set.xmax = c.xmax;
        r.snd = synthetic_sounding(3, 20, synthetic_model({100, 10, 300}, {5, 20}));
        r.start = c.start;
        ASSERT_EQ(fit_problem(r), "") << c.what;
        const layer_model m = fit_model(r).model;
        sounding values = r.snd;
        float rms = 0;
        report_values(r.set, m, values, rms);
        text_file f = text_file_from_string("fit.crd", report_text(array_kind::symmetric, m, values, rms));
        require_line(f, "the tag");
        layer_model back;
        sounding unused;
        EXPECT_NO_THROW(report_read(f, array_kind::symmetric, m.nl, back, unused)) << c.what;
        for (int k = 2; k < m.nl; ++k) EXPECT_GT(m.d[k], m.d[k - 1]) << c.what;
    }
}

TEST(fit_engine, refusals)
{
    struct refusal {
        const char* what;
        void (*change)(fit_request&);
        const char* says;
    };
    const refusal cases[] = {
        {"layer counts", [](fit_request& r) { r.start.nl = 5; }, "the start model has 5 layers"},
        {"rms method", [](fit_request& r) { r.set.rms_method = 3; }, "the RMS method is 3"},
        {"held r outside", [](fit_request& r) { r.start.r[2] = 20000; r.held.r[2] = true; },
         "the held resistivity r2 = 20000.0 is outside the resistivity range"},
        {"held d outside", [](fit_request& r) { r.start.d[3] = 2000; r.held.d[3] = true; },
         "the held depth d3 puts the depth of interface 3 at 2000.0, outside the distance range"},
        {"depths", [](fit_request& r) { r.start.d[2] = r.start.d[1]; },
         "the depths of the start model do not increase (d2 = 4.0)"},
        {"no readings", [](fit_request& r) { r.snd.n = 0; }, "the sounding has no readings"},
    };
    EXPECT_EQ(fit_problem(request()), "");
    for (const refusal& c : cases) {
        fit_request r = request();
        c.change(r);
        const std::string problem = fit_problem(r);
        EXPECT_EQ(problem.substr(0, std::string(c.says).size()), c.says) << c.what << ": " << problem;
    }
}

TEST(fit_engine, held_list)
{
    struct row {
        const char* list;
        const char* problem;  // "" when accepted
    };
    const row rows[] = {
        {"", ""},
        {"r2,d3", ""},
        {"r5,d4,t1,t4", ""},
        {"r6", "\"r6\": the model has layers 1 to 5"},
        {"r11", "\"r11\": the model has layers 1 to 5"},
        {"d5", "\"d5\": the model has interfaces 1 to 4"},
        {"t0", "\"t0\": the model has layers above the half-space 1 to 4"},
        {"x1", "\"x1\" is not a parameter; use r1..r5 (resistivity), d1..d4 (depth) or t1..t4 (thickness)"},
        {"r", "\"r\" is not a parameter; use r1..r5 (resistivity), d1..d4 (depth) or t1..t4 (thickness)"},
        {"r1,,d2", "an empty name in the list \"r1,,d2\""},
        {"r1,", "an empty name in the list \"r1,\""},
    };
    for (const row& c : rows) {
        held_parameters held;
        EXPECT_EQ(parse_held_list(c.list, 5, held), c.problem) << c.list;
    }
    held_parameters held;
    ASSERT_EQ(parse_held_list("r2,d3,t1", 5, held), "");
    EXPECT_TRUE(held.r[2] && held.d[3] && held.t[1]);
    EXPECT_FALSE(held.r[1] || held.d[1] || held.t[3]);
}

}  // namespace
