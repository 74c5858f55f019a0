// SPDX-License-Identifier: Apache-2.0
// F on a sounding with chargeabilities: the fit of the resistivities is
// followed by the fit of the layers' chargeabilities for the new model, the
// console names them and the IP misfit, and the report written at QUIT keeps
// every reading's annotation and holds the layers' chargeabilities; U takes
// them back with the model.
#include <gtest/gtest.h>

#include <sstream>

#include "apparent_chargeability.h"
#include "fitting_loop.h"
#include "kit.h"
#include "loop_test_util.h"
#include "report_values.h"
#include "report_write.h"
#include "synthetic.h"

namespace {

const layer_model earth = synthetic_model({100, 20, 300}, {3, 12});

TEST(fit_key_ip, f_fits_the_chargeabilities_and_names_their_misfit)
{
    layer_model chargeable = earth;
    chargeable.has_m = true;
    chargeable.m = {0, 5, 60, 10};
    run_store run;
    run.set = synthetic_settings(3, 3);
    run.set.monitor = 2;
    run.snd = synthetic_sounding(3, 20, earth);
    for (int i = 1; i <= run.snd.n; ++i) run.snd.m[static_cast<std::size_t>(i)].has_ma = true;
    chargeability_pass(chargeable, array_kind::symmetric, run.snd);
    for (int i = 1; i <= run.snd.n; ++i) {
        measurement& x = run.snd.m[static_cast<std::size_t>(i)];
        x.ma = x.ma_calculated;
        x.ma_error = 0.5f;
    }
    run.model = earth;
    for (int i = 1; i <= 3; ++i) run.model.r[static_cast<std::size_t>(i)] *= 1.3f;
    run.data_source = source_report;
    loop_state st;
    std::ostringstream messages;
    st.messages = &messages;
    start_screen(run, st, {{600, 300, 0, 'F'}, {600, 300}, {600, 300, 0, 'U'}, {600, 300}});
    loop_end end{};
    ASSERT_TRUE(fitting_pass(run, st, end));
    const std::string said = messages.str();
    EXPECT_EQ(said.rfind("rova: fitted chargeabilities (mV/V): ", 0), 0u) << said;
    EXPECT_NE(said.find("; IP RMS 0.0"), std::string::npos) << said;
    EXPECT_NE(said.find(", weighted misfit 0."), std::string::npos) << said;
    ASSERT_TRUE(run.model.has_m);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(run.model.m[static_cast<std::size_t>(i)], chargeable.m[static_cast<std::size_t>(i)],
                    i == 2 ? 1.0 : 3.0) << i;
    const layer_model fitted = run.model;
    // U takes the chargeabilities back with the model.
    ASSERT_TRUE(fitting_pass(run, st, end));
    ASSERT_TRUE(fitting_pass(run, st, end));
    EXPECT_FALSE(run.model.has_m);
    end_graphics();
    run.model = fitted;

    float rms = 0;
    sounding values = run.snd;
    report_values(run.set, run.model, values, rms);
    const std::string report = report_text(run.set.array_type, run.model, values, rms);
    EXPECT_NE(report.find("  ! m="), std::string::npos) << report;
    EXPECT_NE(report.find(" ma_err=0.5\r\n"), std::string::npos) << report;
}

}  // namespace
