// SPDX-License-Identifier: Apache-2.0
// Inside the graphics kit: the one kit state and the seams between the drawing
// code (kit_draw.cpp) and the two presenters. Not for callers of the kit.
#pragma once

#include "data_folder.h"
#include "kit.h"
#include "stroke_font.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>


// Built-in devices, selected by their driver names.
struct device_info {
    const char* name;
    int width, height;  // pixels
    int max_colour;
    int columns, rows;  // 8 x 8 character cells
};

enum class presenter_kind { window, memory };

struct kit_state {
    const device_info* device = nullptr;
    bool started = false;
    presenter_kind presenter = presenter_kind::window;
    bool allow_virtual_drivers = false;

    std::vector<std::uint8_t> pixels;   // colour indices, row by row from the top
    std::vector<std::uint32_t> stamp;   // figure number that last touched each pixel
    std::uint32_t figure = 0;           // number of the figure being drawn
    bool polyline_open = false;         // line_to continues the current figure
    bool changed = false;               // framebuffer drawn into since it was shown
    std::vector<std::uint8_t> shown;    // the framebuffer as the window shows it

    float wx1 = 0, wy1 = 0, wx2 = 719, wy2 = 347;  // world window
    int colour = 1;
    int line_width = 1;
    bool xor_mode = false;
    float cx = 0, cy = 0;  // current point

    stroke_font font;
    bool font_loaded = false;
    int text_fg = 1, text_bg = 0;
    float text_height = 10, text_width_factor = 1;
    int text_direction = 0;
    float text_x = 0, text_y = 0;

    int cell_row = 1, cell_column = 1;

    bool locator_on = false;
    bool locator_read_once = false;
    float loc_x = 0, loc_y = 0;
    int loc_buttons = 0;
    bool crosshair_shown = false;
    int crosshair_col = 0, crosshair_row = 0;
    std::deque<int> keys;  // keys taken in by read_locator, not yet read

    bool window_closed = false;
    bool axis_error = false;
    std::string start_error;
};

kit_state& kit();

// The window presenter (present_sdl.cpp, the only file that knows SDL).
struct window_input {
    int x = 0, y = 0;           // pointer in window pixels
    int width = 1, height = 1;  // client area
    int buttons = 0;            // 4 left, 2 right
    bool moved = false;         // the pointer moved in window pixels since the last poll
    bool closed = false;        // close button, SIGINT or SIGTERM (SDL's quit event)
    std::string keys;           // letters pressed, upper case, in order (no repeats)
};
bool window_open(int width, int height, const std::string& title, bool allow_virtual,
                 std::string& error);
void window_show(const std::vector<std::uint8_t>& pixels, int width, int height,
                 const std::vector<std::uint32_t>& palette);
// Waits for the window's events at most wait_ms, or idle_wait_ms when the
// poll before saw no event, no pointer movement and no button held (a
// window at rest wakes on its events and only a few times a second else).
void window_poll(int wait_ms, int idle_wait_ms, window_input& input);
void window_close();

// SIGHUP and SIGQUIT while the display is up (kit_signals.cpp): start_graphics
// watches them, end_graphics stops; read_locator takes one as a close.
void watch_stop_signals();
void unwatch_stop_signals();
bool stop_signal_arrived();

// Image files (image_file.cpp): the indexed pixels in palette colours, PNG
// when the name ends in ".png", binary PPM otherwise.
bool write_image(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                 int height, const std::vector<std::uint32_t>& palette);

// The cell font (cell_font.cpp): bits of one 8 x 8 glyph, top row first,
// leftmost pixel in the high bit.
const std::uint8_t* cell_glyph(unsigned char code);
// Reads a cell font file (256 lines of eight hexadecimal bytes, lines
// starting with '#' passed over) into glyphs; false with error naming the
// file and line otherwise, glyphs then unchanged.
bool read_cell_font(const std::string& path, std::uint8_t (&glyphs)[256][8], std::string& error);
