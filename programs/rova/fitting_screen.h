// SPDX-License-Identifier: Apache-2.0
// The fitting screen: its layout on each adapter, the state the loop keeps
// from pass to pass, the screen's drawing, the readouts, SOLVE and the note
// beside the plot. The loop (fitting_loop.h) and the F key (fit_key.h) both
// draw on it; neither needs the other for that.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "initial_model.h"  // initial_model, drawn for a sounding data file
#include "plot_frame.h"
#include "recovery.h"
#include "run_store.h"
#include "staircase.h"
#include "types.h"

// Where the texts and buttons of the fitting screen stand on one adapter.
struct screen_layout {
    int credits_column;
    int depth_row, resi_row, label_column, value_column;
    int rms_row, rms_label_column, rms_value_column;
    float quit_width, quit_text_x, quit_text_y, quit_text_height;
    float solve_width, solve_text_x, solve_text_y, solve_text_height;
    int marker_colour;  // fill colour of the observed markers
    int shifted_colour;  // fill colour of the markers of shifted readings (diamonds)
    int note_row, note_column;  // the fit's note, two rows between SOLVE and the RMS
    int notice_row, notice_column, notice_width;  // a notice over the top of the plot
    int layers_row;  // "LAYERS:" and the model's number of layers, under the RMS readout
};
// The layout of monitor selection 1 (Hercules) or 2 (VGA).
const screen_layout& layout_for_monitor(int monitor);

// A model the loop went through, with the holds it had: U goes back to it.
// what names the change made from it, for U's note ("RESI. 2", "SPLIT OF 3").
struct model_change {
    layer_model model;
    held_marks held;
    std::string what;
};

// The second row of the note while the model on the screen has no curve and
// no RMS of its own.
inline const char* const solve_note = "SOLVE FOR THE RMS";

// The texts in the character cells of the screen, each kept as it is drawn:
// drawing it again by exclusive-or takes it away.
struct screen_texts {
    std::string depth, resi;              // the readout values
    std::string rms;                      // the RMS value, empty before SOLVE
    std::string layers;                   // the number of layers
    std::array<std::string, 2> note;      // the two rows of the note beside the plot
    std::vector<std::string> notice;      // the rows of the notice over the plot, until acknowledged
    bool notice_buttons = false;          // the buttons that acknowledged it are still down
};

// The calculated curve on the screen, from the last SOLVE.
struct shown_curve {
    std::array<float, max_measurements + 1> previous{};  // calculated values of the SOLVE before
    float rms = 0;
    // Whether the calculated markers on the screen (those of the readings not
    // taking over their predecessor's value, reused) are the curve of the
    // model drawn; false before SOLVE and after any change of the model.
    bool shown = false;
    std::array<bool, max_measurements + 1> reused{};
};

// What the operator's changes of the model keep: the holds for a fit and
// the models U goes back to.
struct model_edits {
    held_marks held;                    // the parts a fit holds, marked on the staircase
    std::vector<model_change> history;  // the model before each change, oldest first
};

// What the loop keeps from pass to pass besides the run's stores.
struct loop_state {
    screen_layout layout{};            // where the texts and buttons stand
    plot_mapping map;                  // the plot's world mapping
    pointer_state pointer;             // the last pointer position on the plot
    screen_texts texts;
    shown_curve curve;
    model_edits edits;
    recovery_state recovery;           // the recovery file kept during the loop
    std::ostream* messages = nullptr;  // where a refused fit says why (none: not said)
};

// The screen up to the buttons: world window, frame, axes and their numbers,
// the credits panel, QUIT and SOLVE. False when an axis error box ended the
// display.
bool build_screen(const run_store& run, loop_state& st);

// The rest of the screen, after an earlier report has been read: the
// calculated values set to ymin / 10, the plot mapping, the observed
// markers (a reading a fit of segments shifted as a diamond, the others as
// boxes), the initial model (for a sounding data file), the staircase, the
// readouts and, when readings are shifted, the note of their factors.
void finish_screen(run_store& run, loop_state& st);

// The note of the shifted segments: "SHIFTED MN/2 XF:" and each segment's
// MN/2 and factor ("1X1.62 3X0.85"), ascending MN/2, cut with ">" at
// note_width; two empty rows when no reading is shifted.
std::array<std::string, 2> shift_note(const sounding& snd);

// The calculated markers and the RMS value of the last SOLVE taken off the
// screen (the "RMS(%):" label stays) and the calculated values set back to
// ymin / 10, as before the first SOLVE: they belong to a model that is no
// longer drawn. Nothing happens when no curve is shown.
void clear_curve(run_store& run, loop_state& st);

// The RMS value alone taken off the screen: the readings in use changed,
// the curve of the model did not.
void clear_rms(loop_state& st);

// The layer count beside the readouts replaced by nl's ("LAYERS:" and the
// count, under the RMS readout).
void show_layer_count(loop_state& st, int nl);

// The depth and resistivity readouts replaced by those of st.pointer.
void update_readouts(loop_state& st);

// The SOLVE of the loop: the model's curve with the reuse rule, the markers
// of the previous curve replaced, the misfit and its readout; a note asking
// for SOLVE is taken away.
void solve(run_store& run, loop_state& st);

// A notice of several rows over the top of the plot, at most notice_width
// characters each, drawn by exclusive-or (it replaces the one shown), and
// its removal, which leaves the screen as it was.
void show_notice(loop_state& st, const std::vector<std::string>& lines);
void hide_notice(loop_state& st);

// The reading whose observed marker (one of those drawn, inside both ranges)
// is the nearest to the world point (px, py); 0 when none is drawn.
int nearest_reading(const run_store& run, const plot_mapping& map, float px, float py);

// The mark of a masked reading, drawn by exclusive-or over its observed
// marker: the marker's outline drawn again, which takes it away but for its
// fill, and a square around it. Drawn again, it is removed.
void toggle_mask_mark(const run_store& run, const plot_mapping& map, int i);

// The note rows replaced by exclusive-or ("" leaves a row empty).
void show_note(loop_state& st, const std::string& first, const std::string& second);
