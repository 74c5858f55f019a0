// SPDX-License-Identifier: Apache-2.0
// Speed of rovafit --ip against the resistivity fit alone: whole runs of
// rovafit (global start, ranges, report) on the bundled 25-reading
// Schlumberger sounding with chargeabilities, without and with --ip, and
// the chargeability fit with its ranges on its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "chargeability_fit.h"
#include "options.h"
#include "report_read.h"
#include "run.h"
#include "text_lines.h"

namespace {

const std::string examples = ROVA_SOURCE_DIR "/examples/";

// Arg 0: the resistivity fit alone; 1: with --ip.
void bm_rovafit_ip_25_readings(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rova_ip_bench";
    std::filesystem::create_directories(dir);
    fit_options o;
    o.data = examples + "schlumberger_ip.crd";
    o.form = examples + "form_schlumberger.crd";
    o.report = (dir / "fit.crd").string();
    o.layers_low = o.layers_high = 4;
    o.quiet = true;
    o.ip = static_cast<int>(state.range(0));
    int status = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        status = rovafit_run(o, out, err);
    }
    std::filesystem::remove_all(dir);
    if (status != 0) state.SkipWithError("the run failed");
    state.SetLabel(o.ip ? "rovafit --ip, 4 layers" : "rovafit, 4 layers");
}
BENCHMARK(bm_rovafit_ip_25_readings)->Arg(0)->Arg(1)->ArgName("ip")->Unit(benchmark::kMillisecond)->UseRealTime();

// The chargeability step alone, for the report's fitted model.
void bm_chargeability_fit_25_readings(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rova_ip_bench_step";
    std::filesystem::create_directories(dir);
    fit_options o;
    o.data = examples + "schlumberger_ip.crd";
    o.form = examples + "form_schlumberger.crd";
    o.report = (dir / "fit.crd").string();
    o.layers_low = o.layers_high = 4;
    o.quiet = true;
    o.no_equivalence = true;
    std::ostringstream out, err;
    if (rovafit_run(o, out, err) != 0) state.SkipWithError("the resistivity fit failed");
    text_file f = open_text_file(o.report);
    require_line(f, "the tag");
    report_contents fitted;
    report_read_alone(f, fitted);
    std::filesystem::remove_all(dir);
    chargeability_request r;
    r.array_type = fitted.array_type;
    r.snd = fitted.snd;
    r.model = fitted.model;
    chargeability_result c;
    for (auto _ : state) c = fit_chargeability(r);
    state.counters["ip_rms"] = c.ip.rms;
    state.SetLabel("4 layers, ranges at 5 %");
}
BENCHMARK(bm_chargeability_fit_25_readings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
