// SPDX-License-Identifier: Apache-2.0
// RMS misfit in percent on the log and the linear scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "misfit.h"

namespace {

TEST(rms_misfit, cases)
{
    const struct {
        const char* what;
        std::vector<float> observed, calculated;  // 1-based: element 0 unused
        int method;
        float before;
        float expected, tolerance;
    } rows[] = {
        {"equal, log", {0, 10, 200, 3}, {0, 10, 200, 3}, 1, 7.0f, 0.0f, 0.0f},
        {"equal, linear", {0, 10, 200, 3}, {0, 10, 200, 3}, 2, 7.0f, 0.0f, 0.0f},
        {"twice, log", {0, 50}, {0, 100}, 1, 0.0f, 30.103f, 0.0005f},
        {"twice, linear", {0, 50}, {0, 100}, 2, 0.0f, 100.0f, 0.0f},
        {"half, log", {0, 100}, {0, 50}, 1, 0.0f, 30.103f, 0.0005f},
        {"half, linear", {0, 100}, {0, 50}, 2, 0.0f, 50.0f, 0.0f},
        {"0.1 and 0.3, linear", {0, 10, 10}, {0, 9, 13}, 2, 0.0f, 22.3607f, 0.0005f},
        // No misfit for another method: the value stays as it was.
        {"method 3", {0, 50}, {0, 100}, 3, 0.0f, 0.0f, 0.0f},
        {"method 0", {0, 50}, {0, 100}, 0, 0.0f, 0.0f, 0.0f},
        {"method 3 keeps", {0, 50}, {0, 100}, 3, 42.5f, 42.5f, 0.0f},
    };
    for (const auto& row : rows) {
        float rms = row.before;
        const int n = static_cast<int>(row.observed.size()) - 1;
        rms_misfit(row.observed.data(), row.calculated.data(), n, row.method, rms);
        EXPECT_NEAR(rms, row.expected, row.tolerance) << row.what;
    }
}

TEST(rms_misfit, sum_in_single_precision_in_order)
{
    // 250 log deviations of alternating size: the float sum in data order.
    std::vector<float> observed(251), calculated(251);
    float sum = 0.0f;
    for (int i = 1; i <= 250; ++i) {
        observed[i] = 100.0f;
        calculated[i] = i % 2 ? 101.0f : 250.0f;
        const float e = std::log10(calculated[i] / observed[i]);
        sum = sum + e * e;
    }
    float rms = 0.0f;
    rms_misfit(observed.data(), calculated.data(), 250, 1, rms);
    EXPECT_EQ(rms, std::sqrt(sum / 250.0f) * 100.0f);
}

TEST(rms_misfit, over_the_sounding)
{
    sounding s;
    s.n = 3;
    const float obs[] = {0, 10, 20, 40};
    const float calc[] = {0, 12, 18, 40};
    for (int i = 1; i <= 3; ++i) {
        s.m[i].observed = obs[i];
        s.m[i].calculated = calc[i];
    }
    for (int method : {1, 2}) {
        float from_sounding = -1.0f, from_arrays = -2.0f;
        rms_misfit(s, method, from_sounding);
        rms_misfit(obs, calc, 3, method, from_arrays);
        EXPECT_EQ(from_sounding, from_arrays) << "method " << method;
    }
}

// A masked reading is left out of the sum and of the count, however far off
// it is; with every reading masked the misfit is left as it was.
TEST(rms_misfit, leaves_out_masked_readings)
{
    sounding s;
    s.n = 4;
    const float obs[] = {0, 10, 20, 1000, 40};
    const float calc[] = {0, 12, 18, 1, 40};
    for (int i = 1; i <= 4; ++i) {
        s.m[i].observed = obs[i];
        s.m[i].calculated = calc[i];
    }
    s.m[3].masked = true;
    EXPECT_EQ(used_readings(s), 3);
    const float used_obs[] = {0, 10, 20, 40};
    const float used_calc[] = {0, 12, 18, 40};
    for (int method : {1, 2}) {
        float from_sounding = -1.0f, from_used = -2.0f;
        rms_misfit(s, method, from_sounding);
        rms_misfit(used_obs, used_calc, 3, method, from_used);
        EXPECT_EQ(from_sounding, from_used) << "method " << method;
    }
    for (int i = 1; i <= 4; ++i) s.m[i].masked = true;
    float rms = 7.0f;
    rms_misfit(s, 1, rms);
    EXPECT_EQ(rms, 7.0f);
    EXPECT_EQ(used_readings(s), 0);
}

}  // namespace
