// SPDX-License-Identifier: Apache-2.0
// The window presenter: shows the framebuffer in an SDL2 window stretched over
// the whole client area, and reads the pointer. The only file that knows SDL.
#include "display_probe.h"
#include "kit_internal.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

SDL_Window* s_window = nullptr;
SDL_Renderer* s_renderer = nullptr;
SDL_Texture* s_texture = nullptr;
int s_tex_width = 0, s_tex_height = 0;
std::vector<std::uint32_t> s_rgb;
// A client area smaller than the framebuffer shows a reduced picture.
SDL_Texture* s_small = nullptr;
int s_small_width = 0, s_small_height = 0;
std::vector<std::uint8_t> s_pixels;  // the framebuffer last shown, colour indices
std::vector<std::uint32_t> s_palette;
int s_buttons = 0;
int s_last_x = -1, s_last_y = -1;  // pointer in window pixels at the previous poll
bool s_quiet = false;  // the previous poll saw no event, no movement and no button held

// An error the X server reports about one request (SDL sending to a window
// the server no longer has, say) would end the program through Xlib's
// default handler, with the session's model not yet saved. It is told once
// on the console and the session goes on; a lost connection is still fatal.
int x_error_told(Display* display, XErrorEvent* e) {
    static bool told = false;
    if (!told) {
        char text[160] = "";
        XGetErrorText(display, e->error_code, text, sizeof text);
        std::fprintf(stderr, "%s: the display reported an error (%s, request %d); going on\n",
                     program_invocation_short_name, text, static_cast<int>(e->request_code));
        told = true;
    }
    return 0;
}

void (*s_display_lost_save)() = nullptr;

// The connection to the display is gone: nothing of the window can be used
// again and the X library ends the program when this returns. The program
// saves its work first; stdio is flushed and the program ends at once, with
// no exit handler that could touch the display again.
int x_connection_lost(Display*) {
    std::fflush(stdout);
    if (s_display_lost_save)
        s_display_lost_save();
    else
        std::fprintf(stderr, "%s: the display was lost (its server ended or the link to it broke)\n",
                     program_invocation_short_name);
    std::fflush(nullptr);
    std::_Exit(1);
}

bool real_driver(const char* name) {
    return name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

std::uint32_t rgb_of(std::uint8_t index) {
    return 0xff000000u | (index < s_palette.size() ? s_palette[index] : 0u);
}

// First source pixel of destination pixel d when n source pixels make m.
int block_start(int d, int n, int m) {
    return static_cast<int>((static_cast<long long>(d) * n + m - 1) / m);
}

// The framebuffer reduced to w x h (each no larger than the framebuffer):
// every window pixel shows the highest colour index of the framebuffer
// pixels it stands for, so no one-pixel line of the drawing is dropped as a
// plain stretch would drop whole rows and columns.
bool show_reduced(int w, int h) {
    if (!s_small || s_small_width != w || s_small_height != h) {
        if (s_small)
            SDL_DestroyTexture(s_small);
        s_small = SDL_CreateTexture(s_renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, w, h);
        s_small_width = w;
        s_small_height = h;
        if (!s_small)
            return false;
    }
    const auto at = [](int row, int column, int width) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(column);
    };
    std::vector<std::uint32_t> rgb(at(h, 0, w));
    for (int y = 0; y < h; ++y) {
        const int r0 = block_start(y, s_tex_height, h);
        const int r1 = std::clamp(block_start(y + 1, s_tex_height, h), r0 + 1, s_tex_height);
        for (int x = 0; x < w; ++x) {
            const int c0 = block_start(x, s_tex_width, w);
            const int c1 = std::clamp(block_start(x + 1, s_tex_width, w), c0 + 1, s_tex_width);
            std::uint8_t top = 0;
            for (int r = r0; r < r1; ++r)
                for (int c = c0; c < c1; ++c)
                    top = std::max(top, s_pixels[at(r, c, s_tex_width)]);
            rgb[at(y, x, w)] = rgb_of(top);
        }
    }
    SDL_UpdateTexture(s_small, nullptr, rgb.data(), w * 4);
    SDL_RenderCopy(s_renderer, s_small, nullptr, nullptr);
    return true;
}

void redraw() {
    if (!s_renderer || !s_texture)
        return;
    SDL_RenderClear(s_renderer);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(s_renderer, &w, &h) != 0)
        w = s_tex_width, h = s_tex_height;
    const bool whole = s_pixels.size() == static_cast<std::size_t>(s_tex_width) *
                                              static_cast<std::size_t>(s_tex_height);
    const bool smaller = whole && w > 0 && h > 0 && (w < s_tex_width || h < s_tex_height);
    if (!smaller || !show_reduced(std::min(w, s_tex_width), std::min(h, s_tex_height)))
        SDL_RenderCopy(s_renderer, s_texture, nullptr, nullptr);  // whole client area
    SDL_RenderPresent(s_renderer);
}

// A comfortable window with a 4:3 display aspect, within the desktop, and
// never smaller than the device.
void window_size(int device_width, int device_height, int& w, int& h) {
    w = 960;
    h = 720;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        const int fit = std::min(mode.w * 9 / 10 / 4, mode.h * 9 / 10 / 3);
        if (fit * 4 < w) {
            w = std::max(320, fit * 4);
            h = w * 3 / 4;
        }
    }
    w = std::max(w, device_width);
    h = std::max(h, device_height);
}

}  // namespace

// Neither an X11 nor a Wayland display is named: SDL could only fall back to
// its invisible drivers (and its Wayland probe would print a warning).
static bool no_display_named() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (!x11 || !*x11) && (!wayland || !*wayland);
}

bool sdl_display_available() {
    if (no_display_named())
        return false;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return real_driver(SDL_GetCurrentVideoDriver());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const bool real = real_driver(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return real;
}

bool window_open(int width, int height, const std::string& title, bool allow_virtual,
                 std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels when stretched
    // The window is one streaming texture: SDL's software renderer shows it
    // without loading the OpenGL stack (much memory and many threads on a
    // display without a GPU driver), and the window's own surface is drawn
    // directly. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
    // environment ask for others.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!allow_virtual && no_display_named()) {
        error = "no graphics display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    // A named display that is busy (a loaded server taking its connections
    // late) can refuse the first attempt, and SDL then falls back to its
    // invisible driver: the display is asked again a few times, a quarter of
    // a second apart, before the window gives up.
    // Set before SDL's video starts, so that SDL's own handler (which puts
    // the display's modes back) passes the error on to this one.
    XSetErrorHandler(x_error_told);
    XSetIOErrorHandler(x_connection_lost);
    // With only an X display named, SDL is asked for that one: a refusal
    // is then an X error that is tried again, not a probe of the other
    // drivers (whose Wayland library prints its own complaint). The
    // environment's SDL_VIDEODRIVER still takes precedence.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!allow_virtual && (!wayland || !*wayland))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    for (int attempt = 1;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            const char* x11 = std::getenv("DISPLAY");
            error = std::string("no graphics display could be opened (") + SDL_GetError() +
                    (x11 && *x11 ? std::string("; DISPLAY is ") + x11 : std::string()) + ")";
        } else {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (real_driver(driver) || allow_virtual)
                break;
            error = std::string("no graphics display could be opened (only the invisible \"") +
                    (driver ? driver : "?") + "\" video driver is available; is DISPLAY set?)";
            SDL_Quit();
        }
        if (allow_virtual || attempt == 4)
            return false;
        SDL_Delay(250);
    }
    error.clear();
    int w = 0, h = 0;
    window_size(width, height, w, h);
    s_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE);
    if (s_window) {
        // Smaller than the device, a window would have to drop pixel rows and
        // columns; a window manager keeps it at least this size (without one
        // the reduced picture of redraw() keeps every line).
        SDL_SetWindowMinimumSize(s_window, width, height);
        s_renderer = SDL_CreateRenderer(s_window, -1, 0);
    }
    if (s_renderer)
        s_texture = SDL_CreateTexture(s_renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!s_texture) {
        error = std::string("the graphics window could not be opened (") + SDL_GetError() + ")";
        window_close();
        return false;
    }
    s_tex_width = width;
    s_tex_height = height;
    s_buttons = 0;
    s_last_x = s_last_y = -1;
    s_quiet = false;
    SDL_ShowCursor(SDL_DISABLE);  // the kit's cross-hair is the pointer
    SDL_SetRenderDrawColor(s_renderer, 0, 0, 0, 255);
    redraw();
    return true;
}

void window_show(const std::vector<std::uint8_t>& pixels, int width, int height,
                 const std::vector<std::uint32_t>& palette) {
    if (!s_texture || width != s_tex_width || height != s_tex_height)
        return;
    s_pixels = pixels;
    s_palette = palette;
    s_rgb.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        s_rgb[i] = rgb_of(pixels[i]);
    SDL_UpdateTexture(s_texture, nullptr, s_rgb.data(), width * 4);
    redraw();
}

void window_poll(int wait_ms, int idle_wait_ms, window_input& input) {
    bool exposed = false;
    SDL_Event e;
    // SDL blocks on the display's connection until an event or the time.
    int waited = SDL_WaitEventTimeout(&e, s_quiet ? std::max(wait_ms, idle_wait_ms) : wait_ms);
    const bool any_event = waited != 0;
    while (waited) {
        switch (e.type) {
        case SDL_QUIT: input.closed = true; break;  // also SIGINT and SIGTERM
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                input.closed = true;
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_RESIZED)
                exposed = true;
            break;
        case SDL_MOUSEMOTION: input.moved = true; break;
        case SDL_KEYDOWN: {
            // The key's symbol follows the keyboard layout, so a letter is the
            // one printed on the key; a key held down reports one press.
            const SDL_Keycode sym = e.key.keysym.sym;
            if (!e.key.repeat && sym >= SDLK_a && sym <= SDLK_z)
                input.keys += static_cast<char>('A' + (sym - SDLK_a));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = e.button.button == SDL_BUTTON_LEFT    ? button_left
                            : e.button.button == SDL_BUTTON_RIGHT ? button_right
                                                                  : 0;
            s_buttons = e.type == SDL_MOUSEBUTTONDOWN ? (s_buttons | bit) : (s_buttons & ~bit);
            break;
        }
        default: break;
        }
        waited = SDL_PollEvent(&e);
    }
    if (exposed)
        redraw();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    input.x = x;
    input.y = y;
    if (x != s_last_x || y != s_last_y)
        input.moved = true;
    // A button held still repeats its action every frame, as before.
    s_quiet = !any_event && !input.moved && s_buttons == 0;
    s_last_x = x;
    s_last_y = y;
    input.buttons = s_buttons;
    if (s_window)
        SDL_GetWindowSize(s_window, &input.width, &input.height);
}

void kit_on_display_lost(void (*save)()) { s_display_lost_save = save; }

void window_close() {
    if (s_small)
        SDL_DestroyTexture(s_small);
    s_small = nullptr;
    s_small_width = s_small_height = 0;
    s_pixels.clear();
    if (s_texture)
        SDL_DestroyTexture(s_texture);
    if (s_renderer)
        SDL_DestroyRenderer(s_renderer);
    if (s_window)
        SDL_DestroyWindow(s_window);
    s_texture = nullptr;
    s_renderer = nullptr;
    s_window = nullptr;
    SDL_Quit();
}
