// SPDX-License-Identifier: Apache-2.0
// Speed of a profile: 100 Schlumberger stations of 25 readings over a
// 4-layer earth whose second and third layers vary along the line (3 %
// noise), fitted apart on all threads (each with the global start, as
// rovaprofile does, and each from its start alone), and the laterally
// constrained fit of all of them together from their fits apart. Then whole
// runs of rovaprofile (its files read and checked, the fits, the reports and
// the table written): profiles of 100 and 1000 stations of 25 readings over
// 3 layers fitted apart without ranges, and one station of 10 layers and 250
// four-pole readings with its ranges, beside rovafit's run on the same files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "form_file.h"
#include "global_fit.h"
#include "lateral.h"
#include "profile_file.h"
#include "profile_run.h"
#include "run.h"
#include "sounding_write.h"
#include "synthetic.h"
#include "worker_pool.h"

namespace {

constexpr int stations = 100;

std::vector<lateral_station> profile_stations()
{
    // The depths are built on each other, so they increase at every station: d1 stays within 1.5
    // to 2.5 and d2 lies 3 to 13 below it. At i = 50, x is 500, d1 about 2.38, d2 about 9.43 and
    // d3 about 34.43.
    std::vector<lateral_station> out;
    for (int i = 0; i < stations; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        const float d1 = 2.0f + 0.5f * std::sin(x / 70.0f);
        const float d2 = d1 + 8.0f + 5.0f * std::sin(x / 150.0f);
        const float d3 = d2 + 25.0f;
        lateral_station s;
        s.position = x;
        s.request.set = synthetic_settings(3, 4);
        s.request.snd = synthetic_sounding(3, 25, synthetic_model({200, 30, 400, 60}, {d1, d2, d3}), 0.03,
                                           1000u + static_cast<unsigned>(i), 400.0f);
        s.request.start = synthetic_model({100, 50, 200, 100}, {2, 10, 40});
        // One thread per fit, because fit_apart already spreads the stations over the pool.
        s.request.threads = 1;
        out.push_back(s);
    }
    return out;
}

// What fit_station gets through the pool's untyped context pointer. It owns neither vector; both
// must outlive the pool run.
struct apart_run {
    std::vector<lateral_station>* stations;
    std::vector<fit_result>* fits;
    bool global;
};

// Task i reads station i and writes slot i alone, so tasks running at once need no lock.
void fit_station(void* context, int i)
{
    apart_run& a = *static_cast<apart_run*>(context);
    const fit_request& r = (*a.stations)[static_cast<std::size_t>(i)].request;
    (*a.fits)[static_cast<std::size_t>(i)] = a.global ? global_fit(r).best : fit_model(r);
}

std::vector<fit_result> fit_apart(std::vector<lateral_station>& s, bool global)
{
    // Sized before the run, so every task finds its slot and the vector never reallocates under
    // the threads.
    std::vector<fit_result> fits(s.size());
    apart_run a{&s, &fits, global};
    run_on_pool(static_cast<int>(s.size()), 0, fit_station, &a);
    return fits;
}

// Needs at least one value: an empty list gives 0 / 0, which is NaN.
double mean_rms(const std::vector<double>& rms)
{
    double sum = 0;
    for (double v : rms) sum += v;
    return sum / static_cast<double>(rms.size());
}

void bm_profile_apart(benchmark::State& state)
{
    std::vector<lateral_station> s = profile_stations();
    const bool global = state.range(0) != 0;
    std::vector<fit_result> fits;
    for (auto _ : state) fits = fit_apart(s, global);
    // Gathered after the timed loop, from the fits of its last iteration.
    std::vector<double> rms;
    for (const fit_result& f : fits) rms.push_back(f.rms);
    state.counters["mean_rms_percent"] = mean_rms(rms);
}
BENCHMARK(bm_profile_apart)->Arg(1)->Arg(0)->ArgName("global")->Unit(benchmark::kMillisecond)->Iterations(1);

void bm_profile_lateral(benchmark::State& state)
{
    std::vector<lateral_station> s = profile_stations();
    // The fits apart are made before the loop, so the time covers fit_lateral alone. Each station
    // then starts from its own fitted model, with a noise level derived from that fit's rms.
    const std::vector<fit_result> fits = fit_apart(s, true);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i].request.start = fits[i].model;
        s[i].noise = noise_of_rms(fits[i].rms);
    }
    lateral_options o;
    o.tie = 0.3;
    lateral_result r;
    for (auto _ : state) r = fit_lateral(s, o);
    state.counters["iterations"] = r.iterations;
    state.counters["mean_rms_percent"] = mean_rms(r.rms);
}
BENCHMARK(bm_profile_lateral)->Unit(benchmark::kMillisecond)->Iterations(1);

// A temporary folder, removed with the object.
struct scratch_folder {
    std::string path;
    scratch_folder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "rova_bench_XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder");
        path = name;
    }
    ~scratch_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

sounding_data data_of(const sounding& s, array_kind array_type)
{
    sounding_data d;
    d.title = "synthetic";
    d.array_type = array_type;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[static_cast<std::size_t>(i)];
        if (array_type == array_kind::four_pole)
            d.rows.push_back({m.c_plus, m.c_minus, m.p_plus, m.p_minus, m.observed});
        else
            d.rows.push_back({m.spacing, m.inner, m.observed, 0, 0});
    }
    return d;
}

// n Schlumberger stations of 25 readings 10 m apart over 3 layers whose
// depths vary along the line (3 % noise), their form file and the profile
// file line.txt in the folder.
void write_line(const scratch_folder& f, int n)
{
    write_text(f.file("form.crd"), form_text(synthetic_settings(3, 3)));
    std::vector<profile_station> rows;
    for (int i = 0; i < n; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        const float d1 = 4.0f + 1.5f * std::sin(x / 90.0f);
        const float d2 = d1 + 20.0f + 8.0f * std::sin(x / 230.0f);
        const sounding s = synthetic_sounding(3, 25, synthetic_model({120, 25, 300}, {d1, d2}), 0.03,
                                              2000u + static_cast<unsigned>(i), 400.0f);
        profile_station row;
        row.name = "S" + std::to_string(10000 + i);
        row.position = x;
        row.data = row.name + ".dat";
        row.form = "form.crd";
        write_text(f.file(row.data), sounding_text(data_of(s, array_kind::symmetric)));
        rows.push_back(row);
    }
    write_text(f.file("line.txt"), profile_text(rows));
}

void bm_profile(benchmark::State& state)
{
    const scratch_folder f;
    write_line(f, static_cast<int>(state.range(0)));
    profile_options o;
    o.profile = f.file("line.txt");
    o.outdir = f.file("out");
    o.no_equivalence = true;
    o.quiet = true;
    int status = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        status = rovaprofile_run(o, out, err);
    }
    if (status != 0) state.SkipWithError("rovaprofile failed");
    state.SetLabel("3 layers, 25 readings a station, apart without ranges");
}
BENCHMARK(bm_profile)->Arg(100)->Arg(1000)->ArgName("stations")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1);

// One station of 10 layers and 250 four-pole readings (a known model, 3 %
// noise), with its ranges: rovaprofile on a profile of that one station
// (Arg 1) and rovafit on its files (Arg 0).
void bm_one_station_10_layers_four_pole(benchmark::State& state)
{
    const scratch_folder f;
    const layer_model truth = synthetic_model({50, 200, 20, 500, 80, 30, 300, 60, 1500, 100},
                                              {1.5f, 3, 5, 9, 15, 26, 45, 80, 150});
    write_text(f.file("form.crd"), form_text(synthetic_settings(4, 10)));
    write_text(f.file("S1.dat"),
               sounding_text(data_of(synthetic_sounding(4, max_measurements, truth, 0.03, 11, 600.0f), array_kind::four_pole)));
    profile_station row;
    row.name = "S1";
    row.data = "S1.dat";
    row.form = "form.crd";
    write_text(f.file("line.txt"), profile_text({row}));
    const bool profile = state.range(0) != 0;
    int status = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (profile) {
            profile_options o;
            o.profile = f.file("line.txt");
            o.outdir = f.file("out");
            o.quiet = true;
            status = rovaprofile_run(o, out, err);
        } else {
            fit_options o;
            o.data = f.file("S1.dat");
            o.form = f.file("form.crd");
            o.report = f.file("S1.crd");
            o.quiet = true;
            status = rovafit_run(o, out, err);
        }
    }
    if (status != 0) state.SkipWithError("the run failed");
    state.SetLabel(profile ? "rovaprofile" : "rovafit");
}
BENCHMARK(bm_one_station_10_layers_four_pole)->Arg(1)->Arg(0)->ArgName("profile")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
