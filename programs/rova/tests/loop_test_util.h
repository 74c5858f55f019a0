// SPDX-License-Identifier: Apache-2.0
// Helpers of the fitting loop's tests: the screen built through the memory
// presenter, and pointer positions on the plot.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "fitting_loop.h"
#include "kit.h"

// Starts the memory presenter with the script and builds the whole screen.
inline void start_screen(run_store& run, loop_state& st, std::vector<locator_sample> script)
{
    use_memory_presenter(std::move(script));
    ASSERT_TRUE(select_device(run.set.monitor == 1 ? "HERC.DEV" : "IBMV.DEV"));
    ASSERT_TRUE(start_graphics(run.set.monitor == 1 ? 0 : 7));
    ASSERT_TRUE(build_screen(run, st));
    finish_screen(run, st);
}

// A world x whose depth reading is at least D (the plot mapping rounds).
inline float px_for_depth(const plot_mapping& map, float D)
{
    float px = plot_x(map, D);
    while (depth_at(map, px) < D) px = std::nextafter(px, 1000.0f);
    return px;
}
