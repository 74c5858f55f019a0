// SPDX-License-Identifier: Apache-2.0
#include "fitting_loop.h"

#include <unistd.h>

#include <cmath>

#include "fit_key.h"
#include "fortran_write.h"
#include "kit.h"
#include "misfit.h"
#include "run_signals.h"

namespace {

void take_pointer(loop_state& st, float px, float py)
{
    st.pointer.px = px;
    st.pointer.py = py;
    st.pointer.depth = depth_at(st.map, px);
    st.pointer.resistivity = resistivity_at(st.map, py);
}

// The search of a left-button rest: layer k + 1 (k from 0 to NL - 1) holds
// the depth D: xmin <= D < d[1] for the first, d[k] <= D < d[k+1] inside,
// d[NL-1] <= D < xmax for the last.
bool layer_holds(const run_store& run, int k, float D)
{
    const auto& d = run.model.d;
    const int nl = run.model.nl;
    if (k == 0) return run.set.xmin <= D && D < d[1];
    if (k == nl - 1) return d[static_cast<std::size_t>(nl - 1)] <= D && D < run.set.xmax;
    return d[static_cast<std::size_t>(k)] <= D && D < d[static_cast<std::size_t>(k + 1)];
}

// The search of a right-button rest: interface k + 1 (k from 0 to NL - 2) is
// the nearest to D on the log scale; the catchment areas meet at the
// geometric means of neighbouring depths. The one interface of a two-layer
// model moves to any depth of the plot.
bool interface_catches(const run_store& run, int k, float D)
{
    const int nl = run.model.nl;
    auto mean = [&](int i) {
        const auto& d = run.model.d;
        return std::sqrt(d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(i + 1)]);
    };
    // A model of two layers has one interface: it catches the whole range.
    if (nl == 2) return k == 0 && D >= run.set.xmin && D < run.set.xmax;
    if (k == 0) return D >= run.set.xmin && D < mean(1);
    if (k == nl - 2) return mean(nl - 2) <= D && D < run.set.xmax;
    return mean(k) <= D && D < mean(k + 1);
}

// The layer that holds the pointer depth gets the pointer resistivity. Each
// test reads the model as the edits before it left it.
void resistivity_edit(run_store& run, loop_state& st)
{
    hide_crosshair();
    for (int k = 0; k <= run.model.nl - 1; ++k)
        if (layer_holds(run, k, st.pointer.depth))
            edit_layer_resistivity(k, run.model, st.map, st.pointer, st.edits.held);
}

// The interface nearest to the pointer depth on the log scale moves there.
void depth_edit(run_store& run, loop_state& st)
{
    hide_crosshair();
    for (int k = 0; k <= run.model.nl - 2; ++k)
        if (interface_catches(run, k, st.pointer.depth))
            edit_interface_depth(k, run.model, st.map, st.pointer, st.edits.held);
}

// H: the resistivity that a left-button rest here would edit is held or freed.
void hold_resistivity(run_store& run, loop_state& st)
{
    for (int k = 0; k <= run.model.nl - 1; ++k)
        if (layer_holds(run, k, st.pointer.depth)) {
            bool& held = st.edits.held.r[static_cast<std::size_t>(k + 1)];
            held = !held;
            toggle_resistivity_mark(k, run.model, st.map);
        }
}

// D: the depth that a right-button rest here would move is held or freed.
void hold_depth(run_store& run, loop_state& st)
{
    for (int k = 0; k <= run.model.nl - 2; ++k)
        if (interface_catches(run, k, st.pointer.depth)) {
            bool& held = st.edits.held.d[static_cast<std::size_t>(k + 1)];
            held = !held;
            toggle_depth_mark(k, run.model, st.map);
        }
}

// M: the reading nearest the pointer masked, or in use again. The last
// reading in use stays in use: a misfit needs one.
void mask_reading(run_store& run, loop_state& st, float px, float py)
{
    const int i = nearest_reading(run, st.map, px, py);
    if (i == 0) return;
    measurement& m = run.snd.m[static_cast<std::size_t>(i)];
    if (!m.masked && used_readings(run.snd) == 1) {
        show_note(st, "ONE READING MUST", "STAY IN USE");
        return;
    }
    hide_crosshair();
    m.masked = !m.masked;
    toggle_mask_mark(run, st.map, i);
    clear_rms(st);
    show_note(st, "READING" + fortran_i(i, 4) + (m.masked ? " MASKED" : " IN USE"), solve_note);
}

// What a change made by the buttons did: the first resistivity or depth
// that differs.
std::string edit_name(const layer_model& before, const layer_model& after)
{
    for (int i = 1; i <= after.nl; ++i)
        if (before.r[static_cast<std::size_t>(i)] != after.r[static_cast<std::size_t>(i)])
            return "RESI. " + std::to_string(i);
    for (int k = 1; k < after.nl; ++k)
        if (before.d[static_cast<std::size_t>(k)] != after.d[static_cast<std::size_t>(k)])
            return "DEPTH " + std::to_string(k);
    return "EDIT";
}

// S: the layer that a left-button rest here would edit split at the depth.
void split_key(run_store& run, loop_state& st)
{
    if (run.model.nl >= max_layers) {
        show_note(st, "AT MOST 10 LAYERS", "");
        return;
    }
    model_change before{run.model, st.edits.held, ""};
    for (int k = 0; k <= run.model.nl - 1; ++k)
        if (layer_holds(run, k, st.pointer.depth)) {
            hide_crosshair();
            if (!split_layer(k, run.model, st.edits.held, st.map, st.pointer.depth)) return;
            before.what = "SPLIT OF " + std::to_string(k + 1);
            st.edits.history.push_back(before);
            clear_curve(run, st);
            show_note(st, "LAYER" + fortran_i(k + 1, 3) + " SPLIT", solve_note);
            return;
        }
}

// J: the interface that a right-button rest here would move merged away.
void join_key(run_store& run, loop_state& st)
{
    if (run.model.nl <= min_layers) {
        show_note(st, "AT LEAST 2 LAYERS", "");
        return;
    }
    model_change before{run.model, st.edits.held, ""};
    for (int k = 0; k <= run.model.nl - 2; ++k)
        if (interface_catches(run, k, st.pointer.depth)) {
            hide_crosshair();
            if (!merge_interface(k, run.model, st.edits.held, st.map)) return;
            before.what = "JOIN OF " + std::to_string(k + 1);
            st.edits.history.push_back(before);
            clear_curve(run, st);
            show_note(st, "INTERFACE" + fortran_i(k + 1, 2) + " MERGED", solve_note);
            return;
        }
}

// U: the model before the last change, redrawn through the edits; a change
// of the number of layers is undone with the holds it had.
void undo(run_store& run, loop_state& st)
{
    if (st.edits.history.empty()) {
        show_note(st, "NOTHING TO UNDO", "");
        return;
    }
    hide_crosshair();
    const model_change& back = st.edits.history.back();
    if (back.model.nl == run.model.nl) {
        edit_to_model(run.model, back.model, st.map, st.edits.held);
        // The chargeabilities go back with the model (F fits them too).
        run.model.has_m = back.model.has_m;
        run.model.m_unit = back.model.m_unit;
        run.model.m = back.model.m;
    } else
        replace_staircase(run.model, st.edits.held, back.model, back.held, st.map);
    const std::string what = back.what;
    st.edits.history.pop_back();
    clear_curve(run, st);
    show_note(st, "UNDID " + what, solve_note);
}

// While the notice is on the screen, a key or a button acknowledges it and
// does nothing else; the buttons then act again once released.
bool notice_waits(loop_state& st, int code)
{
    const bool buttons = (code & (button_left | button_right)) != 0;
    if (!st.texts.notice.empty()) {
        if (read_key() != 0 || buttons) {
            hide_notice(st);
            st.texts.notice_buttons = buttons;
        }
        return true;
    }
    if (st.texts.notice_buttons && !buttons) st.texts.notice_buttons = false;
    return st.texts.notice_buttons;
}

// The marks of the parts at a bound belong to the fitted model: any other
// change of the model takes them away.
void clear_bound_marks(const run_store& run, loop_state& st)
{
    if (st.edits.held.bound_r == held_marks{}.bound_r && st.edits.held.bound_d == held_marks{}.bound_d) return;
    set_bound_marks(run.model, st.map, st.edits.held, {}, {});
}

// The buttons: a left-button rest on the plot edits a resistivity, a
// right-button rest a depth; the left button on SOLVE solves.
void button_action(run_store& run, loop_state& st, float px, float py, int code)
{
    if (code == button_left && px < 500) {
        take_pointer(st, px, py);
        resistivity_edit(run, st);
    }
    if (code == button_right && px < 500) {
        take_pointer(st, px, py);
        depth_edit(run, st);
    }
    if (px > 550 && px < 635 && py > 150 && py < 180 && code == button_left) solve(run, st);
}

// The right button on QUIT.
bool quit_chosen(float px, float py, int code)
{
    return px > 550 && px < 630 && py > 5 && py < 35 && code == button_right;
}

// Every change of the model can be undone: the model before it is kept.
// The curve of the model before is taken off the screen until SOLVE.
// True when the model changed.
bool keep_edit(run_store& run, loop_state& st, const layer_model& before, const held_marks& held_before)
{
    if (same_model(before, run.model)) return false;
    st.edits.history.push_back({before, held_before, edit_name(before, run.model)});
    clear_bound_marks(run, st);
    clear_curve(run, st);
    return true;
}

// The keys, one a pass. H and D search as the buttons' edits do. False
// when the window was closed or the program asked to stop during a fit.
bool key_action(run_store& run, loop_state& st, float px, float py, bool edited)
{
    const int key = read_key();
    // A key takes the note away, but for its request for SOLVE, which stays
    // until SOLVE.
    if (key != 0 || edited)
        show_note(st, "", edited || st.texts.note[1] == solve_note ? solve_note : "");
    const bool on_plot = px < 500;
    const bool searches = key == 'H' || key == 'D' || key == 'S' || key == 'J';
    if (on_plot && searches) take_pointer(st, px, py);
    const layer_model before_key = run.model;
    if (key == 'F') {
        drop_keys('F');  // presses waiting before the fit begins ask for this one fit
        const layer_model drawn = run.model;
        if (!fit_key(run, st)) return false;
        if (!same_model(drawn, run.model)) st.edits.history.push_back({drawn, st.edits.held, "FIT"});
    }
    if (key == 'H' && on_plot) hold_resistivity(run, st);
    if (key == 'D' && on_plot) hold_depth(run, st);
    if (key == 'M' && on_plot && py < 345) mask_reading(run, st, px, py);
    if (key == 'S' && on_plot) split_key(run, st);
    if (key == 'J' && on_plot) join_key(run, st);
    if (key == 'U') undo(run, st);
    if (key != 'F' && !same_model(before_key, run.model)) clear_bound_marks(run, st);
    return true;
}

}  // namespace

bool fitting_pass(run_store& run, loop_state& st, loop_end& end)
{
    float px = 0, py = 0;
    int code = 0;
    if (!read_locator(px, py, code)) {
        end = loop_end::closed;
        return false;
    }
    show_crosshair(px, py);
    // The readouts follow the pointer even while a notice waits.
    if (px < 500 && py < 345) {
        take_pointer(st, px, py);
        update_readouts(st);
    }
    if (notice_waits(st, code)) return true;
    const layer_model before = run.model;
    const held_marks held_before = st.edits.held;
    button_action(run, st, px, py, code);
    if (quit_chosen(px, py, code)) {
        hold_stop_signals();  // before the display's own handlers are taken back
        end_graphics();
        end = loop_end::quit;
        return false;
    }
    const bool edited = keep_edit(run, st, before, held_before);
    if (!key_action(run, st, px, py, edited)) {
        end = loop_end::closed;
        return false;
    }
    if (st.texts.layers != fortran_i(run.model.nl, 6)) show_layer_count(st, run.model.nl);
    return true;
}

loop_end run_fitting_loop(run_store& run, loop_state& st, std::ostream& err)
{
    loop_end end = loop_end::quit;
    st.messages = &err;
    recovery_start(run, st.recovery, getpid());
    if (!st.recovery.earlier.empty())
        show_notice(st, recovery_notice(run, st.recovery.earlier,
                                        static_cast<std::size_t>(st.layout.notice_width)));
    while (fitting_pass(run, st, end)) recovery_keep(run, st.recovery, err);
    if (end == loop_end::closed) {
        hold_stop_signals();
        end_graphics();
    }
    return end;
}
