// SPDX-License-Identifier: Apache-2.0
// Speed of the smooth model: the bundled 25-reading Schlumberger sounding
// with 30 thin layers and its depth-of-investigation index, on every thread
// of the worker pool and on one.
#include <benchmark/benchmark.h>

#include "form_file.h"
#include "smooth_fit.h"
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

}  // namespace
