// SPDX-License-Identifier: Apache-2.0
// Speed of the forward model: pole-pole transforms by number of layers, the
// SOLVE pass over a 250-measurement sounding of each array type (as rova runs
// it, on the worker pool, and on one thread), the transforms of the
// four-pole pass one by one with the sixteen-lane, the eight-lane and the
// portable kernel, the exponential in eight lanes, and a baseline of bare
// expf calls as many as the four-pole pass makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "arrays.h"
#include "hankel_filter.h"
#include "exponential.h"
#include "resistivity_transform.h"
#include "sounding_pass.h"
#include "types.h"
#include "worker_pool.h"

namespace {

// A model of n layers: alternating contrasts, interfaces from 1 m down
// doubling in depth.
layer_model model_of(int n)
{
    static constexpr float rho[] = {0, 100, 20, 300, 50, 500, 10, 200, 30, 1000, 100};
    layer_model lm;
    lm.nl = n;
    float depth = 1.0f;
    for (int i = 1; i <= n; ++i) {
        lm.r[i] = rho[i];
        if (i < n) {
            lm.d[i] = depth;
            depth *= 2.0f;
        }
    }
    return lm;
}

// 250 measurements, spacings evenly spaced in log from 1.5 m to 1000 m.
sounding sounding_of(array_kind array_type)
{
    sounding s;
    s.n = max_measurements;
    for (int i = 1; i <= s.n; ++i) {
        const float x = 1.5f * std::pow(1000.0f / 1.5f, static_cast<float>(i - 1) / (s.n - 1));
        measurement& m = s.m[i];
        m.spacing = x;
        m.inner = array_type == array_kind::dipole_dipole ? 0.5f * x : x / 5.0f;
        // An asymmetric free layout: A at 0, B beyond, M and N in between.
        m.c_plus = 0.0f;
        m.c_minus = 3.0f * x;
        m.p_plus = 0.8f * x;
        m.p_minus = 1.9f * x;
        m.observed = 100.0f;
    }
    return s;
}

const forward_model& ten_layers()
{
    static const forward_model fm = make_forward_model(model_of(10));
    return fm;
}

// The electrode distances of the four-pole pass, four per measurement.
std::vector<float> four_pole_distances(const sounding& s)
{
    std::vector<float> r;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[i];
        for (float d : {std::fabs(m.c_plus - m.p_plus), std::fabs(m.c_minus - m.p_plus),
                        std::fabs(m.c_plus - m.p_minus), std::fabs(m.c_minus - m.p_minus)})
            r.push_back(d);
    }
    return r;
}

// Filter points visited and computed by the four-pole pass (no measurement
// repeats, so each one takes four transforms).
struct pass_count {
    long visited = 0;
    long computed = 0;
};

pass_count four_pole_count(const sounding& s)
{
    const kernel_model km = prepare_kernel_model(ten_layers());
    const kernel_call call{&km};
    pass_count n;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[i];
        for (float r : {std::fabs(m.c_plus - m.p_plus), std::fabs(m.c_minus - m.p_plus),
                        std::fabs(m.c_plus - m.p_minus), std::fabs(m.c_minus - m.p_minus)}) {
            hankel_stats st;
            hankel_j0_wide(kernel_call_block_fn, &call, r, &st);
            n.visited += st.evaluations;
            n.computed += st.computed;
        }
    }
    return n;
}

void bm_pole_pole(benchmark::State& state)
{
    const forward_model calc_model = make_forward_model(model_of(static_cast<int>(state.range(0))));
    float r = 10.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pole_pole_rho(calc_model, r));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_pole_pole)->Arg(2)->Arg(5)->Arg(10);

void solve_pass_bench(benchmark::State& state, int threads)
{
    const array_kind array_type = array_of_digit(static_cast<int>(state.range(0)));
    sounding s = sounding_of(array_type);
    reuse_flags reused{};
    for (auto _ : state) {
        solve_pass(ten_layers(), array_type, s, reused, threads);
        benchmark::DoNotOptimize(s.m[s.n].calculated);
        benchmark::ClobberMemory();
    }
    state.SetLabel("250 measurements, 10 layers");
    if (array_type == array_kind::four_pole) {
        const pass_count n = four_pole_count(s);
        state.counters["visited"] = static_cast<double>(n.visited);
        state.counters["computed"] = static_cast<double>(n.computed);
        state.counters["per_visit"] = benchmark::Counter(
            static_cast<double>(n.visited), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    }
}

// As rova runs it: the worker pool with its default number of threads.
void bm_solve_pass(benchmark::State& state)
{
    solve_pass_bench(state, 0);
    state.counters["threads"] = default_pool_threads();
}
BENCHMARK(bm_solve_pass)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_solve_pass_one_thread(benchmark::State& state) { solve_pass_bench(state, 1); }
BENCHMARK(bm_solve_pass_one_thread)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// One transform (pole-pole at each distance of the four-pole pass in turn),
// with the eight-lane kernel (argument 1), the sixteen-lane one (2, where the
// processor has it, else eight lanes again) and the portable one (0), which
// is the scalar exponential and the straightforward order of the steps.
void bm_transform(benchmark::State& state)
{
    kernel_model km = prepare_kernel_model(ten_layers());
    km.vector_lanes = state.range(0) >= 1 && vector_paths_available();
    km.wide_lanes = state.range(0) == 2 && km.vector_lanes && wide_paths_available();
    const std::vector<float> r = four_pole_distances(sounding_of(array_kind::four_pole));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pole_pole_rho(km, r[i]));
        i = i + 1 == r.size() ? 0 : i + 1;
    }
    state.SetLabel(km.wide_lanes ? "sixteen lanes" : km.vector_lanes ? "eight lanes" : "portable");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_transform)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The exponential alone, eight lanes a call, over the arguments of
// bm_expf_baseline.
void bm_exp_float8(benchmark::State& state)
{
    alignas(32) float x[8], y[8];
    for (int p = 0; p < 8; ++p)
        x[p] = -0.001f * static_cast<float>(p + 1);
    for (auto _ : state) {
        exp_float8(x, y);
        benchmark::DoNotOptimize(y);
        for (float& v : x)
            v = v < -80.0f ? -0.001f : v * 1.01f;
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(bm_exp_float8);

// As many expf calls as the four-pole pass makes kernel exponentials
// (points visited times the nine interfaces), on arguments of the same range.
void bm_expf_baseline(benchmark::State& state)
{
    const long calls = four_pole_count(sounding_of(array_kind::four_pole)).visited * 9;
    for (auto _ : state) {
        float sum = 0.0f;
        float x = -0.001f;
        for (long i = 0; i < calls; ++i) {
            sum += std::exp(x);
            x = x < -80.0f ? -0.001f : x * 1.01f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["expf_calls"] = static_cast<double>(calls);
    state.counters["per_visit"] = benchmark::Counter(
        static_cast<double>(calls / 9), benchmark::Counter::kIsIterationInvariantRate |
                                             benchmark::Counter::kInvert);
}
BENCHMARK(bm_expf_baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
