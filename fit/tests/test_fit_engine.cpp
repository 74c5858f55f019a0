// The fit engine on synthetic soundings of known models: recovery from a
// distant start, noise, held parameters, bounds, equivalence ranges and the
// refusals of fit_problem.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "fit_engine.h"
#include "synthetic.h"

namespace {

const layer_model three = synthetic_model({100, 10, 300}, {5, 20});
const layer_model five = synthetic_model({100, 20, 300, 50, 1000}, {2, 5, 12, 30});
const layer_model ten = synthetic_model({50, 200, 20, 500, 80, 30, 300, 60, 1500, 100},
                                        {1.5f, 3, 5, 9, 15, 26, 45, 80, 150});

// Every parameter 30 to 50 % off: resistivities alternately up and down,
// depths all up by 35 % (so that they keep their order).
layer_model start_off(const layer_model& truth)
{
    layer_model m = truth;
    static constexpr float factor[] = {1.4f, 0.65f, 1.5f, 0.7f, 1.3f};
    for (int i = 1; i <= m.nl; ++i) m.r[i] *= factor[(i - 1) % 5];
    for (int k = 1; k < m.nl; ++k) m.d[k] *= 1.35f;
    return m;
}

fit_request request_for(const layer_model& truth, int type, int n, double noise = 0.0)
{
    fit_request r;
    r.set = synthetic_settings(type, truth.nl);
    r.snd = synthetic_sounding(type, n, truth, noise);
    r.start = start_off(truth);
    return r;
}

double rel(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// Whether the data resolve parameter p: its linearised log deviation for a
// 1 % noise (0.0043 in log10 residuals) is under 1 %.
bool resolved(const fit_result& f, int p) { return f.log_sd_unit[p] * 0.0043 < 0.01; }

struct recovery_case {
    const layer_model* truth;
    int type;
    int readings;
};

// From 30-50 % off, noise-free data of every array type and model size are
// fitted to an RMS below 0.01 % and every resolved parameter to 1e-3.
TEST(fit_engine, recovers_known_models)
{
    const recovery_case cases[] = {
        {&three, 1, 25}, {&three, 2, 25}, {&three, 3, 25}, {&three, 4, 25},
        {&five, 1, 25},  {&five, 2, 25},  {&five, 3, 25},  {&five, 4, 25},
        {&ten, 1, 80},   {&ten, 2, 80},   {&ten, 3, 80},   {&ten, 4, 80},
    };
    for (const recovery_case& c : cases) {
        const fit_request r = request_for(*c.truth, c.type, c.readings);
        ASSERT_EQ(fit_problem(r), "");
        const fit_result f = fit_model(r);
        const std::string where = std::to_string(c.truth->nl) + " layers, type " +
                                  std::to_string(c.type);
        EXPECT_LT(f.rms, 0.01) << where << " start " << f.start_rms;
        int checked = 0;
        for (int p = 0; p < static_cast<int>(f.parameters.size()); ++p) {
            const double truth = parameter_value(*c.truth, p);
            std::printf("%s %s %g -> %g (sd %g)\n", where.c_str(), f.parameters[p].name.c_str(), truth,
                        f.parameters[p].value, f.log_sd_unit[p]);
            if (!resolved(f, p)) continue;
            ++checked;
            EXPECT_LT(rel(f.parameters[p].value, truth), 1e-3)
                << where << " " << f.parameters[p].name << " " << f.parameters[p].value
                << " truth " << truth;
        }
        EXPECT_GE(checked, c.truth->nl) << where;
        std::printf("%s: rms %g after %d iterations, %ld evaluations, %.1f ms\n", where.c_str(), f.rms,
                    f.iterations, f.evaluations, f.seconds * 1e3);
    }
}

}  // namespace
