// SPDX-License-Identifier: Apache-2.0
// The graphics kit's state and every drawing operation: all of them draw into
// the one indexed framebuffer; the presenters only show it and read the pointer.
#include "kit_internal.h"
#include "present_memory.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// name        width height max_colour columns rows
const device_info devices[] = {
    {"HERC.DEV", 720, 348, 1, 90, 43},
    {"IBMV.DEV", 640, 480, 15, 80, 60},
};

// One entry for each index the device can store: with max_colour 1 a pixel holds only 0 or 1.
const std::vector<std::uint32_t> hercules_palette{0x000000, 0x40ff60};
// The standard 16 colours, except colour 1: the standard dark blue (0x0000aa)
// reads at a contrast of about 1.6:1 on black, too little for the axis
// numbers, QUIT and the black text in the SOLVE box. This blue reads at
// about 5.7:1 either way.
const std::vector<std::uint32_t> vga_palette{
    0x000000, 0x4080ff, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff};

constexpr int crosshair_arm = 8;  // pixels each side of the centre
constexpr int frame_wait_ms = 16;
// The longest wait for the pointer of a window at rest: input wakes it at
// once; a stop signal is noticed within this time.
constexpr int rest_wait_ms = 250;

kit_state state;

// The framebuffer outlives end_graphics, so a non-empty buffer alone does not mean that drawing is
// allowed; started has to hold as well.
bool drawing() { return state.started && !state.pixels.empty(); }
int width() { return state.device ? state.device->width : 0; }
int height() { return state.device ? state.device->height : 0; }

std::string_view text_body(std::string_view t) {
    if (t.empty() || (t[0] != '/' && t[0] != '\\'))
        return t;
    std::string_view rest = t.substr(1);
    std::size_t end = rest.find(t[0]);
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

// World to pixel as real numbers; the pixel is the integer part.
double column_of(double x) {
    // Whole world units sit in the middle of their share of pixels, and the + 1 counts both ends
    // of the window. With a window of 0 to 719 on 720 columns, x = 0 gives 0.5 (column 0) and x =
    // 719 gives 719.5 (column 719).
    return (x - state.wx1 + 0.5) * width() / (static_cast<double>(state.wx2) - state.wx1 + 1);
}
double row_of(double y) {
    // Rows run downward while world y runs upward, so the distance is taken from the top edge wy2.
    // With 0 to 347 on 348 rows, y = 347 gives 0.5 (row 0) and y = 0 gives 347.5 (row 347).
    return (state.wy2 - y + 0.5) * height() / (static_cast<double>(state.wy2) - state.wy1 + 1);
}

void new_figure() {
    // Raising the number makes every old stamp stale without touching the array. When the 32-bit
    // counter wraps to 0, old stamps could match numbers that are handed out again, so all are
    // cleared and counting restarts at 1; 0 stays the mark of an untouched pixel.
    if (++state.figure == 0) {
        std::fill(state.stamp.begin(), state.stamp.end(), 0u);
        state.figure = 1;
    }
}

// Sets one pixel of the current figure; a pixel is touched once per figure.
void plot(int c, int r, int colour) {
    if (c < 0 || r < 0 || c >= width() || r >= height())
        return;
    const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(width()) +
                          static_cast<std::size_t>(c);
    // In XOR mode a second hit would undo the first, so the shared end points of joined lines and
    // the overlapping dabs of a wide pen would leave holes.
    if (state.stamp[i] == state.figure)
        return;
    state.stamp[i] = state.figure;
    // The device maxima 1 and 15 are all-ones bit masks, so the AND keeps the index inside the
    // palette: colour 17 becomes 1 on the 16-colour device, and colour 2 becomes 0 on the
    // two-colour one. A new device needs a maximum of the same form.
    const auto v = static_cast<std::uint8_t>(colour & state.device->max_colour);
    state.pixels[i] = state.xor_mode ? static_cast<std::uint8_t>(state.pixels[i] ^ v) : v;
    state.changed = true;
}

// Cuts a segment in pixel units to a margin around the framebuffer, so that
// far-away or huge coordinates cost nothing. False when nothing is left.
bool clip(double& x0, double& y0, double& x1, double& y1) {
    // Converting an infinity or NaN to int later in segment would be undefined, so such a line is
    // dropped whole.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    // The margin is far wider than the widest pen's reach of 32 pixels, so the ends made by the
    // cut never show inside the frame.
    const double lo_x = -1000, hi_x = width() + 1000.0, lo_y = -1000, hi_y = height() + 1000.0;
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    // Each pair p, q describes one edge: left, right, top, bottom. A negative p means the line
    // enters across that edge and raises t0, a positive p means it leaves and lowers t1. From x =
    // -3000 to 1000, the left edge has p = -4000 and q = -2000, so t0 = 0.5 and the start moves to
    // -1000.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - lo_x, hi_x - x0, y0 - lo_y, hi_y - y0};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge: it is either wholly outside or not limited by it,
        // and dividing by p must be avoided.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    if (t0 > 0 || t1 < 1) {
        // The new start is held in ax and ay because x1 and y1 must still be worked out from the
        // old x0 and y0.
        const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
        x1 = x0 + t1 * dx;
        y1 = y0 + t1 * dy;
        x0 = ax;
        y0 = ay;
    }
    return true;
}

// A straight line of the current figure between two world points.
void segment(float xa, float ya, float xb, float yb, int pen, int colour) {
    double fx0 = column_of(xa), fy0 = row_of(ya), fx1 = column_of(xb), fy1 = row_of(yb);
    if (!clip(fx0, fy0, fx1, fy1))
        return;
    int c0 = static_cast<int>(std::floor(fx0)), r0 = static_cast<int>(std::floor(fy0));
    const int c1 = static_cast<int>(std::floor(fx1)), r1 = static_cast<int>(std::floor(fy1));
    // dy is kept negative so that one error term, dx + dy, serves lines of every slope and
    // direction in the loop below.
    const int dx = std::abs(c1 - c0), dy = -std::abs(r1 - r0);
    const int sx = c0 < c1 ? 1 : -1, sy = r0 < r1 ? 1 : -1;

    // Wide pens: offsets across the line toward the right of travel, and a
    // reach past the ends along it.
    const bool x_major = dx >= -dy;
    int across = 1;
    if (x_major)
        across = c1 >= c0 ? 1 : -1;  // rightward travel: right side is down the rows
    else
        across = r1 <= r0 ? 1 : -1;  // upward travel: right side is to the right
    // The offsets always number pen: 2 gives 0 to 1, 3 gives -1 to 1, 4 gives -1 to 2. The odd
    // pixel of an even pen therefore falls on the right of travel, and drawing the same line
    // backwards shifts it to the other side.
    const int lo = pen > 1 ? -(pen - 1) / 2 : 0, hi = pen > 1 ? pen / 2 : 0;
    // A pen of 2 or more runs pen / 2 pixels past both ends along the major axis, which helps
    // close the corners of a wide polyline.
    const int reach = pen > 1 ? pen / 2 : 0;

    int err = dx + dy;
    for (;;) {
        for (int o = lo; o <= hi; ++o)
            for (int a = -reach; a <= reach; ++a) {
                if (x_major)
                    plot(c0 + a, r0 + across * o, colour);
                else
                    plot(c0 + across * o, r0 + a, colour);
            }
        // The test comes after the plotting, so a line whose ends share one pixel still draws it;
        // draw_text relies on this for its dots.
        if (c0 == c1 && r0 == r1)
            break;
        // Both tests use the error from before the step, so one pass can move diagonally. With dx
        // = 4 and dy = -2 the moves alternate between diagonal and sideways, ending after four
        // passes at 4 columns and 2 rows.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            c0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            r0 += sy;
        }
    }
}

// XOR with the full mask means that a second call at the same place restores the pixels exactly.
// It writes past plot and its stamps, so the cross belongs to no figure and inverts whatever the
// drawing mode is.
void toggle_crosshair(int c, int r) {
    const int w = width(), h = height();
    const auto v = static_cast<std::uint8_t>(state.device->max_colour);
    auto flip = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            state.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(x)] ^= v;
    };
    for (int i = -crosshair_arm; i <= crosshair_arm; ++i)
        flip(c + i, r);
    // The centre was already flipped by the horizontal arm; flipping it again would leave a hole
    // there.
    for (int i = -crosshair_arm; i <= crosshair_arm; ++i)
        if (i != 0)
            flip(c, r + i);
    state.changed = true;
}

void to_pixel(float x, float y, int& c, int& r) {
    // Floor rather than a plain cast, which rounds toward zero: -0.5 must become column -1, off
    // the frame, and not column 0.
    c = static_cast<int>(std::floor(column_of(x)));
    r = static_cast<int>(std::floor(row_of(y)));
}

}  // namespace

kit_state& kit() { return state; }

// --- device and display -------------------------------------------------------

bool select_device(std::string_view driver) {
    // Only the part after the last slash or backslash counts, in either letter case, so
    // "C:\DRV\herc.dev" selects HERC.DEV. An unknown name leaves the selected device and a running
    // display as they were.
    std::size_t slash = driver.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? driver : driver.substr(slash + 1);
    for (const device_info& d : devices) {
        const std::string_view name = d.name;
        if (name.size() == base.size() &&
            std::equal(name.begin(), name.end(), base.begin(), [](char a, char b) {
                return a == std::toupper(static_cast<unsigned char>(b));
            })) {
            // The buffers were sized for the old device, and width() and height() follow the new
            // one at once, so a running display has to end first.
            if (state.started)
                end_graphics();
            state.device = &d;
            return true;
        }
    }
    return false;
}

// Resets the drawing and locator state but keeps the font and text size settings. The mode is
// ignored. On failure it returns false with the reason in start_error, and started stays false, so
// drawing calls paint nothing.
bool start_graphics(int /*mode*/) {
    state.start_error.clear();
    state.window_closed = false;
    state.axis_error = false;
    if (!state.device) {
        state.start_error = "no graphics device was selected";
        return false;
    }
    if (state.started)
        end_graphics();
    const std::size_t n =
        static_cast<std::size_t>(state.device->width) * static_cast<std::size_t>(state.device->height);
    state.pixels.assign(n, 0);
    // An empty copy differs from the new framebuffer, so the first poll is sure to send the frame
    // to the window.
    state.shown.clear();
    state.stamp.assign(n, 0);
    state.figure = 0;
    state.polyline_open = false;
    state.wx1 = 0;
    state.wy1 = 0;
    // The world window starts with one unit per pixel, counted from the bottom left corner: 0 to
    // 719 by 0 to 347 on HERC.DEV.
    state.wx2 = static_cast<float>(state.device->width - 1);
    state.wy2 = static_cast<float>(state.device->height - 1);
    state.colour = state.device->max_colour;
    state.line_width = 1;
    state.xor_mode = false;
    state.cx = state.cy = 0;
    state.text_fg = state.device->max_colour;
    state.cell_row = state.cell_column = 1;
    state.locator_on = false;
    state.locator_read_once = false;
    state.loc_x = state.loc_y = 0;
    state.loc_buttons = 0;
    state.crosshair_shown = false;
    state.keys.clear();
    memory_script_rewind();
    state.changed = true;
    if (state.presenter == presenter_kind::window) {
        const std::string title = std::string("ROVA - ") + state.device->name;
        if (!window_open(state.device->width, state.device->height, title,
                         state.allow_virtual_drivers, state.start_error))
            return false;
    }
    // Reached only once the window is open, so a failed start leaves no signal handlers to take
    // back.
    watch_stop_signals();
    state.started = true;
    return true;
}

void set_real_format(int) {}
int max_colour() { return state.device ? state.device->max_colour : 0; }
void device_setting(int) {}

// Leaves the device and pixels in place, so the last picture can still be inspected or saved. A
// repeated call does nothing.
void end_graphics() {
    if (!state.started)
        return;
    if (state.presenter == presenter_kind::window)
        window_close();
    unwatch_stop_signals();
    state.started = false;
    state.crosshair_shown = false;
    std::fflush(stdout);
}

// --- world window and pen -----------------------------------------------------

void set_colour(int colour) {
    state.colour = colour;
    // The next line_to then begins a new figure; within the old one, the joint pixel is already
    // stamped and would refuse the new colour.
    state.polyline_open = false;
}

void set_world(float x1, float y1, float x2, float y2) {
    // Written as negated comparisons so that NaN is refused too. A refused window leaves the old
    // one in force, which keeps the spans used as divisors positive.
    if (!(x2 > x1) || !(y2 > y1))
        return;
    state.wx1 = x1;
    state.wy1 = y1;
    state.wx2 = x2;
    state.wy2 = y2;
    state.polyline_open = false;
}

void set_line_width(int pixels) {
    state.line_width = std::clamp(pixels, 1, 64);
    state.polyline_open = false;
}

void set_xor(int on) {
    state.xor_mode = on != 0;
    state.polyline_open = false;
}

void move_to(float x, float y) {
    state.cx = x;
    state.cy = y;
    state.polyline_open = false;
}

void line_to(float x, float y) {
    if (drawing()) {
        // Lines drawn one after another share a figure, so their joints are plotted once and stay
        // lit in XOR mode. Any call that clears polyline_open makes the next line start a figure
        // of its own.
        if (!state.polyline_open) {
            new_figure();
            state.polyline_open = true;
        }
        segment(state.cx, state.cy, x, y, state.line_width, state.colour);
    }
    // The current point moves even when nothing can be drawn, so relative moves stay in step.
    state.cx = x;
    state.cy = y;
}

void move_by(float dx, float dy) { move_to(state.cx + dx, state.cy + dy); }
void line_by(float dx, float dy) { line_to(state.cx + dx, state.cy + dy); }

// The radius is in world units and is scaled separately for columns and rows, so the shape is an
// ellipse in pixels when the two scales differ. A negative or NaN radius draws nothing.
void draw_circle(float radius) {
    state.polyline_open = false;
    if (!drawing() || !(radius >= 0))
        return;
    new_figure();
    int cc = 0, cr = 0;
    to_pixel(state.cx, state.cy, cc, cr);
    // The cap bounds the scan below, which visits the whole box around the shape: a larger radius
    // in pixels is drawn as 4096.
    const double rx = std::min(4096.0, radius * width() / (static_cast<double>(state.wx2) - state.wx1 + 1));
    const double ry = std::min(4096.0, radius * height() / (static_cast<double>(state.wy2) - state.wy1 + 1));
    const int w = state.line_width;
    const int lo = -(w - 1) / 2, hi = w / 2;
    auto inside = [&](int i, int j) {
        // A zero radius cannot be divided by; here only offset 0 then counts as inside, so a
        // circle of radius 0 becomes a single dot.
        const double a = rx > 0 ? i / rx : (i == 0 ? 0 : 2);
        const double b = ry > 0 ? j / ry : (j == 0 ? 0 : 2);
        return a * a + b * b <= 1.0;
    };
    const int ni = static_cast<int>(std::ceil(rx)) + 1, nj = static_cast<int>(std::ceil(ry)) + 1;
    for (int j = -nj; j <= nj; ++j)
        for (int i = -ni; i <= ni; ++i) {
            if (!inside(i, j))
                continue;
            // The outline consists of the inside pixels with at least one of four neighbours
            // outside. With both radii 2, (2, 0) is on the edge because (3, 0) is outside, while
            // (1, 0) is not.
            const bool edge = !inside(i + 1, j) || !inside(i - 1, j) || !inside(i, j + 1) ||
                              !inside(i, j - 1) || (i == 0 && j == 0 && rx < 1 && ry < 1);
            if (!edge)
                continue;
            // A square pen is stamped on each edge pixel; the dabs overlap heavily, and the figure
            // stamp keeps each pixel to one change.
            for (int oy = lo; oy <= hi; ++oy)
                for (int ox = lo; ox <= hi; ++ox)
                    plot(cc + i + ox, cr + j + oy, state.colour);
        }
}

// Floods the area joined to the current point through side neighbours that hold the same index as
// the starting pixel. It writes the pixels directly, without clipping or stamps from plot.
void fill_area(int colour) {
    state.polyline_open = false;
    if (!drawing())
        return;
    int c = 0, r = 0;
    to_pixel(state.cx, state.cy, c, r);
    const int w = width(), h = height();
    if (c < 0 || r < 0 || c >= w || r >= h)
        return;
    const auto v = static_cast<std::uint8_t>(colour & state.device->max_colour);
    const std::size_t seed = static_cast<std::size_t>(r) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(c);
    const std::uint8_t target = state.pixels[seed];
    // A point on a line of the drawing colour holds no area of its own: a
    // marker whose centre lies on an axis stays hollow instead of flooding
    // the axes and everything joined to them.
    if (target == (state.colour & state.device->max_colour) && target != 0)
        return;
    const std::uint8_t fill = state.xor_mode ? static_cast<std::uint8_t>(target ^ v) : v;
    // The new index is also the mark of a visited pixel. If it equalled the target, painted pixels
    // would keep being pushed and the loop would not end.
    if (fill == target)
        return;
    std::vector<std::size_t> todo{seed};
    // Pixels are painted when pushed, not when popped, so each enters the list at most once.
    state.pixels[seed] = fill;
    while (!todo.empty()) {
        const std::size_t i = todo.back();
        todo.pop_back();
        const std::size_t x = i % static_cast<std::size_t>(w);
        // A neighbour beyond the frame is replaced by the pixel itself, which is already painted
        // and so is skipped. The column tests stop the fill from leaking from the end of one row
        // into the start of the next.
        const std::size_t next[4] = {x > 0 ? i - 1 : i, x + 1 < static_cast<std::size_t>(w) ? i + 1 : i,
                                     i >= static_cast<std::size_t>(w) ? i - static_cast<std::size_t>(w) : i,
                                     i + static_cast<std::size_t>(w) < state.pixels.size()
                                         ? i + static_cast<std::size_t>(w)
                                         : i};
        for (std::size_t n : next)
            if (state.pixels[n] == target) {
                state.pixels[n] = fill;
                todo.push_back(n);
            }
    }
    state.changed = true;
}

void fill_area_seed(int colour) { fill_area(colour); }

// --- graphic text -------------------------------------------------------------

bool load_font(std::string_view name) {
    const std::string_view body = text_body(name);
    const std::string path = find_font_file(body);
    std::string error;
    if (path.empty()) {
        std::fprintf(stderr, "%s: font file %.*s not found (looked in the current folder, beside the "
                             "program and in %s)\n",
                     program_invocation_short_name, static_cast<int>(body.size()), body.data(),
                     ROVA_DATA_DIR);
        // After a failed load, an earlier font counts as gone too: text_extent then gives zeros
        // and draw_text draws nothing.
        state.font_loaded = false;
        return false;
    }
    if (!read_stroke_font(path, state.font, error)) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        state.font_loaded = false;
        return false;
    }
    state.font_loaded = true;
    return true;
}

void set_text_colours(int foreground, int background) {
    state.text_fg = foreground;
    state.text_bg = background;
}

void set_text_size(float height, float width_factor, int direction) {
    state.text_height = height;
    state.text_width_factor = width_factor;
    // Brings any number of quarter turns into 0 to 3, although % keeps the sign: -1 gives 3 and 5
    // gives 1.
    state.text_direction = ((direction % 4) + 4) % 4;
}

// Measures with the size set last, before any turning: width runs along the text and height across
// it, whatever the direction.
void text_extent(std::string_view text, float& height, float& width, float& line_height) {
    if (!state.font_loaded) {
        height = width = line_height = 0;
        return;
    }
    const text_layout t =
        lay_out_text(state.font, text_body(text), state.text_height, state.text_width_factor);
    height = t.height;
    width = t.width;
    line_height = t.line_height;
}

void set_text_position(float x, float y) {
    state.text_x = x;
    state.text_y = y;
}

void draw_text(std::string_view text) {
    state.polyline_open = false;
    if (!drawing() || !state.font_loaded)
        return;
    const text_layout t =
        lay_out_text(state.font, text_body(text), state.text_height, state.text_width_factor);
    // Turns a layout point counterclockwise by quarter turns about the text position: (10, 0)
    // becomes (0, 10) in direction 1, (-10, 0) in 2 and (0, -10) in 3.
    auto place = [&](const std::array<float, 2>& p, float& x, float& y) {
        float u = p[0], v = p[1];
        switch (state.text_direction) {
        case 1: std::swap(u, v), u = -u; break;
        case 2: u = -u, v = -v; break;
        case 3: std::swap(u, v), v = -v; break;
        default: break;
        }
        x = state.text_x + u;
        y = state.text_y + v;
    };
    // The whole text is one figure, so strokes that cross or touch do not cancel each other in XOR
    // mode.
    new_figure();
    for (const auto& s : t.strokes) {
        float xa = 0, ya = 0;
        place(s[0], xa, ya);
        // A stroke of one point has no second point to join to, so it is drawn as a line onto
        // itself, which gives one pixel.
        if (s.size() == 1)
            segment(xa, ya, xa, ya, 1, state.text_fg);
        for (std::size_t i = 1; i < s.size(); ++i) {
            float xb = 0, yb = 0;
            place(s[i], xb, yb);
            segment(xa, ya, xb, yb, 1, state.text_fg);
            xa = xb;
            ya = yb;
        }
    }
}

void end_text() { state.polyline_open = false; }

// --- character cells ----------------------------------------------------------

void set_cell_cursor(int row, int column) {
    state.cell_row = row;
    state.cell_column = column;
}

void write_cells(std::string_view text) {
    state.polyline_open = false;
    const std::string_view body = text_body(text);
    if (drawing()) {
        new_figure();
        // Cells count from 1 at the top left: row 2, column 3 starts at pixel row 8, column 16.
        // Only the set bits are plotted, so the background shows through.
        const int top = (state.cell_row - 1) * 8;
        for (std::size_t k = 0; k < body.size(); ++k) {
            const int left = (state.cell_column - 1 + static_cast<int>(k)) * 8;
            const std::uint8_t* g = cell_glyph(static_cast<unsigned char>(body[k]));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (g[y] & (0x80 >> x))
                        plot(left + x, top + y, state.colour);
        }
    }
    // The cursor advances even when nothing is drawn, and does not wrap at the right edge; plot
    // drops what falls outside.
    state.cell_column += static_cast<int>(body.size());
}

// --- locator ------------------------------------------------------------------

void init_locator(int, int) { state.locator_on = true; }

namespace {

// Only letters are queued, in upper case. This also drops code 0, which leaves read_key free to
// use 0 for an empty queue.
void take_key(int key) {
    if (key >= 'a' && key <= 'z')
        key = key - 'a' + 'A';
    if (key >= 'A' && key <= 'Z')
        state.keys.push_back(key);
}

// Shows the frame when it changed, waits for the window's events at most one
// frame, and gives the world point under the pointer. False when the window
// was closed or a stop signal arrived.
bool poll_window(float& x, float& y, window_input& in, int idle_wait_ms) {
    // A figure drawn and erased again between two reads (the readouts and
    // the cross-hair at a resting pointer) leaves the frame as it was shown:
    // then nothing is sent to the window.
    if (state.changed && state.pixels != state.shown) {
        window_show(state.pixels, width(), height(), kit_palette());
        state.shown = state.pixels;
    }
    state.changed = false;
    window_poll(frame_wait_ms, idle_wait_ms, in);
    if (in.closed || stop_signal_arrived())
        state.window_closed = true;
    // Scales the pointer from the client area to the framebuffer: x = 719 in a window 1440 wide
    // gives column 359 of 720. The product is taken in 64 bits, the divisor is kept at 1 or more,
    // and the clamp holds a pointer outside the area at the border.
    const int c = std::clamp(static_cast<int>(static_cast<long long>(in.x) * width() /
                                              std::max(1, in.width)),
                             0, width() - 1);
    const int r = std::clamp(static_cast<int>(static_cast<long long>(in.y) * height() /
                                              std::max(1, in.height)),
                             0, height() - 1);
    pixel_to_world(c, r, x, y);
    return !state.window_closed;
}

}  // namespace

bool read_locator(float& x, float& y, int& buttons) {
    // Once the display has ended or been closed, the caller gets the last known position with no
    // buttons, and false.
    if (!state.started || state.window_closed) {
        x = state.loc_x;
        y = state.loc_y;
        buttons = 0;
        return false;
    }
    float nx = 0, ny = 0;
    int nb = 0;
    bool moved = false;
    if (stop_signal_arrived()) {
        state.window_closed = true;
    } else if (state.presenter == presenter_kind::memory) {
        locator_sample s;
        if (!memory_read(s))
            state.window_closed = true;
        nx = s.x;
        ny = s.y;
        // Keeps just the two button bits, 4 for left and 2 for right, so other bits cannot look
        // like a change.
        nb = s.buttons & 6;
        take_key(static_cast<unsigned char>(s.key));
    } else {
        window_input in;
        poll_window(nx, ny, in, rest_wait_ms);
        nb = in.buttons & 6;
        // A hand movement too small to reach another framebuffer pixel is a
        // movement all the same: a slow drag must never read as a rest.
        moved = in.moved;
        for (char key : in.keys)
            take_key(static_cast<unsigned char>(key));
    }
    if (state.window_closed) {
        x = state.loc_x;
        y = state.loc_y;
        buttons = 0;
        return false;
    }
    int code = nb;
    // The first read after a start always reports a change, as there is no earlier one to compare
    // with. The exact float comparison works because an unmoved pointer gives the same pixel, and
    // so the same world point, while the world window stays the same.
    if (!state.locator_read_once || moved || nx != state.loc_x || ny != state.loc_y ||
        nb != state.loc_buttons)
        code += button_changed;
    state.locator_read_once = true;
    state.loc_x = x = nx;
    state.loc_y = y = ny;
    state.loc_buttons = nb;
    buttons = code;
    return true;
}

int read_key() {
    if (state.keys.empty())
        return 0;
    const int key = state.keys.front();
    state.keys.pop_front();
    return key;
}

void drop_keys(int key) {
    std::erase(state.keys, key);
}

// Keeps the display alive during long work and returns false when the work should stop. It leaves
// the stored locator position alone, so a pointer that ends up elsewhere still counts as changed
// at the next read_locator.
bool wait_while_busy() {
    if (!state.started || state.window_closed)
        return false;
    if (stop_signal_arrived()) {
        state.window_closed = true;
        return false;
    }
    if (state.presenter == presenter_kind::memory) {
        std::this_thread::sleep_for(std::chrono::milliseconds(frame_wait_ms));
        return true;
    }
    float x = 0, y = 0;
    window_input in;
    if (!poll_window(x, y, in, frame_wait_ms))
        return false;
    // The moved cross reaches the window at the next poll, since this one has already sent its
    // frame.
    if (state.crosshair_shown)
        show_crosshair(x, y);
    return true;
}

// Moves the cross by flipping the old one back and then flipping the new place. Drawing over a
// shown cross in the plain mode would be inverted when the cross is lifted, so it has to be hidden
// before such drawing.
void show_crosshair(float x, float y) {
    if (!drawing())
        return;
    int c = 0, r = 0;
    to_pixel(x, y, c, r);
    if (state.crosshair_shown && c == state.crosshair_col && r == state.crosshair_row)
        return;
    if (state.crosshair_shown)
        toggle_crosshair(state.crosshair_col, state.crosshair_row);
    toggle_crosshair(c, r);
    state.crosshair_shown = true;
    state.crosshair_col = c;
    state.crosshair_row = r;
}

void hide_crosshair() {
    if (drawing() && state.crosshair_shown)
        toggle_crosshair(state.crosshair_col, state.crosshair_row);
    state.crosshair_shown = false;
}

// --- what ended the display -----------------------------------------------------

const std::string& kit_start_error() { return state.start_error; }
bool kit_window_closed() { return state.window_closed; }
bool kit_axis_error_shown() { return state.axis_error; }
void kit_note_axis_error() { state.axis_error = true; }

// --- presenters -----------------------------------------------------------------

void use_window_presenter() {
    // The display must end before the presenter changes: end_graphics looks at the presenter to
    // decide whether there is a window to close.
    if (state.started)
        end_graphics();
    state.presenter = presenter_kind::window;
    memory_script_set({});
}

void use_memory_presenter(std::vector<locator_sample> script) {
    if (state.started)
        end_graphics();
    state.presenter = presenter_kind::memory;
    memory_script_set(std::move(script));
}

void allow_virtual_video_drivers(bool allow) { state.allow_virtual_drivers = allow; }

// --- inspection -------------------------------------------------------------------

int kit_width() { return state.pixels.empty() ? 0 : width(); }
int kit_height() { return state.pixels.empty() ? 0 : height(); }

int kit_pixel(int column, int row) {
    if (state.pixels.empty() || column < 0 || row < 0 || column >= width() || row >= height())
        return 0;
    return state.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width()) +
                        static_cast<std::size_t>(column)];
}

const std::vector<std::uint8_t>& kit_framebuffer() { return state.pixels; }

void world_to_pixel(float x, float y, int& column, int& row) { to_pixel(x, y, column, row); }

// The inverse of to_pixel, giving the world point at the pixel's centre. With a window of 0 to
// 1439 on 720 columns, column 10 gives 20.5, which column_of turns back into 10.5, column 10.
void pixel_to_world(int column, int row, float& x, float& y) {
    const double sx = (static_cast<double>(state.wx2) - state.wx1 + 1) / std::max(1, width());
    const double sy = (static_cast<double>(state.wy2) - state.wy1 + 1) / std::max(1, height());
    x = static_cast<float>(state.wx1 + (column + 0.5) * sx - 0.5);
    y = static_cast<float>(state.wy2 - (row + 0.5) * sy + 0.5);
}

const std::vector<std::uint32_t>& kit_palette() {
    return state.device && state.device->max_colour == 15 ? vga_palette : hercules_palette;
}

// Needs only the pixels, not a running display, so a picture can still be saved after
// end_graphics; before the first start it returns false.
bool kit_save_image(const std::string& path) {
    if (state.pixels.empty())
        return false;
    return write_image(path, state.pixels, width(), height(), kit_palette());
}
