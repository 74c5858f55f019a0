// SPDX-License-Identifier: Apache-2.0
// Speed of the fit engine: a 5-layer fit of the bundled 25-reading
// Schlumberger sounding from the initial model, a 10-layer fit of a
// 250-reading four-pole sounding (a known model, 3 % noise) from the initial
// model, and the equivalence ranges of both fits. Each reports the
// forward evaluations of the whole sounding it used. Also the fit's forward
// model alone: the double-precision twin of that 250-reading sounding with its
// derivatives, on one thread, in each path the processor has.
#include <benchmark/benchmark.h>

#include "file_tags.h"
#include "examples.h"
#include "fit_engine.h"
#include "layer_count.h"
#include "form_file.h"
#include "forward_twin.h"
#include "initial_model.h"
#include "sounding_file.h"
#include "synthetic.h"
#include "text_lines.h"

namespace {

fit_request schlumberger_request()
{
    fit_request r;
    text_file form = open_text_file(ROVA_SOURCE_DIR "/examples/form_schlumberger.crd");
    form_read(form, r.set);
    text_file data = open_text_file(ROVA_SOURCE_DIR "/examples/schlumberger.crd");
    require_line(data, "the tag");
    sounding_read(data, r.set.input_type, r.set.array_type, r.snd);
    initial_model(r.set, r.start);
    return r;
}

fit_request four_pole_request()
{
    const layer_model truth = synthetic_model({50, 200, 20, 500, 80, 30, 300, 60, 1500, 100},
                                              {1.5f, 3, 5, 9, 15, 26, 45, 80, 150});
    fit_request r;
    r.set = synthetic_settings(4, 10);
    r.snd = synthetic_sounding(4, max_measurements, truth, 0.03, 11, 600.0f);
    initial_model(r.set, r.start);
    return r;
}

void report(benchmark::State& state, long evaluations, int iterations, double rms)
{
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.counters["iterations"] = iterations;
    state.counters["rms_percent"] = rms;
}

void bm_fit_5_layers_schlumberger(benchmark::State& state)
{
    const fit_request r = schlumberger_request();
    fit_result f;
    for (auto _ : state) f = fit_model(r);
    state.SetLabel("25 readings, from the initial model");
    report(state, f.evaluations, f.iterations, f.rms);
}
BENCHMARK(bm_fit_5_layers_schlumberger)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_fit_10_layers_four_pole(benchmark::State& state)
{
    const fit_request r = four_pole_request();
    fit_result f;
    for (auto _ : state) f = fit_model(r);
    state.SetLabel("250 readings, from the initial model");
    report(state, f.evaluations, f.iterations, f.rms);
}
BENCHMARK(bm_fit_10_layers_four_pole)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_equivalence_5_layers(benchmark::State& state)
{
    const fit_request r = schlumberger_request();
    const fit_result f = fit_model(r);
    equivalence_result e;
    for (auto _ : state) e = equivalence_ranges(r, f, 5.0);
    state.SetLabel("9 parameters, both directions");
    report(state, e.evaluations, 0, e.threshold_rms);
}
BENCHMARK(bm_equivalence_5_layers)->Unit(benchmark::kMillisecond)->UseRealTime();

// rovafit's default ranges (5 percent) of the 10-layer fit of 250 readings:
// tens of thousands of evaluations, seconds a run, so one run per repetition.
void bm_equivalence_10_layers_four_pole(benchmark::State& state)
{
    const fit_request r = four_pole_request();
    const fit_result f = fit_model(r);
    equivalence_result e;
    for (auto _ : state) e = equivalence_ranges(r, f, 5.0);
    state.SetLabel("19 parameters, both directions");
    report(state, e.evaluations, 0, e.threshold_rms);
}
BENCHMARK(bm_equivalence_10_layers_four_pole)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// rovafit's defaults: the global start (26 starts on all threads) with the
// physical bounds, the layer counts 2-6, and the honest ranges from every
// valley the global start found.
void bm_global_fit_5_layers_schlumberger(benchmark::State& state)
{
    const fit_request r = example_request("schlumberger.crd", "form_schlumberger.crd");
    global_fit_result g;
    for (auto _ : state) g = global_fit(r);
    state.SetLabel("25 readings, 26 starts");
    report(state, g.best.evaluations, g.best.iterations, g.best.rms);
}
BENCHMARK(bm_global_fit_5_layers_schlumberger)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_layer_counts_2_to_6_schlumberger(benchmark::State& state)
{
    const fit_request r = example_request("schlumberger.crd", "form_schlumberger.crd");
    layer_count_result c;
    for (auto _ : state)
        c = choose_layer_count(r, 2, 6, [&](int nl) {
            settings s = r.set;
            s.nlayer = nl;
            layer_model m;
            initial_model(s, m);
            return m;
        });
    state.SetLabel("25 readings, 5 counts of 26 starts and their neighbours' best");
    state.counters["recommended"] = c.recommended;
}
BENCHMARK(bm_layer_counts_2_to_6_schlumberger)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_honest_ranges_5_layers_schlumberger(benchmark::State& state)
{
    const fit_request r = example_request("schlumberger.crd", "form_schlumberger.crd");
    const global_fit_result g = global_fit(r);
    equivalence_result e;
    for (auto _ : state) e = equivalence_ranges(r, g, 5.0);
    state.SetLabel("9 parameters from every valley");
    report(state, e.evaluations, 0, e.threshold_rms);
}
BENCHMARK(bm_honest_ranges_5_layers_schlumberger)->Unit(benchmark::kMillisecond)->UseRealTime();

fit_request four_pole_physical()
{
    fit_request r = four_pole_request();
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    return r;
}

void bm_global_fit_10_layers_four_pole(benchmark::State& state)
{
    const fit_request r = four_pole_physical();
    global_fit_result g;
    for (auto _ : state) g = global_fit(r);
    state.SetLabel("250 readings, 26 starts");
    report(state, g.best.evaluations, g.best.iterations, g.best.rms);
}
BENCHMARK(bm_global_fit_10_layers_four_pole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void bm_honest_ranges_10_layers_four_pole(benchmark::State& state)
{
    const fit_request r = four_pole_physical();
    const global_fit_result g = global_fit(r);
    equivalence_result e;
    for (auto _ : state) e = equivalence_ranges(r, g, 5.0);
    state.SetLabel("19 parameters from every valley");
    report(state, e.evaluations, 0, e.threshold_rms);
}
BENCHMARK(bm_honest_ranges_10_layers_four_pole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One evaluation of the 10-layer four-pole sounding at its true model: every
// reading's value and derivatives, in lanes of the argument's width: 8
// (AVX-512F), 4 (AVX2) or 1 (the portable one-point code).
void bm_twin_10_layers_four_pole(benchmark::State& state)
{
    const fit_request r = four_pole_request();
    const twin_model tm = make_twin_model(synthetic_model(
        {50, 200, 20, 500, 80, 30, 300, 60, 1500, 100}, {1.5f, 3, 5, 9, 15, 26, 45, 80, 150}));
    if (twin_lanes(static_cast<int>(state.range(0))) < state.range(0)) {
        state.SkipWithError("no lanes this wide on this processor");
        return;
    }
    double sum = 0;
    for (auto _ : state)
        for (int i = 1; i <= r.snd.n; ++i) {
            twin_gradient g;
            sum += twin_rho(tm, array_kind::four_pole, r.snd.m[i], &g) + g.thk[1];
        }
    twin_lanes(8);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(bm_twin_10_layers_four_pole)->Arg(8)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
