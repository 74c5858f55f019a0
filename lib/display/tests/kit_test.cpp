// SPDX-License-Identifier: Apache-2.0
// The kit through the memory presenter: mapping, exclusive-or figures, pens,
// fills, text, cells, locator, cross-hair, fonts and images.
#include "display_fixture.h"
#include "kit_internal.h"
#include "stroke_font.h"
#include "test_files.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace {

const char* const both_devices[] = {"HERC.DEV", "IBMV.DEV"};

struct kit_on : ::testing::TestWithParam<const char*> {
    void SetUp() override { start_memory_kit(GetParam()); }
    void TearDown() override { end_graphics(); }
};

TEST(kit_devices, sizes_colours_and_unknown_names) {
    use_memory_presenter({});
    ASSERT_TRUE(select_device("HERC.DEV"));
    ASSERT_TRUE(start_graphics(0));
    EXPECT_EQ(kit_width(), 720);
    EXPECT_EQ(kit_height(), 348);
    EXPECT_EQ(max_colour(), 1);
    ASSERT_TRUE(select_device("c:\\halo\\ibmv.dev"));
    ASSERT_TRUE(start_graphics(7));
    EXPECT_EQ(kit_width(), 640);
    EXPECT_EQ(kit_height(), 480);
    EXPECT_EQ(max_colour(), 15);
    EXPECT_FALSE(select_device("CGA.DEV"));
    end_graphics();
}

// Contrast of two colours as the usual guidelines for legible text compute
// it: relative luminances of the sRGB colours, (L1 + 0.05) / (L2 + 0.05).
double luminance(std::uint32_t rgb) {
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
        const double c = ((rgb >> (16 - 8 * k)) & 0xff) / 255.0;
        l += weight[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
}
double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// VGA keeps the standard 16 colours, except that colour 1 (axis numbers, QUIT,
// the SOLVE box) is a blue light enough to read on black and to carry black
// text; Hercules shows black and its phosphor colour.
TEST(kit_devices, palettes_and_legible_colour_1) {
    use_memory_presenter({});
    ASSERT_TRUE(select_device("IBMV.DEV"));
    ASSERT_TRUE(start_graphics(7));
    const std::vector<std::uint32_t> vga = kit_palette();
    const std::vector<std::uint32_t> standard{
        0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
        0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff};
    ASSERT_EQ(vga.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i != 1) {
            EXPECT_EQ(vga[i], standard[i]) << "colour " << i;
        }
    }
    const std::uint32_t blue = vga[1];
    EXPECT_GE(contrast(blue, vga[0]), 4.5) << std::hex << blue;
    const unsigned r = blue >> 16 & 0xff, g = blue >> 8 & 0xff, b = blue & 0xff;
    EXPECT_GT(b, r);
    EXPECT_GT(b, g);
    EXPECT_GE(b, 0xc0u);
    EXPECT_NE(blue, vga[9]);  // still told apart from light blue
    ASSERT_TRUE(select_device("HERC.DEV"));
    ASSERT_TRUE(start_graphics(0));
    EXPECT_EQ(kit_palette().size(), 2u);
    EXPECT_EQ(kit_palette()[0], 0x000000u);
    EXPECT_GE(contrast(kit_palette()[1], 0), 4.5);
    end_graphics();
}

TEST(kit_mapping, hercules_world_unit_is_one_pixel) {
    start_memory_kit("HERC.DEV");
    const int points[][4] = {{0, 0, 0, 347}, {719, 347, 719, 0}, {50, 20, 50, 327}, {496, 340, 496, 7}};
    for (const auto& p : points) {
        int c = -1, r = -1;
        world_to_pixel(static_cast<float>(p[0]), static_cast<float>(p[1]), c, r);
        EXPECT_EQ(c, p[2]) << p[0] << "," << p[1];
        EXPECT_EQ(r, p[3]) << p[0] << "," << p[1];
        float x = 0, y = 0;
        pixel_to_world(c, r, x, y);
        EXPECT_EQ(x, static_cast<float>(p[0]));
        EXPECT_EQ(y, static_cast<float>(p[1]));
    }
    end_graphics();
}

TEST(kit_mapping, vga_pixel_centres_map_back_to_their_pixel) {
    start_memory_kit("IBMV.DEV");
    for (int c = 0; c < 640; c += 7)
        for (int r = 0; r < 480; r += 5) {
            float x = 0, y = 0;
            pixel_to_world(c, r, x, y);
            int c2 = -1, r2 = -1;
            world_to_pixel(x, y, c2, r2);
            ASSERT_EQ(c2, c) << "row " << r;
            ASSERT_EQ(r2, r) << "column " << c;
        }
    int c = 0, r = 0;
    world_to_pixel(719, 347, c, r);
    EXPECT_EQ(c, 639);
    EXPECT_EQ(r, 0);
    world_to_pixel(0, 0, c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 479);
    end_graphics();
}

// Every figure drawn twice in exclusive-or mode gives back the framebuffer
// bit for bit: polylines of every pen (joints and overlaps set once), circles,
// stroke text and cell text. (A seed fill is not among them: the area it
// finds the second time is the one its first fill made.)
TEST_P(kit_on, xor_twice_restores_every_pixel) {
    const std::vector<std::pair<const char*, std::function<void()>>> figures = {
        {"staircase-like polyline, pen 1",
         [] { move_to(50, 100); line_to(200, 100); line_to(200, 250); line_to(496, 250); }},
        {"closed box, pen 2",
         [] { set_line_width(2); move_to(300, 200); line_by(6, 0); line_by(0, 4); line_by(-6, 0); line_by(0, -4); }},
        {"frame, pen 3", [] { set_line_width(3); move_to(1, 1); line_by(505, 0); line_by(0, 344); line_by(-505, 0); line_by(0, -344); }},
        {"button, pen 4", [] { set_line_width(4); move_to(550, 150); line_by(85, 0); line_by(0, 30); line_by(-85, 0); line_by(0, -30); }},
        {"retraced and diagonal polyline", [] { move_to(10, 10); line_to(400, 300); line_to(10, 10); line_to(700, 5); }},
        {"line from far outside", [] { move_to(-1e7f, -1e7f); line_to(1e7f, 1e7f); }},
        {"circles", [] { move_to(300, 150); draw_circle(2); move_to(301, 151); draw_circle(40); }},
        {"stroke text", [] { set_text_size(22, 1, 0); set_text_position(556, 150); draw_text("/SOLVE/"); }},
        {"cell text", [] { set_cell_cursor(36, 67); write_cells("DEPTH: 00000000.0000"); }},
    };
    paint_background();
    for (const auto& [name, draw] : figures) {
        const std::vector<std::uint8_t> before = kit_framebuffer();
        set_xor(1);
        set_line_width(1);
        draw();
        const bool changed = kit_framebuffer() != before;
        set_line_width(1);
        draw();
        set_xor(0);
        set_line_width(1);
        EXPECT_TRUE(changed) << name << " drew nothing";
        EXPECT_EQ(first_difference(kit_framebuffer(), before), "") << name;
    }
}

TEST_P(kit_on, polyline_joints_are_set_once) {
    set_xor(1);
    move_to(100, 100);
    line_to(200, 100);
    line_to(200, 200);
    line_to(100, 200);
    line_to(100, 100);
    set_xor(0);
    for (const auto& p : {std::array<float, 2>{100, 100}, {200, 100}, {200, 200}, {100, 200}, {150, 100}})
        EXPECT_EQ(world_pixel(p[0], p[1]), max_colour()) << p[0] << "," << p[1];
}

// The observed-value marker of the fitting screen: a 6 x 4 box with pen 2 and
// a fill from its centre point fills the box and nothing outside it.
TEST(kit_pens, box_marker_fills_inside_only) {
    start_memory_kit("HERC.DEV");
    set_line_width(2);
    move_to(200, 100);
    move_by(-3, -3);
    line_by(6, 0);
    line_by(0, 4);
    line_by(-6, 0);
    line_by(0, -4);
    move_to(200, 100);
    fill_area(1);
    for (int x = 196; x <= 204; ++x)
        for (int y = 95; y <= 103; ++y) {
            const bool in_box = x >= 196 && x <= 204 && y >= 96 && y <= 102;
            EXPECT_EQ(world_pixel(static_cast<float>(x), static_cast<float>(y)), in_box ? 1 : 0)
                << x << "," << y;
        }
    EXPECT_EQ(world_pixel(190, 100), 0);
    end_graphics();
}

// A marker whose centre lies on an axis line: the fill finds no area there
// and leaves the axis, and all that is joined to it, in its colour.
TEST(kit_pens, fill_from_a_point_on_a_line_fills_nothing) {
    start_memory_kit("IBMV.DEV");
    set_line_width(2);
    move_to(50, 20);
    line_to(50, 340);
    std::vector<std::uint8_t> axis = kit_framebuffer();
    set_line_width(2);
    move_to(50, 150);
    move_by(-3, -3);
    line_by(6, 0);
    line_by(0, 4);
    line_by(-6, 0);
    line_by(0, -4);
    std::vector<std::uint8_t> with_box = kit_framebuffer();
    move_to(50, 150);
    fill_area(2);
    EXPECT_EQ(first_difference(kit_framebuffer(), with_box), "");
    EXPECT_EQ(world_pixel(50, 300), 15);
    EXPECT_NE(axis, with_box);
    end_graphics();
}

// The SOLVE button: a pen-4 frame filled from 2 units inside its corner.
TEST_P(kit_on, button_frame_fills_inside_only) {
    set_line_width(4);
    move_to(550, 150);
    line_by(85, 0);
    line_by(0, 30);
    line_by(-85, 0);
    line_by(0, -30);
    move_by(2, 2);
    fill_area_seed(1);
    set_line_width(1);
    const int frame = max_colour();
    EXPECT_EQ(world_pixel(590, 165), 1);
    EXPECT_EQ(world_pixel(553, 153), 1);
    EXPECT_EQ(world_pixel(550, 150), frame);
    EXPECT_EQ(world_pixel(540, 165), 0);
    EXPECT_EQ(world_pixel(590, 190), 0);
    EXPECT_EQ(world_pixel(590, 140), 0);
}

// text_extent gives the box of the ink that draw_text lays down, from the
// position: left and right ink columns, base line and top of the digits.
TEST_P(kit_on, text_extent_measures_what_is_drawn) {
    for (const char* text : {"\\1000.\\", "/SOLVE/", "0.250", "HELD"}) {
        start_memory_kit(GetParam());
        if (std::string(text) == "/SOLVE/" || std::string(text) == "HELD") {
            ASSERT_TRUE(load_font("FONT2.FNT"));
        }
        set_text_size(20, 1, 0);
        float h = 0, w = 0, line = 0;
        text_extent(text, h, w, line);
        EXPECT_FLOAT_EQ(h, 20);
        EXPECT_GT(line, h);
        const float x = 100.25f, y = 60;
        set_text_position(x, y);
        draw_text(text);
        int left = 9999, right = -1, top = 9999, bottom = -1;
        for (int r = 0; r < kit_height(); ++r)
            for (int c = 0; c < kit_width(); ++c)
                if (kit_pixel(c, r)) {
                    left = std::min(left, c);
                    right = std::max(right, c);
                    top = std::min(top, r);
                    bottom = std::max(bottom, r);
                }
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        world_to_pixel(x, y, c0, r0);
        world_to_pixel(x + w, y + h, c1, r1);
        EXPECT_EQ(left, c0) << text;
        EXPECT_EQ(right, c1) << text;
        EXPECT_EQ(bottom, r0) << text;
        EXPECT_EQ(top, r1) << text;
    }
}

TEST(kit_text, delimiters_and_width_factor) {
    start_memory_kit("HERC.DEV");
    set_text_size(7, 1, 0);
    float h = 0, w1 = 0, w2 = 0, w3 = 0, l = 0;
    text_extent("\\  250.\\   ", h, w1, l);
    text_extent("250.", h, w2, l);
    EXPECT_EQ(w1, w2);  // leading blanks carry no ink; the field's tail is not drawn
    set_text_size(7, 2, 0);
    text_extent("250.", h, w3, l);
    EXPECT_FLOAT_EQ(w3, 2 * w2);
    end_graphics();
}

TEST(kit_cells, glyph_pixels_drawn_background_kept) {
    start_memory_kit("HERC.DEV");
    // Light one pixel that lies on a blank bit of 'A' in row 1, column 2.
    const std::uint8_t* a = cell_glyph('A');
    ASSERT_EQ(a[7], 0);  // the bottom row of 'A' is blank
    move_to(8 + 3, 347 - 7);
    line_to(8 + 3, 347 - 7);
    set_cell_cursor(1, 2);
    write_cells("\\A\\");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool bit = a[y] & (0x80 >> x);
            const bool kept = x == 3 && y == 7;
            EXPECT_EQ(kit_pixel(8 + x, y), bit || kept ? 1 : 0) << x << "," << y;
        }
    EXPECT_EQ(kit().cell_column, 3);
    end_graphics();
}

TEST(kit_locator, script_codes_change_flag_and_close) {
    start_memory_kit("HERC.DEV", {{100, 200, 0}, {100, 200, 4}, {100, 200, 4}, {101, 200, 4},
                                  {101, 200, 6}, {101, 200, 2}, {101, 200, 2}});
    const int expected[] = {128, 4 + 128, 4, 4 + 128, 6 + 128, 2 + 128, 2};
    for (int code : expected) {
        float x = 0, y = 0;
        int b = -1;
        ASSERT_TRUE(read_locator(x, y, b));
        EXPECT_EQ(b, code);
        EXPECT_EQ(y, 200);
    }
    float x = 0, y = 0;
    int b = -1;
    EXPECT_FALSE(kit_window_closed());
    EXPECT_FALSE(read_locator(x, y, b));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(x, 101);
    EXPECT_TRUE(kit_window_closed());
    EXPECT_FALSE(read_locator(x, y, b));
    end_graphics();
}

// Keys come in with the locator's samples and wait in order, letters in
// upper case whatever their case, other keys dropped; the wait of a busy
// program reads no sample and takes no key, and a stop signal ends it.
TEST(kit_keys, taken_in_with_the_locator_in_upper_case) {
    start_memory_kit("HERC.DEV", {{100, 200, 0, 'f'}, {100, 200, 0, '1'}, {100, 200, 4, 'H'},
                                  {100, 200, 0, 'z'}, {100, 200, 0}});
    float x = 0, y = 0;
    int b = 0;
    EXPECT_EQ(read_key(), 0);
    ASSERT_TRUE(read_locator(x, y, b));
    ASSERT_TRUE(read_locator(x, y, b));
    EXPECT_EQ(b, 0);  // a key is no change of the pointer
    ASSERT_TRUE(read_locator(x, y, b));
    EXPECT_EQ(read_key(), 'F');
    EXPECT_EQ(read_key(), 'H');
    EXPECT_EQ(read_key(), 0);
    EXPECT_TRUE(wait_while_busy());
    ASSERT_TRUE(read_locator(x, y, b));
    EXPECT_EQ(read_key(), 'Z');  // the busy wait took no sample
    std::raise(SIGHUP);
    EXPECT_FALSE(wait_while_busy());
    EXPECT_FALSE(read_locator(x, y, b));
    end_graphics();
    EXPECT_FALSE(wait_while_busy());
}

// SIGHUP (the terminal closed) and SIGQUIT end the display as a close does;
// afterwards the signals are back to their defaults, and a signal ignored
// before the start (a run under nohup) stays ignored.
TEST(kit_locator, hangup_and_quit_signals_end_the_display) {
    for (int sig : {SIGHUP, SIGQUIT}) {
        start_memory_kit("HERC.DEV", std::vector<locator_sample>(10, {100, 200, 0}));
        float x = 0, y = 0;
        int b = 0;
        ASSERT_TRUE(read_locator(x, y, b));
        std::raise(sig);
        EXPECT_FALSE(read_locator(x, y, b)) << sig;
        EXPECT_TRUE(kit_window_closed()) << sig;
        end_graphics();
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;

        std::signal(sig, SIG_IGN);
        start_memory_kit("HERC.DEV", std::vector<locator_sample>(10, {100, 200, 0}));
        std::raise(sig);
        EXPECT_TRUE(read_locator(x, y, b)) << sig;
        end_graphics();
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << sig;
        std::signal(sig, SIG_DFL);
    }
}

TEST_P(kit_on, crosshair_moves_and_hides_cleanly) {
    paint_background();
    const std::vector<std::uint8_t> before = kit_framebuffer();
    show_crosshair(200, 100);
    EXPECT_NE(kit_framebuffer(), before);
    show_crosshair(200, 100);
    show_crosshair(205, 103);
    show_crosshair(0, 0);  // half off the screen
    hide_crosshair();
    hide_crosshair();
    EXPECT_EQ(first_difference(kit_framebuffer(), before), "");
}

TEST(kit_lifecycle, drawing_outside_a_started_display_is_ignored) {
    start_memory_kit("HERC.DEV");
    end_graphics();
    const std::vector<std::uint8_t> before = kit_framebuffer();
    move_to(0, 0);
    line_to(719, 347);
    set_cell_cursor(1, 1);
    write_cells("X");
    fill_area(1);
    EXPECT_EQ(kit_framebuffer(), before);
    float x = 0, y = 0;
    int b = 0;
    EXPECT_FALSE(read_locator(x, y, b));
}

TEST(kit_fonts, found_beside_the_executable_from_another_folder) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    const std::string path = find_font_file("FONT2.FNT");
    const bool loaded = load_font("FONT2.FNT");
    ASSERT_EQ(chdir(old), 0);
    EXPECT_TRUE(loaded);
    EXPECT_NE(path.find("/FONT2.FNT"), std::string::npos);
    EXPECT_EQ(path.rfind("/FONT2.FNT", 0), std::string::npos);  // not taken as given
    EXPECT_EQ(find_font_file("NOFONT.FNT"), "");
    EXPECT_FALSE(load_font("NOFONT.FNT"));
}

TEST(kit_fonts, committed_fonts_hold_the_printable_characters) {
    for (const char* name : {"FONT1.FNT", "FONT2.FNT"}) {
        stroke_font f;
        std::string error;
        ASSERT_TRUE(read_stroke_font(find_font_file(name), f, error)) << error;
        EXPECT_GT(f.height, 0);
        for (int c = 33; c < 127; ++c) {
            EXPECT_TRUE(f.glyphs[static_cast<std::size_t>(c)].present) << name << " " << c;
            EXPECT_FALSE(f.glyphs[static_cast<std::size_t>(c)].strokes.empty()) << name << " " << c;
        }
    }
}

TEST(kit_fonts, malformed_files_name_file_and_line) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", ":0: empty file"},
        {"FONT\n", ":1: not a font file"},
        {"ROVAFONT 1\nheight 21\nchar 65 -5 5\ns 0 0 1\nend\n", ":4: expected x y pairs"},
        {"ROVAFONT 1\nheight 21\nchar 300 -5 5\nend\n", ":3: expected: char"},
        {"ROVAFONT 1\nheight 21\nchar 65 -5 5\ns 0 0 1 1\n", ":4: file ends inside a glyph"},
        {"ROVAFONT 1\nchar 65 -5 5\nend\n", ":3: no height line"},
        {"ROVAFONT 1\nheight 21\nwidth 3\n", ":3: unknown line"},
        {"ROVAFONT 1\nheight 21\n\x1b[2J\n", ":3: unknown line \"\\x1b[2J\""},
        // Numbers that the layout's integer arithmetic could not hold.
        {"ROVAFONT 1\nheight 831964342\n", ":2: expected a number from 1 to 10000 after height"},
        {"ROVAFONT 1\nheight 21\nline 2000000000\n", ":3: expected a number from 1 to 10000"},
        {"ROVAFONT 1\nheight 21\nchar 65 -2000000000 2000000000\nend\n", ":3: expected: char"},
        {"ROVAFONT 1\nheight 21\nchar 65 -5 5\ns 0 0 2000000000 1\nend\n",
         ":4: a stroke point lies beyond 10000 font units"},
    };
    temp_folder folder;
    const std::string path = folder.path + "/bad.fnt";
    for (const auto& c : cases) {
        std::ofstream(path) << c.text;
        stroke_font f;
        std::string error;
        EXPECT_FALSE(read_stroke_font(path, f, error)) << c.text;
        EXPECT_NE(error.find(path + c.message), std::string::npos) << error;
    }
    std::remove(path.c_str());
    stroke_font f;
    std::string error;
    EXPECT_FALSE(read_stroke_font("/dev/zero", f, error));
    EXPECT_EQ(error, "/dev/zero: is not a plain file (a device, pipe or socket)");
}

// The cell font is a data file found as the stroke fonts are: the committed
// one holds 256 glyphs (the drawn 'A' of the cell test is its glyph), and a
// damaged one is refused with its file and line, leaving the glyphs as they were.
TEST(kit_fonts, cell_font_file_read_and_refused) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    const std::string committed = find_font_file("CELL8X8.FNT");
    ASSERT_EQ(chdir(old), 0);
    ASSERT_FALSE(committed.empty());
    std::uint8_t glyphs[256][8] = {};
    std::string error;
    ASSERT_TRUE(read_cell_font(committed, glyphs, error)) << error;
    const std::uint8_t* a = glyphs[static_cast<unsigned char>('A')];
    EXPECT_TRUE(std::equal(a, a + 8, cell_glyph('A')));
    EXPECT_NE(std::count(a, a + 8, 0), 8);

    std::string rows;
    for (int i = 0; i < 256; ++i) rows += "00 18 3c 66 7e 66 66 00\n";
    const struct {
        std::string text, message;
    } cases[] = {
        {"# a comment\n" + rows.substr(0, 24 * 255), ":256: 255 glyphs, 256 expected"},
        {rows + "00 00 00 00 00 00 00 00\n", ":257: more than 256 glyphs"},
        {"00 18 3c 66 7e 66 66\n" + rows, ":1: eight bytes in hexadecimal expected"},
        {"00 18 3c 66 7e 66 66 00 00\n" + rows, ":1: eight bytes in hexadecimal expected"},
        {"00 18 3c 66 7e 66 6g 00\n" + rows, ":1: eight bytes in hexadecimal expected"},
        {"00 18 3c 66 7e 66 166 00\n" + rows, ":1: eight bytes in hexadecimal expected"},
    };
    temp_folder folder;
    const std::string path = folder.path + "/bad.fnt";
    for (const auto& c : cases) {
        std::ofstream(path) << c.text;
        std::uint8_t kept[256][8] = {{1}};
        error.clear();
        EXPECT_FALSE(read_cell_font(path, kept, error)) << c.message;
        EXPECT_EQ(error, path + c.message);
        EXPECT_EQ(kept[0][0], 1);
    }
    EXPECT_FALSE(read_cell_font(folder.path + "/none.fnt", glyphs, error));
    EXPECT_EQ(error, folder.path + "/none.fnt: cannot be read");
}

TEST(kit_images, ppm_and_png_of_the_framebuffer) {
    start_memory_kit("IBMV.DEV");
    set_colour(12);
    move_to(0, 347);
    line_to(0, 347);
    temp_folder folder;
    const std::string ppm = folder.path + "/kit.ppm", png = folder.path + "/kit.png";
    ASSERT_TRUE(kit_save_image(ppm));
    ASSERT_TRUE(kit_save_image(png));
    std::ifstream p(ppm, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(p)), {});
    const std::string head = "P6\n640 480\n255\n";
    ASSERT_EQ(bytes.size(), head.size() + 640 * 480 * 3);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(head.size(), 6), std::string("\xff\x55\x55\x00\x00\x00", 6));
    std::ifstream n(png, std::ios::binary);
    const std::string pb((std::istreambuf_iterator<char>(n)), {});
    EXPECT_EQ(pb.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(pb.substr(12, 12), std::string("IHDR\0\0\x02\x80\0\0\x01\xe0", 12));
    EXPECT_EQ(pb.substr(pb.size() - 8, 4), "IEND");
    // Read back, the PNG holds the framebuffer in the palette's colours.
    cairo_surface_t* back = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(back), 640);
    ASSERT_EQ(cairo_image_surface_get_height(back), 480);
    const unsigned char* data = cairo_image_surface_get_data(back);
    const int stride = cairo_image_surface_get_stride(back);
    auto rgb = [&](int column, int row) {
        return reinterpret_cast<const std::uint32_t*>(data + row * stride)[column] & 0xffffff;
    };
    EXPECT_EQ(rgb(0, 0), 0xff5555u);
    EXPECT_EQ(rgb(1, 0), 0u);
    EXPECT_EQ(rgb(639, 479), 0u);
    cairo_surface_destroy(back);
    EXPECT_FALSE(kit_save_image("/nonexistent-folder/kit.png"));
    end_graphics();
    std::remove(ppm.c_str());
    std::remove(png.c_str());
}

std::string device_label(const ::testing::TestParamInfo<const char*>& p) {
    return std::string(p.param).substr(0, 4);
}

INSTANTIATE_TEST_SUITE_P(devices, kit_on, ::testing::ValuesIn(both_devices), device_label);

}  // namespace
