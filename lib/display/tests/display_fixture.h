// SPDX-License-Identifier: Apache-2.0
// A started kit on the memory presenter, for one device, with the world
// window and the first font of the fitting screen.
#pragma once

#include "kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline void start_memory_kit(const char* device, std::vector<locator_sample> script = {}) {
    use_memory_presenter(std::move(script));
    ASSERT_TRUE(select_device(device));
    ASSERT_TRUE(start_graphics(std::string(device) == "HERC.DEV" ? 0 : 7));
    set_colour(max_colour());
    set_world(0, 0, 719, 347);
    init_locator(2, 8);
    ASSERT_TRUE(load_font("FONT1.FNT"));
    set_text_colours(1, 1);
}

// The first pixel where two framebuffers differ, or "" when they are equal.
inline std::string first_difference(const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size())
        return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "pixel column " + std::to_string(i % static_cast<std::size_t>(kit_width())) +
                   " row " + std::to_string(i / static_cast<std::size_t>(kit_width())) + ": " +
                   std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return "";
}

// Pixel at a world point.
inline int world_pixel(float x, float y) {
    int c = 0, r = 0;
    world_to_pixel(x, y, c, r);
    return kit_pixel(c, r);
}

// A busy background: diagonal bands of every colour of the device.
inline void paint_background() {
    set_xor(0);
    for (int i = 0; i < 60; ++i) {
        set_colour(i % (max_colour() + 1));
        move_to(static_cast<float>(i * 12), 0);
        line_to(static_cast<float>(i * 12 + 300), 347);
    }
    set_colour(max_colour());
}
