// SPDX-License-Identifier: Apache-2.0
// Speed of the smooth model: the bundled 25-reading Schlumberger sounding
// with 30 thin layers and its depth-of-investigation index, on every thread
// of the worker pool and on one; a profile of 100 Schlumberger stations of 20
// readings (a three-layer earth whose middle layer thins and thickens, 3 %
// noise) fitted together with its index.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "form_file.h"
#include "smooth_fit.h"
#include "smooth_lateral.h"
#include "synthetic.h"
#include "sounding_file.h"
#include "text_lines.h"

namespace {

smooth_request schlumberger_smooth_request(int threads)
{
    smooth_request r;
    text_file form = open_text_file(ROVA_SOURCE_DIR "/examples/form_schlumberger.crd");
    form_read(form, r.set);
    text_file data = open_text_file(ROVA_SOURCE_DIR "/examples/schlumberger.crd");
    require_line(data, "the tag");
    sounding_read(data, r.set.input_type, r.set.array_type, r.snd);
    r.layers = 30;
    r.threads = threads;
    return r;
}

void bm_smooth_30_layers_with_index(benchmark::State& state)
{
    const smooth_request r = schlumberger_smooth_request(static_cast<int>(state.range(0)));
    smooth_result s;
    for (auto _ : state) s = smooth_fit(r);
    state.SetLabel("25 readings, 30 thin layers, the index");
    state.counters["solves"] = s.solves;
    state.counters["evaluations"] = static_cast<double>(s.evaluations);
    state.counters["chi_square"] = s.chi_square;
}
// 0: the worker pool's default (every thread, at most 8).
BENCHMARK(bm_smooth_30_layers_with_index)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<smooth_station> lens_line(int count)
{
    std::vector<smooth_station> out;
    for (int i = 0; i < count; ++i) {
        const double x = 20.0 * i;
        const double t = 10.0 + 6.0 * std::sin(2.0 * std::numbers::pi * x / 400.0);
        smooth_station s;
        s.position = x;
        s.request.set = synthetic_settings(3, 3);
        s.request.snd = synthetic_sounding(3, 20, synthetic_model({150, 20, 400}, {5, static_cast<float>(5 + t)}),
                                           0.03, 100u + static_cast<unsigned>(i), 300.0f);
        out.push_back(s);
    }
    return out;
}

void bm_smooth_profile_100_stations_lateral(benchmark::State& state)
{
    const std::vector<smooth_station> stations = lens_line(100);
    smooth_profile_options o;
    o.tie = 0.3;
    smooth_profile_result r;
    for (auto _ : state) r = smooth_profile_fit(stations, o);
    state.SetLabel("100 stations of 20 readings, --lateral 0.3, the index");
    state.counters["solves"] = r.solves;
    state.counters["chi_square"] = r.chi_square;
    state.counters["layers"] = static_cast<double>(r.stations[0].top.size());
}
BENCHMARK(bm_smooth_profile_100_stations_lateral)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
