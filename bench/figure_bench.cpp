// SPDX-License-Identifier: Apache-2.0
// rovaplot's title cut to the picture: titles of 1 k to 100 k characters;
// the figure's layout (every arrangement tried, the legend placed where it
// covers nothing) for a report of 25 and of 250 readings.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <string>

#include "figure_data.h"
#include "figure_geometry.h"
#include "figure_layout.h"
#include "figure_parts.h"

// Each run passes a title of state.range(0) letters, from 1000 to 100000, so the three times show
// how the cut grows with title length. Surface, context and title are made before the loop and
// stay untimed.
static void title_cut(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    figure_layout l;
    const figure_parts::text_style t{1.4, true};
    const std::string title(static_cast<std::size_t>(state.range(0)), 'a');
    // Nothing reads the returned title, so DoNotOptimize keeps the compiler from dropping the
    // work.
    for (auto _ : state) benchmark::DoNotOptimize(figure_parts::fitted_title(cr, l, title, t, 500));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(title_cut)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A Schlumberger report over 5 layers with n readings, its model's own values.
static report_contents layout_report(int n)
{
    report_contents r;
    r.array_type = array_kind::symmetric;
    r.model.nl = 5;
    const float d[] = {0, 2, 9, 15, 65}, rho[] = {0, 120, 28, 900, 67, 11};
    for (int i = 1; i <= 5; ++i) r.model.r[static_cast<std::size_t>(i)] = rho[i];
    for (int i = 1; i <= 4; ++i) r.model.d[static_cast<std::size_t>(i)] = d[i];
    r.snd.n = n;
    for (int i = 1; i <= n; ++i) {
        measurement& m = r.snd.m[static_cast<std::size_t>(i)];
        m.spacing = std::pow(10.0f, 2.6f * static_cast<float>(i) / static_cast<float>(n));
        m.inner = m.spacing / 5;
        m.observed = 50 + static_cast<float>(i % 7);
    }
    return r;
}

static void figure_layout_search(benchmark::State& state)
{
    plot_options o;
    o.report = "bench.crd";
    const figure_data f = make_figure_data(layout_report(static_cast<int>(state.range(0))), o, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(layout_figure(f, 945, 709, 150 / 72.0, 9));
}
BENCHMARK(figure_layout_search)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond);
