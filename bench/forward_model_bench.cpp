// Speed of the forward model: pole-pole transforms by number of layers, the
// SOLVE pass over a 250-measurement sounding of each array type, and a
// baseline of bare expf calls as many as the four-pole pass makes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "arrays.h"
#include "hankel_filter.h"
#include "resistivity_transform.h"
#include "types.h"

// The model the computations below use.
static forward_model calc_model;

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
sounding sounding_of(int array_type)
{
    sounding s;
    s.n = max_measurements;
    for (int i = 1; i <= s.n; ++i) {
        const float x = 1.5f * std::pow(1000.0f / 1.5f, static_cast<float>(i - 1) / (s.n - 1));
        measurement& m = s.m[i];
        m.spacing = x;
        m.inner = array_type == 2 ? 0.5f * x : x / 5.0f;
        // An asymmetric free layout: A at 0, B beyond, M and N in between.
        m.c_plus = 0.0f;
        m.c_minus = 3.0f * x;
        m.p_plus = 0.8f * x;
        m.p_minus = 1.9f * x;
        m.observed = 100.0f;
    }
    return s;
}

void solve_pass(int array_type, sounding& s)
{
    s.m[1].calculated = calculated_rho(calc_model, array_type, s.m[1]);
    for (int i = 2; i <= s.n; ++i)
        s.m[i].calculated =
            curve_point_rho(calc_model, array_type, s.m[i - 1], s.m[i], s.m[i - 1].calculated).value;
}

// Filter points visited and computed by the four-pole pass (no measurement
// repeats, so each one takes four transforms).
struct pass_count {
    long visited = 0;
    long computed = 0;
};

pass_count four_pole_count(const sounding& s)
{
    pass_count n;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[i];
        for (float r : {std::fabs(m.c_plus - m.p_plus), std::fabs(m.c_minus - m.p_plus),
                        std::fabs(m.c_plus - m.p_minus), std::fabs(m.c_minus - m.p_minus)}) {
            hankel_stats st;
            hankel_j0(transform_kernel_block_fn, &calc_model, r, &st);
            n.visited += st.evaluations;
            n.computed += st.computed;
        }
    }
    return n;
}

void bm_pole_pole(benchmark::State& state)
{
    calc_model = make_forward_model(model_of(static_cast<int>(state.range(0))));
    float r = 10.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pole_pole_rho(calc_model, r));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_pole_pole)->Arg(2)->Arg(5)->Arg(10);

void bm_solve_pass(benchmark::State& state)
{
    const int array_type = static_cast<int>(state.range(0));
    calc_model = make_forward_model(model_of(10));
    sounding s = sounding_of(array_type);
    for (auto _ : state) {
        solve_pass(array_type, s);
        benchmark::DoNotOptimize(s.m[s.n].calculated);
        benchmark::ClobberMemory();
    }
    state.SetLabel("250 measurements, 10 layers");
    if (array_type == 4) {
        const pass_count n = four_pole_count(s);
        state.counters["visited"] = static_cast<double>(n.visited);
        state.counters["computed"] = static_cast<double>(n.computed);
        state.counters["per_visit"] = benchmark::Counter(
            static_cast<double>(n.visited), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    }
}
BENCHMARK(bm_solve_pass)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// As many expf calls as the four-pole pass makes kernel exponentials
// (points visited times the nine interfaces), on arguments of the same range.
void bm_expf_baseline(benchmark::State& state)
{
    calc_model = make_forward_model(model_of(10));
    const long calls = four_pole_count(sounding_of(4)).visited * 9;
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
