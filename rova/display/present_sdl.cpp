// The window presenter: shows the framebuffer in an SDL2 window stretched over
// the whole client area, and reads the pointer. The only file that knows SDL.
#include "display_probe.h"
#include "kit_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The three handles are set by window_open and cleared by window_close. A texture exists only if
// window and renderer do, so the other functions can test s_texture alone.
SDL_Window* s_window = nullptr;
SDL_Renderer* s_renderer = nullptr;
SDL_Texture* s_texture = nullptr;
int s_tex_width = 0, s_tex_height = 0;
std::vector<std::uint32_t> s_rgb;
// Buttons held down, kept across polls because SDL reports only the changes.
int s_buttons = 0;
int s_last_x = -1, s_last_y = -1;  // pointer in window pixels at the previous poll

bool real_driver(const char* name) {
    return name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// Does nothing while no window is open. The frame is cleared first, since the back buffer's
// content is undefined after a present.
void redraw() {
    if (!s_renderer || !s_texture)
        return;
    SDL_RenderClear(s_renderer);
    SDL_RenderCopy(s_renderer, s_texture, nullptr, nullptr);  // whole client area
    SDL_RenderPresent(s_renderer);
}

// A comfortable window with a 4:3 display aspect, within the desktop.
void window_size(int& w, int& h) {
    w = 960;
    h = 720;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        // The largest unit that fits 4 by 3 into nine tenths of the desktop. For 1366 by 768 it is
        // min(1229 / 4, 691 / 3) = min(307, 230) = 230, which makes the window 920 by 690. The
        // width does not go below 320, and a larger desktop keeps 960 by 720.
        const int fit = std::min(mode.w * 9 / 10 / 4, mode.h * 9 / 10 / 3);
        if (fit * 4 < w) {
            w = std::max(320, fit * 4);
            h = w * 3 / 4;
        }
    }
}

}  // namespace

// Neither an X11 nor a Wayland display is named: SDL could only fall back to
// its invisible drivers (and its Wayland probe would print a warning).
static bool no_display_named() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    return (!x11 || !*x11) && (!wayland || !*wayland);
}

bool sdl_display_available() {
    if (no_display_named())
        return false;
    // With video already running, the current driver gives the answer. Going on to the start and
    // quit below would take SDL away from an open window.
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
    // Has to be set before the texture is created, because SDL reads the hint at that moment.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels when stretched
    if (!allow_virtual && no_display_named()) {
        error = "no graphics display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no graphics display could be opened (") + SDL_GetError() + ")";
        return false;
    }
    // SDL_Init also succeeds with a driver that shows nothing, so success alone does not prove a
    // display. The driver's name decides, unless the caller allows a virtual one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!real_driver(driver) && !allow_virtual) {
        error = std::string("no graphics display could be opened (only the invisible \"") +
                (driver ? driver : "?") + "\" video driver is available; is DISPLAY set?)";
        SDL_Quit();
        return false;
    }
    int w = 0, h = 0;
    window_size(w, h);
    s_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE);
    // Each object is made only if the one before it exists, so the single test of s_texture
    // catches a failure at any stage.
    if (s_window)
        s_renderer = SDL_CreateRenderer(s_window, -1, 0);
    if (s_renderer)
        s_texture = SDL_CreateTexture(s_renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!s_texture) {
        // The SDL error is read before window_close, whose calls could replace it.
        error = std::string("the graphics window could not be opened (") + SDL_GetError() + ")";
        window_close();
        return false;
    }
    s_tex_width = width;
    s_tex_height = height;
    s_buttons = 0;
    // Lies outside the window, so the first poll normally reports a move and the caller learns
    // where the pointer is.
    s_last_x = s_last_y = -1;
    SDL_ShowCursor(SDL_DISABLE);  // the kit's cross-hair is the pointer
    SDL_SetRenderDrawColor(s_renderer, 0, 0, 0, 255);
    redraw();
    return true;
}

// Shows one frame. The size must be the one given to window_open, otherwise the call is ignored,
// and pixels must hold width * height indices. Palette entries are 0xRRGGBB; the opaque alpha byte
// is added here, and an index beyond the palette turns black.
void window_show(const std::vector<std::uint8_t>& pixels, int width, int height,
                 const std::vector<std::uint32_t>& palette) {
    if (!s_texture || width != s_tex_width || height != s_tex_height)
        return;
    s_rgb.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        s_rgb[i] = 0xff000000u | (pixels[i] < palette.size() ? palette[pixels[i]] : 0u);
    // The last argument is the length of a row in bytes, four per pixel.
    SDL_UpdateTexture(s_texture, nullptr, s_rgb.data(), width * 4);
    redraw();
}

// Waits up to wait_ms for a first event, then empties the queue without waiting. closed and moved
// are only ever set to true here, so the caller has to clear them between polls.
void window_poll(int wait_ms, window_input& input) {
    bool exposed = false;
    SDL_Event e;
    int waited = SDL_WaitEventTimeout(&e, wait_ms);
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
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other buttons give 0, which leaves the mask as it is in both branches below.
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
    // Done once after the queue is empty, so a burst of resize events costs a single redraw.
    if (exposed)
        redraw();
    int x = 0, y = 0;
    // Asked after the events were handled, so it gives the latest position. Comparing it with the
    // previous poll also catches a move for which no motion event arrived.
    SDL_GetMouseState(&x, &y);
    input.x = x;
    input.y = y;
    if (x != s_last_x || y != s_last_y)
        input.moved = true;
    s_last_x = x;
    s_last_y = y;
    input.buttons = s_buttons;
    // The pointer is in window pixels, not framebuffer pixels, so the current window size is
    // handed over with it.
    if (s_window)
        SDL_GetWindowSize(s_window, &input.width, &input.height);
}

// Releases in the reverse order of creation. The null tests let it clean up after a window_open
// that failed halfway, and clearing the handles makes a second call harmless.
void window_close() {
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
