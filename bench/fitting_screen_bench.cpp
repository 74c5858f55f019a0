// SPDX-License-Identifier: Apache-2.0
// Speed of what the operator waits for on the fitting screen: a SOLVE of a
// 250-measurement four-pole sounding over a 10-layer model (the curve, the
// markers replaced and the RMS readout, drawn into the framebuffer), and the
// whole screen built from nothing.
#include <benchmark/benchmark.h>

#include <cmath>

#include "fitting_loop.h"
#include "kit.h"

namespace {

run_store four_pole_run()
{
    run_store run;
    settings& s = run.set;
    s.input_type = 2, s.array_type = array_kind::four_pole, s.monitor = 2, s.rms_method = 1;
    s.xmin = 1, s.xmax = 10000, s.ymin = 1, s.ymax = 10000;
    s.nlayer = 10;
    sounding& snd = run.snd;
    snd.n = max_measurements;
    for (int i = 1; i <= snd.n; ++i) {
        const float x = 1.5f * std::pow(1000.0f / 1.5f, static_cast<float>(i - 1) / (snd.n - 1));
        measurement& m = snd.m[static_cast<std::size_t>(i)];
        m.c_plus = 0.0f, m.c_minus = 3.0f * x, m.p_plus = 0.8f * x, m.p_minus = 1.9f * x;
        const float c = (m.c_plus + m.c_minus + m.p_plus + m.p_minus) * 0.25f;
        m.spacing = (std::fabs(m.c_minus - c) + std::fabs(m.c_plus - c)) * 0.5f;
        m.observed = 100.0f;
    }
    return run;
}

void start_screen(run_store& run, loop_state& st)
{
    use_memory_presenter({});
    select_device("IBMV.DEV");
    start_graphics(7);
    build_screen(run, st);
    finish_screen(run, st);
}

void bm_solve_on_screen(benchmark::State& state)
{
    run_store run = four_pole_run();
    loop_state st;
    start_screen(run, st);
    for (auto _ : state) {
        solve(run, st);
        benchmark::DoNotOptimize(kit_framebuffer().data());
    }
    end_graphics();
}
BENCHMARK(bm_solve_on_screen)->Unit(benchmark::kMillisecond);

void bm_build_screen(benchmark::State& state)
{
    for (auto _ : state) {
        run_store run = four_pole_run();
        loop_state st;
        start_screen(run, st);
        end_graphics();
    }
}
BENCHMARK(bm_build_screen)->Unit(benchmark::kMillisecond);

}  // namespace
