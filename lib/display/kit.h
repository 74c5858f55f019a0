// SPDX-License-Identifier: Apache-2.0
// The graphics kit: every drawing, graphic text, character-cell text and
// pointer input of the interpretation program goes through these operations.
// They are free functions over one kit state: one device, one indexed
// framebuffer, one world window, one pen, one locator.
//
// Life of a run:
//   select_device("HERC.DEV" or "IBMV.DEV"); if (!start_graphics(mode)) fail;
//   set_real_format(1); max_colour(); device_setting(1); set_colour(c);
//   set_world(0, 0, 719, 347); init_locator(2, 8);
//   ... drawing, then the loop:  while (read_locator(x, y, b)) { ... }
//   end_graphics();
//
// How the caller learns that something ended the display:
//   - start_graphics() returns false when no graphics display can be opened
//     (no X11 or Wayland display; SDL's invisible offscreen and dummy drivers
//     count as none). kit_start_error() then says why; nothing is drawn.
//   - read_locator() returns false once the window was closed, SIGINT or
//     SIGTERM arrived, the memory presenter's script is exhausted, or the
//     display was ended (end_graphics, an axis error box). The caller takes
//     that as QUIT. kit_window_closed() tells the first three causes.
//   - kit_axis_error_shown() is true once the plot frame wrote one of its
//     error boxes; the display is gone then and the run must end with status 1.
//
// Texts: a text argument is either the bare characters or, as in the original
// calling convention, a delimiter ('/' or '\') followed by the characters and
// the same delimiter again; only the characters between the delimiters are
// drawn.
//
// Drawing before start_graphics or after end_graphics is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// --- device and display -------------------------------------------------------

// "HERC.DEV": 720 x 348 pixels, 2 colours; "IBMV.DEV": 640 x 480, 16 colours.
// Both have 8 x 8 character cells. A path before the name is ignored; the
// name is compared without regard to case. False for an unknown device.
bool select_device(std::string_view driver);
// mode 0 Hercules, 7 VGA (the selected device decides; the mode is kept only
// for the record). False when no display can be opened: see kit_start_error().
bool start_graphics(int mode);
void set_real_format(int format);  // reals are always 4-byte IEEE here
int max_colour();                  // 1 on Hercules, 15 on VGA
void device_setting(int setting);  // nothing visible
void end_graphics();               // closes the display; the console is free

// --- world window and pen -----------------------------------------------------

void set_colour(int colour);
// The world window covers the whole framebuffer, y upward. World (x, y) is in
// pixel column floor((x - x1 + 0.5) * W / (x2 - x1 + 1)) and row
// floor((y2 - y + 0.5) * H / (y2 - y1 + 1)); a pixel reads back as the world
// point of its centre. On the Hercules device with (0, 0, 719, 347) one world
// unit is exactly one pixel.
void set_world(float x1, float y1, float x2, float y2);
void set_line_width(int pixels);
// 1 on: every figure is exclusive-ored into the framebuffer (colour indices),
// each of its pixels once, so drawing it twice restores every pixel.
void set_xor(int on);

void move_to(float x, float y);
void line_to(float x, float y);
void move_by(float dx, float dy);
void line_by(float dx, float dy);
// Consecutive line_to / line_by after a move_to form one polyline: its joints
// are set once. Wide pens (width w > 1) lay w pixels across the line, the
// extra ones to the right of the direction of travel (outside of a figure
// drawn counter-clockwise), and reach w / 2 pixels past each end so that
// corners close.
void draw_circle(float radius);  // centred on the current point
// Fill the area of equal colour that holds the current point (4-connected)
// with the colour. Both names do the same. A point on a line of the drawing
// colour fills nothing (it holds no area of its own). In exclusive-or mode a
// fill is not undone by a second fill (that one finds the area the first has
// made).
void fill_area(int colour);
void fill_area_seed(int colour);

// --- graphic text (stroke fonts) ----------------------------------------------

// Loads a font by name: the name as given when it holds a '/', otherwise the
// first file of that name in the current directory, beside the executable,
// then in the data folder of an install (<program folder>/../share/rova, then
// the data folder chosen when it was built). False (and a line on standard error)
// when no readable font of that name is found; text is then not drawn.
bool load_font(std::string_view name);
void set_text_colours(int foreground, int background);  // background unused
// height: height of capitals and digits in world units; width factor scales
// horizontally; direction 0 left to right, 1 upward, 2 right to left, 3 down.
void set_text_size(float height, float width_factor, int direction);
// The size of the text as draw_text draws it: from the left edge of its first
// ink to the right edge of its last ink (width), from the base line to the
// top of the capitals (height), and the distance of two lines.
void text_extent(std::string_view text, float& height, float& width, float& line_height);
void set_text_position(float x, float y);  // lower-left corner of the next text
void draw_text(std::string_view text);     // in the text foreground colour
void end_text();                           // ends the text; nothing to remove here

// --- character cells ----------------------------------------------------------

void set_cell_cursor(int row, int column);  // row 1 at the top, column 1 at the left
// Glyph pixels in the drawing colour (exclusive-ored in that mode); the cell
// background is left as it is. The cursor moves past the text.
void write_cells(std::string_view text);

// --- locator ------------------------------------------------------------------

constexpr int button_left = 4;
constexpr int button_right = 2;
constexpr int button_changed = 128;

void init_locator(int device, int parameter);
// The world position under the pointer and the buttons held (left 4, right 2,
// both 6), plus 128 when the position or the buttons changed since the last
// read; in a window any motion of the real pointer counts, even one too small
// to reach another framebuffer pixel. Shows the framebuffer first when it changed; waits for input at most
// about one display frame. The window presenter reports the world point of
// the centre of the framebuffer pixel under the pointer (so a value taken from
// it maps back to that same pixel); the memory presenter its samples as given. False, with buttons 0 and the last position, when
// the display has ended (see the top of this file).
bool read_locator(float& x, float& y, int& buttons);
void show_crosshair(float x, float y);  // erases the one shown before
void hide_crosshair();

// --- keys ---------------------------------------------------------------------

// The next key pressed, or 0 when none waits: a letter as the upper-case
// letter whatever the case it was typed in; other keys are not reported.
// read_locator takes the keys in (the window's key presses while it waits,
// the memory presenter's key of each sample); they wait here, in order,
// until read.
int read_key();
// Every waiting press of key taken away (the others stay in order), for a
// key whose repeats before it is acted on ask for the same thing once.
void drop_keys(int key);

// While the program works on another thread and reads no locator: shows the
// framebuffer when it changed, keeps the window answering (exposure, resizing,
// the cross-hair following the pointer when it is shown) and waits at most
// about one display frame. Keys pressed meanwhile are dropped; the memory
// presenter's script is not read. False once the display has ended (a close,
// a stop signal), as read_locator would return.
bool wait_while_busy();

// --- what ended the display -----------------------------------------------------

const std::string& kit_start_error();
bool kit_window_closed();
// What the program does when the display is lost for good (the X server
// ended, the link to it broke): the kit can neither draw nor read the
// pointer again, and the X library would end the program at once. The kit
// calls save (the program's last chance to keep its work; it may use the
// console and files, never the kit) and then ends the program with status 1.
// Without save set, the kit only says on the console that the display was lost.
void kit_on_display_lost(void (*save)());
bool kit_axis_error_shown();
void kit_note_axis_error();  // used by the plot frame after its error box

// --- presenters -----------------------------------------------------------------

struct locator_sample {
    float x = 0, y = 0;
    int buttons = 0;  // 4 left, 2 right, 6 both, without the change flag
    char key = 0;     // a key pressed while this sample is read, 0 for none
};
// The next start_graphics shows the framebuffer in a window (the default).
void use_window_presenter();
// The next start_graphics opens no window: read_locator returns the samples of
// the script one a call (and takes in the key of each), and reports a close
// when they are used up.
void use_memory_presenter(std::vector<locator_sample> script);
// Lets the window presenter accept SDL's offscreen and dummy video drivers, for
// tests that want SDL without a display. Off by default.
void allow_virtual_video_drivers(bool allow);

// --- inspection: pixels and images ------------------------------------------------

int kit_width();
int kit_height();
int kit_pixel(int column, int row);  // colour index; 0 outside the framebuffer
const std::vector<std::uint8_t>& kit_framebuffer();  // row by row from the top
void world_to_pixel(float x, float y, int& column, int& row);
void pixel_to_world(int column, int row, float& x, float& y);
// The framebuffer in the device's colours: PNG when the name ends in ".png",
// binary PPM otherwise. False when the file cannot be written.
bool kit_save_image(const std::string& path);
// The palette of the selected device, 0xRRGGBB per colour index.
const std::vector<std::uint32_t>& kit_palette();
