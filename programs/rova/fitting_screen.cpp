// SPDX-License-Identifier: Apache-2.0
#include "fitting_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "arrays.h"
#include "fortran_write.h"
#include "guide.h"
#include "initial_model.h"
#include "kit.h"
#include "misfit.h"
#include "resistivity_transform.h"
#include "sounding_pass.h"

namespace {

// credits | depth row, resi row, label col, value col | rms row, label col, value col |
// QUIT width, text x, y, height | SOLVE width, text x, y, height | marker colours
// (box, diamond) | note row, column | notice row, column, width (inside the plot) |
// layers row (label and value in the RMS readout's columns)
const screen_layout hercules_layout = {65, 36, 37, 67, 74, 33, 67, 75, 80, 564, 7, 20,
                                       85, 556, 150, 22, 1, 1, 29, 67, 4, 9, 52, 34};
const screen_layout vga_layout = {60, 46, 47, 60, 67, 43, 60, 68, 100, 562, 7, 20,
                                  100, 556, 153, 16, 2, 14, 39, 60, 4, 8, 46, 44};

// The widest row of the note that stays clear of the screen's right edge on
// both adapters.
constexpr std::size_t note_width = 19;

// The credits panel, 21 characters a row, rows 1 to 12.
const char* const credits[12] = {
    "*********************",
    "*   Resistivity     *",
    "*   Of              *",
    "*   Vertical        *",
    "*   Analysis        *",
    "*   ----Ver. 0.91-- *",
    "* F fit    U undo   *",
    "* H/D hold M mask   *",
    "* S split  J join   *",
    "* U held  ^ at bound*",
    "*    1996. June. 8  *",
    "*********************",
};

const char* const initial_readout = "00000000.0000";

// Draws in the mode that is current; text that must be removable later needs set_xor(1) before the
// call.
void cells_at(int row, int column, const std::string& text)
{
    set_cell_cursor(row, column);
    write_cells(text);
}

// A rectangle drawn counter-clockwise from (x, y), w wide and 30 high.
void button_frame(float x, float y, float w)
{
    // The width stays at 4 for the caller to reset, and the pen ends at (x, y) again, from where
    // build_screen steps into the SOLVE frame to fill it.
    set_line_width(4);
    move_to(x, y);
    line_by(w, 0);
    line_by(0, 30);
    line_by(-w, 0);
    line_by(0, -30);
}

void graphic_text(float x, float y, float height, const char* text)
{
    set_text_size(height, 1.0f, 0);
    set_text_position(x, y);
    draw_text(text);
}

// Both limits are inclusive, and a NaN fails the comparisons. Drawing, masking and picking share
// this test, so the pointer cannot select a marker that is not on the screen.
bool marker_drawn(const settings& s, const measurement& m)
{
    return m.spacing >= s.xmin && m.spacing <= s.xmax && m.observed >= s.ymin &&
           m.observed <= s.ymax;
}

// The outline of an observed marker: 6 by 4 from 3 left of and 3 below the
// reading's point; for a reading a fit of segments shifted, a diamond 8 by 8
// around the same middle (1 below the point), so that the segments a fit
// moved stand apart from the reference segment on both adapters.
void marker_outline(const measurement& m, float x, float y)
{
    // Corners in order: (x, y-5), (x+4, y-1), (x, y+3), (x-4, y-1). The reading's point lies
    // inside, as the fill needs.
    if (m.shift > 0) {
        move_to(x, y - 5);
        line_by(4, 4);
        line_by(-4, 4);
        line_by(-4, -4);
        line_by(4, -4);
        return;
    }
    move_to(x, y);
    move_by(-3, -3);
    line_by(6, 0);
    line_by(0, 4);
    line_by(-6, 0);
    line_by(0, -4);
}

void observed_markers(const run_store& run, const loop_state& st)
{
    const settings& s = run.set;
    set_line_width(2);
    for (int i = 1; i <= run.snd.n; ++i) {
        const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
        if (!marker_drawn(s, m)) continue;
        float x = plot_x(st.map, m.spacing), y = plot_y(st.map, m.observed);
        marker_outline(m, x, y);
        // Filled from both sides of its middle: an axis through the marker
        // (a reading at a range end) parts it in two, each half filled.
        const int colour = m.shift > 0 ? st.layout.shifted_colour : st.layout.marker_colour;
        for (float dx : {0.0f, -2.0f, 2.0f}) {
            move_to(x + dx, y - 1);
            fill_area(colour);
        }
    }
    set_line_width(1);
}

// A number of the note in at most three significant digits.
std::string note_number(float value)
{
    // For example 1.6234 gives "1.62", and 1000 gives "1e+03", which keeps the items short enough
    // for a note row.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", static_cast<double>(value));
    return buffer;
}

// The readout values, each replaced by exclusive-or: the old text drawn again
// removes it.
void replace_cells(int row, int column, std::string& shown, const std::string& text)
{
    // Exclusive-or must be on, and shown must be exactly the text on the screen at this place. An
    // unchanged text is removed and drawn again, so it stays visible.
    cells_at(row, column, shown);
    cells_at(row, column, text);
    shown = text;
}


// A value the plot cannot place (not finite, or not positive) is not drawn;
// being never drawn, it is never erased either.
void calculated_marker(float x, float value, const plot_mapping& map)
{
    const float y = plot_y(map, value);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    move_to(x, y);
    draw_circle(2);
}

}  // namespace

const screen_layout& layout_for_monitor(int monitor)
{
    return monitor == 1 ? hercules_layout : vga_layout;
}

bool build_screen(const run_store& run, loop_state& st)
{
    const settings& s = run.set;
    // The later drawing functions read the layout from st, so this function has to run before
    // them.
    st.layout = layout_for_monitor(s.monitor);
    const screen_layout& l = st.layout;

    set_real_format(1);
    int top_colour = max_colour();
    device_setting(1);
    set_colour(top_colour);
    // World units are the same on both adapters, so the frame, the axes and the button corners
    // need no layout fields; text cells do.
    set_world(0, 0, 719, 347);
    init_locator(2, 8);

    set_line_width(3);
    move_to(1, 1);
    line_by(505, 0);
    line_by(0, 344);
    line_by(-505, 0);
    line_by(0, -344);

    // The four axes close the plot rectangle from (50, 20) to (496, 340); facing axes get opposite
    // signs in the last argument.
    draw_log_axis(50, 496, 20, 20, s.xmin, s.xmax, -1);
    draw_log_axis(50, 496, 340, 340, s.xmin, s.xmax, 1);
    draw_log_axis(50, 50, 20, 340, s.ymin, s.ymax, 1);
    draw_log_axis(496, 496, 20, 340, s.ymin, s.ymax, -1);
    // The error box has already ended the display, so nothing more may be drawn.
    if (kit_axis_error_shown()) return false;

    set_text_colours(1, 1);
    load_font("FONT1.FNT");
    draw_axis_label(50, 20, s.xmin, 7, 1, 1);
    draw_axis_label(492, 20, s.xmax, 7, 1, 1);
    draw_axis_label(50, 20, s.ymin, 7, -1, 2);
    draw_axis_label(50, 335, s.ymax, 7, -1, 2);
    if (kit_axis_error_shown()) return false;

    set_text_colours(1, 1);
    load_font("FONT2.FNT");
    for (int row = 1; row <= 12; ++row) cells_at(row, l.credits_column, credits[row - 1]);

    button_frame(550, 5, l.quit_width);
    set_line_width(1);
    graphic_text(l.quit_text_x, l.quit_text_y, l.quit_text_height, "/QUIT/");

    button_frame(550, 150, l.solve_width);
    // The frame left the pen at its corner (550, 150); two units in, the fill starts inside the
    // frame. The label then goes over the filled area in exclusive-or, which sets it off from the
    // fill.
    move_by(2, 2);
    fill_area_seed(1);
    set_line_width(1);
    set_xor(1);
    graphic_text(l.solve_text_x, l.solve_text_y, l.solve_text_height, "/SOLVE/");
    set_xor(0);
    end_text();
    return true;
}

void finish_screen(run_store& run, loop_state& st)
{
    const settings& s = run.set;
    for (int i = 1; i <= run.snd.n; ++i) run.snd.m[static_cast<std::size_t>(i)].calculated = s.ymin / 10;
    st.map = make_plot_mapping(s.xmin, s.xmax, s.ymin, s.ymax);

    observed_markers(run, st);
    for (int i = 1; i <= run.snd.n; ++i)
        if (run.snd.m[static_cast<std::size_t>(i)].masked) toggle_mask_mark(run, st.map, i);
    draw_guide(run.guide, st.map);
    if (run.data_source == source_sounding) initial_model(s, run.model);
    draw_staircase(run.model, st.map, st.edits.held);
    if (const std::array<std::string, 2> note = shift_note(run.snd); !note[0].empty())
        show_note(st, note[0], note[1]);
    else if (run.data_source == source_report)
        show_note(st, "", solve_note);  // the report's model, its curve not yet computed

    const screen_layout& l = st.layout;
    cells_at(l.depth_row, l.label_column, "DEPTH:");
    cells_at(l.resi_row, l.label_column, "RESI.:");
    set_xor(1);
    st.texts.depth = st.texts.resi = initial_readout;
    cells_at(l.depth_row, l.value_column, st.texts.depth);
    cells_at(l.resi_row, l.value_column, st.texts.resi);
    set_xor(0);
    show_layer_count(st, run.model.nl);
}

namespace {

float calculated_x(const run_store& run, const loop_state& st, const measurement& m)
{
    return plot_x(st.map, plotting_distance(run.set.array_type, m));
}

}  // namespace

void solve(run_store& run, loop_state& st)
{
    sounding& snd = run.snd;
    const array_kind type = run.set.array_type;
    for (int i = 1; i <= snd.n; ++i)
        st.curve.previous[static_cast<std::size_t>(i)] = snd.m[static_cast<std::size_t>(i)].calculated;
    reuse_flags reused{};
    solve_pass(make_forward_model(run.model), type, snd, reused);
    set_xor(1);
    for (int i = 1; i <= snd.n; ++i) {
        // The markers of the previous curve are removed with the reuse rule
        // they were drawn by; none are on the screen when the curve was
        // cleared (or before the first SOLVE).
        const std::size_t at = static_cast<std::size_t>(i);
        const measurement& m = snd.m[at];
        const float xc = calculated_x(run, st, m);
        if (!reused[at]) calculated_marker(xc, m.calculated, st.map);
        if (st.curve.shown && !st.curve.reused[at]) calculated_marker(xc, st.curve.previous[at], st.map);
    }
    set_xor(0);
    st.curve.shown = true;
    st.curve.reused = reused;
    if (st.texts.note[1] == solve_note) show_note(st, "", "");

    rms_misfit(snd, run.set.rms_method, st.curve.rms);

    const screen_layout& l = st.layout;
    cells_at(l.rms_row, l.rms_label_column, "RMS(%):");
    set_xor(1);
    if (!st.texts.rms.empty()) cells_at(l.rms_row, l.rms_value_column, st.texts.rms);
    st.texts.rms = fortran_f(st.curve.rms, 6, 2);
    cells_at(l.rms_row, l.rms_value_column, st.texts.rms);
    set_xor(0);
}

std::array<std::string, 2> shift_note(const sounding& snd)
{
    std::vector<std::pair<float, float>> segments;  // MN/2 and factor
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[static_cast<std::size_t>(i)];
        if (m.shift > 0) segments.emplace_back(m.inner, m.shift);
    }
    if (segments.empty()) return {"", ""};
    // Sorting puts equal pairs side by side, which std::unique needs. Readings with (3, 0.85), (1,
    // 1.62) and (1, 1.62) become "1:1.62 3:0.85". One MN/2 with two different factors gives two
    // items.
    std::sort(segments.begin(), segments.end());
    segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
    std::string row;
    for (const auto& [mn2, factor] : segments) {
        const std::string item = note_number(mn2) + ":" + note_number(factor);
        // The sum counts the separating blank. After the 13 characters of "1:1.62 3:0.85", the
        // item "10:1.23" would make 21, over 19, so the row ends as "1:1.62 3:0.85>". A full row
        // loses its last character to make room for the ">".
        if (row.size() + (row.empty() ? 0 : 1) + item.size() > note_width) {
            row.resize(std::min(row.size(), note_width - 1));
            row += ">";
            break;
        }
        row += (row.empty() ? "" : " ") + item;
    }
    return {"SHIFTED MN/2:F", row};
}

int nearest_reading(const run_store& run, const plot_mapping& map, float px, float py)
{
    int nearest = 0;
    float best = 0;
    for (int i = 1; i <= run.snd.n; ++i) {
        const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
        if (!marker_drawn(run.set, m)) continue;
        const float dx = plot_x(map, m.spacing) - px, dy = plot_y(map, m.observed) - py;
        const float d2 = dx * dx + dy * dy;
        if (nearest == 0 || d2 < best) {
            nearest = i;
            best = d2;
        }
    }
    return nearest;
}

void toggle_mask_mark(const run_store& run, const plot_mapping& map, int i)
{
    const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
    if (!marker_drawn(run.set, m)) return;
    const float x = plot_x(map, m.spacing), y = plot_y(map, m.observed);
    set_xor(1);
    set_line_width(2);
    marker_outline(m, x, y);
    set_line_width(1);
    // The square around the marker, whose middle is 1 below the point.
    move_to(x - 7, y - 8);
    line_by(14, 0);
    line_by(0, 14);
    line_by(-14, 0);
    line_by(0, -14);
    set_xor(0);
}

void show_note(loop_state& st, const std::string& first, const std::string& second)
{
    const screen_layout& l = st.layout;
    set_xor(1);
    replace_cells(l.note_row, l.note_column, st.texts.note[0], first);
    replace_cells(l.note_row + 1, l.note_column, st.texts.note[1], second);
    set_xor(0);
}

namespace {

void notice_cells(const screen_layout& l, const std::vector<std::string>& lines)
{
    set_xor(1);
    for (std::size_t i = 0; i < lines.size(); ++i)
        cells_at(l.notice_row + static_cast<int>(i), l.notice_column, lines[i]);
    set_xor(0);
}

}  // namespace

void show_notice(loop_state& st, const std::vector<std::string>& lines)
{
    hide_notice(st);
    notice_cells(st.layout, lines);
    st.texts.notice = lines;
}

void hide_notice(loop_state& st)
{
    notice_cells(st.layout, st.texts.notice);
    st.texts.notice.clear();
}

void clear_curve(run_store& run, loop_state& st)
{
    if (!st.curve.shown) return;
    sounding& snd = run.snd;
    set_xor(1);
    for (int i = 1; i <= snd.n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        measurement& m = snd.m[at];
        if (!st.curve.reused[at]) calculated_marker(calculated_x(run, st, m), m.calculated, st.map);
        m.calculated = run.set.ymin / 10;
    }
    set_xor(0);
    st.curve.shown = false;
    clear_rms(st);
}

void clear_rms(loop_state& st)
{
    if (st.texts.rms.empty()) return;
    set_xor(1);
    cells_at(st.layout.rms_row, st.layout.rms_value_column, st.texts.rms);
    set_xor(0);
    st.texts.rms.clear();
}

void show_layer_count(loop_state& st, int nl)
{
    const screen_layout& l = st.layout;
    if (st.texts.layers.empty()) cells_at(l.layers_row, l.rms_label_column, "LAYERS:");
    set_xor(1);
    replace_cells(l.layers_row, l.rms_value_column, st.texts.layers, fortran_i(nl, 6));
    set_xor(0);
}

void update_readouts(loop_state& st)
{
    const screen_layout& l = st.layout;
    set_xor(1);
    replace_cells(l.depth_row, l.value_column, st.texts.depth, fortran_f(st.pointer.depth, 14, 4));
    replace_cells(l.resi_row, l.value_column, st.texts.resi,
                  fortran_f(st.pointer.resistivity, 14, 4));
    set_xor(0);
}
