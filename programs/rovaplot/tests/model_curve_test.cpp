// SPDX-License-Identifier: Apache-2.0
// The model's dense curve for every array: it passes through each reading's
// calculated value, holds only finite positive values, and breaks into
// pieces only where the geometry of the readings changes.
#include <gtest/gtest.h>

#include <cmath>

#include "arrays.h"
#include "model_curve.h"
#include "picture_probe.h"

namespace {

// Builds soundings in memory, runs model_curve over them and checks the returned pieces against
// values computed directly by the forward model. The readings helper turns rows of numbers into a
// sounding, and curve_cases pairs such soundings with the number of pieces each should give. The
// tests share one three-layer model and draw nothing.
const layer_model model3 = model_of({4, 30}, {80, 12, 600});

sounding readings(int type_digit, const std::vector<std::vector<float>>& rows)
{
    const array_kind array_type = array_of_digit(type_digit);
    sounding s;
    for (const auto& v : rows) {
        measurement& m = s.m[static_cast<std::size_t>(++s.n)];
        if (array_type == array_kind::four_pole) {
            m.c_plus = v[0], m.c_minus = v[1], m.p_plus = v[2], m.p_minus = v[3];
            float c = (v[0] + v[1] + v[2] + v[3]) * 0.25f;
            m.spacing = (std::fabs(v[1] - c) + std::fabs(v[0] - c)) * 0.5f;
        } else {
            m.spacing = v[0];
            m.inner = v.size() > 1 ? v[1] : 0;
        }
        m.observed = 100;
    }
    return s;
}

struct curve_case {
    const char* name;
    int array_type;
    sounding s;
    std::size_t pieces;
};

std::vector<curve_case> curve_cases()
{
    std::vector<std::vector<float>> pole, dipole, wenner, same_shape, free_shape;
    for (float x : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f, 128.0f}) pole.push_back({x});
    // Spacing minus inner is 5 for every n (7.5 - 2.5, 10 - 5), so the dipole length never changes
    // and one piece is expected.
    for (int n = 1; n <= 8; ++n) dipole.push_back({(n + 2) * 5.0f / 2, n * 5.0f / 2});
    for (float a : {1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f}) wenner.push_back({1.5f * a, 0.5f * a});
    for (float k : {1.0f, 3.0f, 10.0f, 30.0f}) same_shape.push_back({-k, 2 * k, 0.2f * k, 0.7f * k});
    free_shape = {{0, 30, 10, 20}, {-20, 20, -5, 5}, {0, 100, 40, 60}};
    return {
        {"pole-pole", 1, readings(1, pole), 1},
        {"dipole-dipole, one dipole length", 2, readings(2, dipole), 1},
        {"Wenner", 3, readings(3, wenner), 1},
        {"Schlumberger, MN/2 0.5 then 5 with an overlap at 10 m", 3, schlumberger_readings(model3, 0), 2},
        {"four-pole, one layout scaled", 4, readings(4, same_shape), 1},
        {"four-pole, three layouts", 4, readings(4, free_shape), 3},
    };
}

}  // namespace

TEST(model_curve, through_the_readings_for_every_array)
{
    forward_model fm = make_forward_model(model3);
    for (const curve_case& c : curve_cases()) {
        SCOPED_TRACE(c.name);
        auto pieces = model_curve(fm, array_of_digit(c.array_type), c.s);
        EXPECT_EQ(pieces.size(), c.pieces);
        double lo = HUGE_VAL, hi = 0;
        for (int i = 1; i <= c.s.n; ++i) {
            lo = std::min<double>(lo, c.s.m[static_cast<std::size_t>(i)].spacing);
            hi = std::max<double>(hi, c.s.m[static_cast<std::size_t>(i)].spacing);
        }
        for (const auto& piece : pieces) {
            for (std::size_t k = 0; k < piece.size(); ++k) {
                EXPECT_TRUE(std::isfinite(piece[k].rho) && piece[k].rho > 0) << piece[k].x;
                EXPECT_GE(piece[k].x, lo * (1 - 1e-6));
                EXPECT_LE(piece[k].x, hi * (1 + 1e-6));
                if (k > 0) {
                    EXPECT_GE(piece[k].x, piece[k - 1].x);
                }
            }
            // Dense: no gap wider than a twentieth of a decade.
            for (std::size_t k = 1; k < piece.size(); ++k)
                EXPECT_LT(std::log10(piece[k].x / piece[k - 1].x), 0.05);
        }
        for (int i = 1; i <= c.s.n; ++i) {
            const measurement& m = c.s.m[static_cast<std::size_t>(i)];
            float want = calculated_rho(fm, array_of_digit(c.array_type), m);
            bool on_curve = false;
            for (const auto& piece : pieces)
                for (const curve_point_xy& p : piece)
                    on_curve = on_curve || (p.x == m.spacing && p.rho == want);
            EXPECT_TRUE(on_curve) << "reading " << i << " at " << m.spacing;
        }
    }
}

// The two Schlumberger segments meet at the overlap, each with its own MN/2.
TEST(model_curve, segments_meet_at_the_overlap)
{
    forward_model fm = make_forward_model(model3);
    sounding s = schlumberger_readings(model3, 0);
    auto pieces = model_curve(fm, array_kind::symmetric, s);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].back().x, 10.0);
    EXPECT_EQ(pieces[1].front().x, 10.0);
    EXPECT_FLOAT_EQ(static_cast<float>(pieces[0].back().rho), general_rho(fm, 10, 0.5f));
    EXPECT_FLOAT_EQ(static_cast<float>(pieces[1].front().rho), general_rho(fm, 10, 5));
}

// As many readings as a report holds, in any order.
TEST(model_curve, two_hundred_and_fifty_readings)
{
    std::vector<std::vector<float>> rows;
    for (int i = 0; i < max_measurements; ++i)
        rows.push_back({std::pow(10.0f, 2.5f * static_cast<float>((i * 97) % max_measurements) / max_measurements), 0.2f});
    sounding s = readings(3, rows);
    auto pieces = model_curve(make_forward_model(model3), array_kind::symmetric, s);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_GE(pieces[0].size(), static_cast<std::size_t>(max_measurements));
}
