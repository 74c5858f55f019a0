// SPDX-License-Identifier: Apache-2.0
// rovaplot's title cut to the picture: titles of 1 k to 100 k characters.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "figure_geometry.h"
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
