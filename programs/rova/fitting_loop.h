// SPDX-License-Identifier: Apache-2.0
// The interactive fitting loop: the operator reads
// depth and resistivity under the pointer, reshapes the layer model with the
// two buttons, asks for the model's curve and its misfit with SOLVE and ends
// with QUIT. Beside the buttons, keys: F refines the model with the fit
// engine, H and D hold or free the resistivity or depth under the pointer
// for it, M masks the reading nearest the pointer (or uses it again), S
// splits the layer under the pointer at its depth, J merges the interface
// nearest to it away, U undoes the last change of the model and names it.
// After any change of the model (or of the readings in use) the curve and
// the RMS of the model before are taken off the screen and the note asks
// for SOLVE: what is shown is always the drawn model's. Everything the operator
// changes later is drawn in exclusive-or mode and removed by drawing it again.
#pragma once

#include <ostream>

#include "fitting_screen.h"
#include "run_store.h"

enum class loop_end {
    quit,   // QUIT chosen; the display is closed
    closed  // the window was closed or the program was asked to stop
};

// One pass of the loop: one locator reading and what it asks for. Returns
// true while the loop goes on; false at QUIT or close, with *end set.
bool fitting_pass(run_store& run, loop_state& st, loop_end& end);

// Runs passes until QUIT or a close; the display is closed afterwards.
// When earlier sessions left recovery files (st.recovery.earlier), the
// window shows their notice until a key or a button acknowledges it.
// After each pass the recovery file is kept up to date (recovery_keep, its
// messages on err). Once the loop has ended, the stop signals are held
// (hold_stop_signals) for the save of the report.
loop_end run_fitting_loop(run_store& run, loop_state& st, std::ostream& err);
