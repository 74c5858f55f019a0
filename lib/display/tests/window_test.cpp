// SPDX-License-Identifier: Apache-2.0
// The window presenter for real: a virtual X display (Xvfb) started by the
// test, the window read back with xwd and compared with the framebuffer, the
// pointer and buttons driven by xdotool, a resize, and SIGTERM taken as a
// close. Skipped when Xvfb or xdotool is not installed.
#include "display_fixture.h"
#include "display_probe.h"
#include "plot_frame.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs a fixed command line and returns its standard output.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

struct xvfb {
    pid_t pid = -1;
    std::string display;
};

// Starts Xvfb on a display number of its own choice (-displayfd).
xvfb start_xvfb() {
    xvfb x;
    int fds[2];
    if (pipe(fds) != 0)
        return x;
    x.pid = fork();
    if (x.pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return x;
    // Under load the server may take a moment before it answers clients.
    for (int i = 0; i < 100; ++i) {
        if (!run("DISPLAY=:" + number + " xdotool getdisplaygeometry 2>/dev/null").empty()) {
            x.display = ":" + number;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return x;
}

void stop_xvfb(xvfb& x) {
    if (x.pid > 0) {
        kill(x.pid, SIGTERM);
        waitpid(x.pid, nullptr, 0);
    }
    x.pid = -1;
}

// An X window dump: size and RGB of every pixel.
struct screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
};

std::uint32_t be32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

int shift_of(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Reads xwd's output for a TrueColor window of 24 or 32 bits a pixel.
bool read_xwd(const std::string& path, screenshot& shot) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 100 || be32(b, 4) != 7)
        return false;
    const std::uint32_t header = be32(b, 0), width = be32(b, 16), height = be32(b, 20);
    const std::uint32_t byte_order = be32(b, 28), bpp = be32(b, 44), line = be32(b, 48);
    const std::uint32_t masks[3] = {be32(b, 56), be32(b, 60), be32(b, 64)};
    const std::uint32_t colours = be32(b, 76);
    const std::size_t data = header + colours * 12;
    if ((bpp != 32 && bpp != 24) || b.size() < data + static_cast<std::size_t>(line) * height)
        return false;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.rgb.clear();
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + static_cast<std::size_t>(y) * line + x * (bpp / 8);
            std::uint32_t v = 0;
            for (std::uint32_t i = 0; i < bpp / 8; ++i) {
                const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
                v |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (bpp / 8 - 1 - i));
            }
            std::uint32_t rgb = 0;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t c = (v & masks[k]) >> shift_of(masks[k]);
                rgb = rgb << 8 | (c & 0xff);
            }
            shot.rgb.push_back(rgb);
        }
    return true;
}

// Reads the locator until the check accepts a reading (or about 10 seconds).
bool read_until(float& x, float& y, int& b, const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
        if (!read_locator(x, y, b))
            return false;
        if (done())
            return true;
    }
    return false;
}

// Every window pixel shows the colour of the framebuffer pixel under it, or of
// a neighbour (the stretch may round the other way at pixel borders).
std::string compare_with_framebuffer(const screenshot& shot) {
    const std::vector<std::uint32_t>& pal = kit_palette();
    int wrong = 0;
    std::string first;
    for (int wy = 0; wy < shot.height; ++wy)
        for (int wx = 0; wx < shot.width; ++wx) {
            const int fx = wx * kit_width() / shot.width, fy = wy * kit_height() / shot.height;
            const std::uint32_t seen = shot.rgb[static_cast<std::size_t>(wy * shot.width + wx)];
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy)
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    const int c = std::clamp(fx + dx, 0, kit_width() - 1);
                    const int r = std::clamp(fy + dy, 0, kit_height() - 1);
                    ok = pal[static_cast<std::size_t>(kit_pixel(c, r))] == seen;
                }
            if (!ok && wrong++ == 0)
                first = "window pixel " + std::to_string(wx) + "," + std::to_string(wy);
        }
    return wrong ? first + " and " + std::to_string(wrong - 1) + " more differ" : "";
}

void draw_test_picture() {
    for (int c = 0; c <= max_colour(); ++c) {  // a band of every colour
        set_colour(c);
        move_to(520, 10 + 20.0f * static_cast<float>(c));
        line_by(190, 0), line_by(0, 14), line_by(-190, 0), line_by(0, -14);
        move_by(5, 5);
        fill_area(c);
    }
    set_colour(max_colour());
    set_line_width(3);
    move_to(1, 1);
    line_by(505, 0), line_by(0, 344), line_by(-505, 0), line_by(0, -344);
    set_line_width(1);
    draw_log_axis(50, 496, 20, 20, 1, 1000, -1);
    draw_log_axis(50, 50, 20, 340, 1, 10000, 1);
    draw_axis_label(50, 20, 1, 7, 1, 1);
    draw_axis_label(50, 335, 10000, 7, -1, 2);
    set_cell_cursor(36, 67);
    write_cells("DEPTH:");
}

struct window_path : ::testing::Test {
    xvfb server;
    void SetUp() override {
        if (!on_path("Xvfb") || !on_path("xdotool") || !on_path("xwd"))
            GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
        server = start_xvfb();
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", server.display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        end_graphics();
        stop_xvfb(server);
    }
    // start_graphics, with a fresh server when the first one refuses clients:
    // with many servers starting and stopping in parallel tests, a new server
    // can lose its socket to one that is shutting down.
    bool start_window(int mode) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (start_graphics(mode))
                return true;
            stop_xvfb(server);
            server = start_xvfb();
            if (server.display.empty())
                return false;
            setenv("DISPLAY", server.display.c_str(), 1);
        }
        return false;
    }
    std::string x(const std::string& args) {
        return run("DISPLAY=" + server.display + " " + args + " 2>/dev/null");
    }
    // The id of the kit's window, once it is there (reading the locator meanwhile).
    std::string find_window() {
        float px = 0, py = 0;
        int b = 0;
        for (int i = 0; i < 300; ++i) {
            const std::string id = x("xdotool search --name '^ROVA'");
            if (!id.empty())
                return id.substr(0, id.find('\n'));
            read_locator(px, py, b);
        }
        return "";
    }
    // The window's content, compared with the framebuffer; a few tries while
    // the window is still being mapped or redrawn after a resize.
    std::string window_difference(const std::string& win, screenshot& shot) {
        std::string diff = "no window dump";
        for (int attempt = 0; attempt < 10 && !diff.empty(); ++attempt)
            if (dump_window(win, shot))
                diff = compare_with_framebuffer(shot);
        return diff;
    }
    // The window's content after a few locator reads (which show the frame).
    bool dump_window(const std::string& win, screenshot& shot) {
        const std::string dump = ::testing::TempDir() + "rova_window_" + std::to_string(getpid()) + ".xwd";
        float px = 0, py = 0;
        int b = 0;
        for (int i = 0; i < 10; ++i)
            read_locator(px, py, b);
        x("xwd -silent -id " + win + " -out " + dump);
        const bool read = read_xwd(dump, shot);
        std::remove(dump.c_str());
        return read;
    }
};

TEST_F(window_path, shows_the_framebuffer_and_reads_pointer_and_buttons) {
    use_window_presenter();
    ASSERT_TRUE(select_device("IBMV.DEV"));
    ASSERT_TRUE(start_window(7)) << kit_start_error();
    EXPECT_TRUE(sdl_display_available());
    set_colour(max_colour());
    set_world(0, 0, 719, 347);
    init_locator(2, 8);
    ASSERT_TRUE(load_font("FONT1.FNT"));
    set_text_colours(1, 1);
    draw_test_picture();
    float px = 0, py = 0;
    int b = 0;
    const std::string win = find_window();
    ASSERT_FALSE(win.empty()) << "no window titled ROVA...";
    screenshot shot;
    EXPECT_EQ(window_difference(win, shot), "");
    EXPECT_EQ(shot.width * 3, shot.height * 4) << shot.width << "x" << shot.height;  // 4:3
    EXPECT_GE(shot.width, 640);

    // The pointer over the plot reads the world point of the framebuffer
    // pixel under it; a held button reads 4 (right 2) without the change flag
    // once the pointer rests.
    const int wx = shot.width * 300 / 720, wy = shot.height * (347 - 100) / 348;
    x("xdotool mousemove --window " + win + " " + std::to_string(wx) + " " + std::to_string(wy));
    float ex = 0, ey = 0;
    pixel_to_world(wx * 640 / shot.width, wy * 480 / shot.height, ex, ey);
    ASSERT_TRUE(read_until(px, py, b, [&] { return px == ex && py == ey; })) << px << "," << py;
    EXPECT_NEAR(px, 300, 1.2);
    EXPECT_NEAR(py, 100, 1.2);
    x("xdotool mousedown 1");
    ASSERT_TRUE(read_until(px, py, b, [&] { return (b & 6) == 4; }));
    EXPECT_EQ(b, 4 + 128);
    ASSERT_TRUE(read_locator(px, py, b));
    EXPECT_EQ(b, 4);
    x("xdotool mouseup 1 mousedown 3");
    ASSERT_TRUE(read_until(px, py, b, [&] { return (b & 6) == 2; }));
    ASSERT_TRUE(read_locator(px, py, b));
    EXPECT_EQ(b, 2);
    x("xdotool mouseup 3");
    ASSERT_TRUE(read_until(px, py, b, [&] { return b == 128; }));
    EXPECT_EQ(px, ex);

    // The cross-hair follows the pointer in the window too; after a resize
    // the whole client area still shows the framebuffer.
    show_crosshair(px, py);
    x("xdotool windowsize " + win + " 800 500");
    std::string diff = "not resized";
    for (int i = 0; i < 10 && shot.width != 800; ++i)
        diff = window_difference(win, shot);
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 500);
    EXPECT_EQ(diff, "");
    x("xdotool mousemove --window " + win + " 400 250");
    pixel_to_world(400 * 640 / 800, 250 * 480 / 500, ex, ey);
    ASSERT_TRUE(read_until(px, py, b, [&] { return px == ex && py == ey; })) << px << "," << py;
    EXPECT_NEAR(px, 360, 1.2);
    EXPECT_NEAR(py, 347 - 250 * 348 / 500.0, 1.2);

    // SIGTERM is reported as a close, so that the report gets written.
    std::raise(SIGTERM);
    EXPECT_TRUE(read_until(px, py, b, [] { return false; }) == false);
    EXPECT_TRUE(kit_window_closed());
    EXPECT_FALSE(read_locator(px, py, b));
    end_graphics();
}

// A hand moving the pointer by one window pixel with a button held is a
// change, even where the window pixels are finer than the framebuffer's and
// the world position stays the same: a slow drag never reads as a rest.
TEST_F(window_path, one_window_pixel_of_motion_is_a_change) {
    use_window_presenter();
    ASSERT_TRUE(select_device("IBMV.DEV"));
    ASSERT_TRUE(start_window(7)) << kit_start_error();
    set_world(0, 0, 719, 347);
    init_locator(2, 8);
    draw_test_picture();
    const std::string win = find_window();
    ASSERT_FALSE(win.empty());
    screenshot shot;
    ASSERT_EQ(window_difference(win, shot), "");
    ASSERT_GT(shot.width, kit_width());
    // A window column whose right neighbour lies in the same framebuffer column.
    int wx = shot.width / 3;
    while ((wx + 1) * kit_width() / shot.width != wx * kit_width() / shot.width)
        ++wx;
    const int wy = shot.height / 2;
    float ex = 0, ey = 0;
    pixel_to_world(wx * kit_width() / shot.width, wy * kit_height() / shot.height, ex, ey);
    float px = 0, py = 0;
    int b = 0;
    x("xdotool mousemove --window " + win + " " + std::to_string(wx) + " " + std::to_string(wy) +
      " mousedown 1");
    ASSERT_TRUE(read_until(px, py, b, [&] { return b == 4 && px == ex && py == ey; }))
        << px << "," << py << " " << b;
    x("xdotool mousemove --window " + win + " " + std::to_string(wx + 1) + " " + std::to_string(wy));
    EXPECT_TRUE(read_until(px, py, b, [&] { return b == 4 + 128; })) << b;
    EXPECT_EQ(px, ex);
    EXPECT_EQ(py, ey);
    ASSERT_TRUE(read_until(px, py, b, [&] { return b == 4; }));  // at rest again
    x("xdotool mousemove --window " + win + " " + std::to_string(wx) + " " + std::to_string(wy) +
      " mouseup 1");
    EXPECT_TRUE(read_until(px, py, b, [&] { return b == 128; }));
}

// A window smaller than the device still shows every line: each framebuffer
// pixel of a figure leaves a non-black window pixel where it falls, on both
// devices, however the window is shrunk (without a window manager nothing
// holds the window at its minimum size).
struct small_window : window_path, ::testing::WithParamInterface<const char*> {};

TEST_P(small_window, loses_no_line) {
    use_window_presenter();
    ASSERT_TRUE(select_device(GetParam()));
    ASSERT_TRUE(start_window(0)) << kit_start_error();
    set_world(0, 0, 719, 347);
    draw_test_picture();
    set_colour(max_colour());
    for (int i = 0; i < 12; ++i) {  // one-pixel risers and steps, close together
        move_to(60 + 7.0f * i, 30);
        line_by(0, 100);
        move_to(200, 40 + 5.0f * i);
        line_by(150, 0);
    }
    const std::string win = find_window();
    ASSERT_FALSE(win.empty());
    for (const auto& size : {std::pair{500, 300}, std::pair{333, 170}}) {
        x("xdotool windowsize " + win + " " + std::to_string(size.first) + " " +
          std::to_string(size.second));
        screenshot shot;
        for (int i = 0; i < 50; ++i)
            if (dump_window(win, shot) && shot.width <= size.first && shot.height <= size.second)
                break;
        ASSERT_GT(shot.width, 0);
        int lost = 0;
        for (int r = 0; r < kit_height(); ++r)
            for (int c = 0; c < kit_width(); ++c) {
                if (kit_pixel(c, r) == 0)
                    continue;
                const int wx = c * shot.width / kit_width(), wy = r * shot.height / kit_height();
                lost += shot.rgb[static_cast<std::size_t>(wy * shot.width + wx)] == 0;
            }
        EXPECT_EQ(lost, 0) << "in " << shot.width << "x" << shot.height;
    }
    end_graphics();
}

INSTANTIATE_TEST_SUITE_P(devices, small_window, ::testing::Values("HERC.DEV", "IBMV.DEV"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param).substr(0, 4);
                         });

// An error the server reports about one request (here an event sent to a
// window it does not have) is told and the window goes on: Xlib's default
// handler would end the program there, before the session's report is saved.
TEST_F(window_path, an_error_of_the_display_ends_nothing) {
    use_window_presenter();
    ASSERT_TRUE(select_device("IBMV.DEV"));
    ASSERT_TRUE(start_window(7)) << kit_start_error();
    set_world(0, 0, 719, 347);
    init_locator(2, 8);
    draw_test_picture();
    const std::string win = find_window();
    ASSERT_FALSE(win.empty());
    Display* other = XOpenDisplay(server.display.c_str());
    ASSERT_NE(other, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = 0x1fffffe;  // no window of any client
    e.xclient.format = 32;
    XSendEvent(other, e.xclient.window, False, NoEventMask, &e);
    XSync(other, False);
    XCloseDisplay(other);
    screenshot shot;
    EXPECT_EQ(window_difference(win, shot), "");
    EXPECT_FALSE(kit_window_closed());
}

TEST_F(window_path, hercules_window_and_sigint) {
    use_window_presenter();
    ASSERT_TRUE(select_device("HERC.DEV"));
    ASSERT_TRUE(start_window(0)) << kit_start_error();
    set_world(0, 0, 719, 347);
    draw_test_picture();
    float px = 0, py = 0;
    int b = 0;
    const std::string win = find_window();
    ASSERT_FALSE(win.empty());
    screenshot shot;
    EXPECT_EQ(window_difference(win, shot), "");
    EXPECT_EQ(shot.width * 3, shot.height * 4);
    std::raise(SIGINT);
    EXPECT_FALSE(read_until(px, py, b, [] { return false; }));
    EXPECT_TRUE(kit_window_closed());
}

// Without any display SDL falls back to its invisible drivers; that counts as
// no display, unless a test asks for them.
TEST(window_without_display, start_fails_with_a_reason) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(sdl_display_available());
    use_window_presenter();
    ASSERT_TRUE(select_device("HERC.DEV"));
    EXPECT_FALSE(start_graphics(0));
    EXPECT_NE(kit_start_error().find("no graphics display"), std::string::npos) << kit_start_error();
    float x = 0, y = 0;
    int b = 0;
    EXPECT_FALSE(read_locator(x, y, b));

    allow_virtual_video_drivers(true);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(start_graphics(0)) << kit_start_error();
    EXPECT_TRUE(read_locator(x, y, b));
    end_graphics();
    unsetenv("SDL_VIDEODRIVER");
    allow_virtual_video_drivers(false);
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
