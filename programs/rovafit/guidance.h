// SPDX-License-Identifier: Apache-2.0
// The next step the fit suggests, one line per case, each starting with
// "guide: ": readings far off the curve (beyond 3 times the RMS) with the
// --mask that leaves them out; MN/2 segments that disagree where they
// overlap by more than the noise, with --segments shift; a layer count near
// a tie, naming both counts. Nothing when there is nothing to suggest.
#pragma once

#include <string>

#include "fit_table.h"

// What the lines are made of beside the summary: whether the segments were
// shifted already, and the layer counts when a range was fitted.
struct guidance_input {
    const fit_summary* summary = nullptr;
    bool shifted = false;
};

std::string guidance_lines(const guidance_input& g);

// The disagreement of the MN/2 segments of snd where they overlap (the same
// spacing read with two MN/2): the mean of the natural logs of the ratios of
// their observed values, the pair of the largest one in mn2_a and mn2_b and
// the number of overlapping spacings; 0 when no segments overlap.
struct segment_disagreement {
    double log_ratio = 0;
    float mn2_a = 0, mn2_b = 0;
    int overlaps = 0;
};
segment_disagreement segments_disagree(const sounding& snd);
