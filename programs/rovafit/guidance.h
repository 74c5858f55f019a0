// SPDX-License-Identifier: Apache-2.0
// The next step the fit suggests, one line per case, each starting with
// "guide: ": readings far off the curve with the --mask that leaves them
// out; MN/2 segments that a fit with a factor per segment explains better
// than the noise would (its corrected Akaike criterion lower by more than
// a near tie), with --segments shift; a layer count near a tie, naming
// both counts. Nothing when there is nothing to suggest.
#pragma once

#include <string>
#include <vector>

#include "fit_table.h"

// What the lines are made of beside the summary: whether the segments were
// shifted already, and the layer counts when a range was fitted.
struct guidance_input {
    const fit_summary* summary = nullptr;
    bool shifted = false;
    const fit_request* request = nullptr;  // the fit's request (for the trial of segments)
};

std::string guidance_lines(const guidance_input& g);

