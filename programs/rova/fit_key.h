// SPDX-License-Identifier: Apache-2.0
// The F key of the fitting loop: the model on the screen refined by the fit
// engine from several starts (the operator's model among them, the best
// kept), within the plot ranges, the held parts held, the masked readings
// left out. The parts the fit leaves at a bound are marked on the staircase
// (held_marks::bound_r, bound_d) until the model changes again. The fit runs on a thread of its own while the
// window keeps answering; a note beside the plot says that it is fitting and,
// after a second, shows the iteration and the RMS. The fitted model is then
// drawn through the edits of the buttons and a SOLVE follows.
#pragma once

#include "fit_parameters.h"
#include "fitting_screen.h"

// The parameters a fit holds, from the marks of the screen.
held_parameters held_of(const held_marks& marks);

// Refines the model. A model the engine cannot fit is left as it is, with a
// note on the screen and the reason on st.messages. False when the window was
// closed (or a stop signal arrived) during the fit: the fit is cancelled and
// the model on the screen stays as it was drawn.
bool fit_key(run_store& run, loop_state& st);
