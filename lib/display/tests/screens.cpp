// SPDX-License-Identifier: Apache-2.0
// Draws a full fitting screen on both devices through the memory presenter
// and saves each as a PNG, to look at: display_screens <output folder>.
// The layout follows the fitting screen: frame, axes and end numbers,
// credits, buttons, observed markers, staircase, readouts, calculated curve.
#include "kit.h"
#include "plot_frame.h"
#include "staircase.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The four relative lines close the outline, so the pen ends where it began, at the lower left
// corner (x, y).
void box(float x, float y, float w, float h) {
    move_to(x, y);
    line_by(w, 0);
    line_by(0, h);
    line_by(-w, 0);
    line_by(0, -h);
}

// The vga flag picks the device and start mode, and shifts whatever is placed by character cell or
// text size. Axes, markers and staircase use the same world coordinates on both devices.
void screen(bool vga, const std::string& path) {
    use_memory_presenter({});
    select_device(vga ? "IBMV.DEV" : "HERC.DEV");
    start_graphics(vga ? 7 : 0);
    set_colour(max_colour());
    set_world(0, 0, 719, 347);
    init_locator(2, 8);
    const float xmin = 1, xmax = 1000, ymin = 1, ymax = 10000;
    set_line_width(3);
    box(1, 1, 505, 344);
    // The last argument turns the ticks into the plot: -1 is up from the bottom axis and left from
    // the right one, 1 is down from the top and right from the left.
    draw_log_axis(50, 496, 20, 20, xmin, xmax, -1);
    draw_log_axis(50, 496, 340, 340, xmin, xmax, 1);
    draw_log_axis(50, 50, 20, 340, ymin, ymax, 1);
    draw_log_axis(496, 496, 20, 340, ymin, ymax, -1);
    set_text_colours(1, 1);
    load_font("FONT1.FNT");
    draw_axis_label(50, 20, xmin, 7, 1, 1);
    draw_axis_label(492, 20, xmax, 7, 1, 1);
    draw_axis_label(50, 20, ymin, 7, -1, 2);
    draw_axis_label(50, 335, ymax, 7, -1, 2);
    set_text_colours(1, 1);
    load_font("FONT2.FNT");
    const char* credits[] = {"*********************", "*  RESISTIVITY      *", "*  OBSERVATION      *",
                             "*  VERTICAL         *", "*  ANALYSIS         *", "*   ----Ver. 0.91-- *",
                             "*  layered-earth    *", "*  sounding fits    *", "*  by hand          *",
                             "*                   *", "*    1996. June. 8  *", "*********************"};
    for (int i = 0; i < 12; ++i) {
        set_cell_cursor(i + 1, vga ? 60 : 65);
        write_cells(credits[i]);
    }
    set_line_width(4);
    box(550, 5, vga ? 100 : 80, 30);
    set_line_width(1);
    set_text_size(20, 1, 0);
    set_text_position(vga ? 562 : 564, 7);
    draw_text("/QUIT/");
    set_line_width(4);
    box(550, 150, vga ? 100 : 85, 30);
    // Relies on box() leaving the pen at (550, 150): the fill starts at (552, 152), inside the
    // button.
    move_by(2, 2);
    fill_area_seed(1);
    set_line_width(1);
    // Exclusive-or inverts the filled button under the letters, so the label shows up against it.
    set_xor(1);
    set_text_size(vga ? 16 : 22, 1, 0);
    set_text_position(556, vga ? 153 : 150);
    draw_text("/SOLVE/");
    set_xor(0);
    end_text();

    const plot_mapping m = make_plot_mapping(xmin, xmax, ymin, ymax);
    set_line_width(2);
    // A constant factor spaces the markers evenly on the logarithmic axis, about 26 units apart;
    // the 16 depths run from 1.5 to about 657.
    for (float s = 1.5f; s < 700; s *= 1.5f) {
        const float rho = 100 * std::pow(s, 0.45f) / (1 + 0.002f * s);
        move_to(plot_x(m, s), plot_y(m, rho));
        move_by(-3, -3);
        line_by(6, 0), line_by(0, 4), line_by(-6, 0), line_by(0, -4);
        // Back to the data point, which lies inside the 6 by 4 outline, so the fill starts within
        // it.
        move_to(plot_x(m, s), plot_y(m, rho));
        fill_area(vga ? 2 : 1);
    }
    set_line_width(1);
    layer_model model;
    model.nl = 5;
    // With five layers c is 2, er 0.18 and ed 0.2. Resistivities then rise from about 5.2 to 3981
    // and depths from about 4 to 251, all inside the axis ranges.
    const float c = 10.0f / 5, er = c * 0.09f, ed = c * 0.1f;
    for (int i = 1; i <= 5; ++i)
        model.r[static_cast<std::size_t>(i)] = std::pow(ymax / ymin, static_cast<float>(i) * er) * ymin;
    for (int i = 1; i <= 4; ++i)
        model.d[static_cast<std::size_t>(i)] = std::pow(xmax / xmin, static_cast<float>(i) * ed) * xmin;
    draw_staircase(model, m);
    set_xor(1);
    for (float s = 1.5f; s < 700; s *= 1.5f) {
        move_to(plot_x(m, s), plot_y(m, 90 * std::pow(s, 0.5f)));
        draw_circle(2);
    }
    set_xor(0);
    set_cell_cursor(vga ? 46 : 36, vga ? 60 : 67);
    write_cells("DEPTH:");
    set_cell_cursor(vga ? 47 : 37, vga ? 60 : 67);
    write_cells("RESI.:");
    set_cell_cursor(vga ? 43 : 33, vga ? 60 : 67);
    write_cells("RMS(%):");
    set_xor(1);
    // Each value starts one blank cell after its label: DEPTH: fills columns 60 to 65 on VGA, its
    // number starts at 67.
    set_cell_cursor(vga ? 46 : 36, vga ? 67 : 74);
    write_cells("      12.3456");
    set_cell_cursor(vga ? 47 : 37, vga ? 67 : 74);
    write_cells("     345.6789");
    set_cell_cursor(vga ? 43 : 33, vga ? 68 : 75);
    write_cells(" 12.34");
    set_xor(0);
    // Marks the same depth and resistivity as the readouts show.
    show_crosshair(plot_x(m, 12.3456f), plot_y(m, 345.6789f));
    // The image is taken before the display ends; a failed save is only reported, and the next
    // screen is still drawn.
    if (!kit_save_image(path))
        std::fprintf(stderr, "display_screens: cannot write %s\n", path.c_str());
    end_graphics();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    screen(false, dir + "/screen_herc.png");
    screen(true, dir + "/screen_vga.png");
    return 0;
}
