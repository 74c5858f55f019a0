// SPDX-License-Identifier: Apache-2.0
// RMS misfit, in percent, between observed and calculated apparent
// resistivities. Nothing is checked here: the sounding reader refuses empty
// soundings and observed values that are not positive.
#pragma once

#include "types.h"

// observed[1..n] and calculated[1..n] are 1-based, like the sounding's m[1..n]
// (element 0 is not read). Method 1 (log scale): e = log10(calculated/observed);
// method 2 (linear): e = (observed - calculated)/observed; rms becomes
// sqrt(sum of e^2 / n) * 100, the sum taken in order in single precision. For
// any other method rms is left as it was.
// Precondition: n >= 1; observed > 0, and for method 1 calculated > 0.
void rms_misfit(const float* observed, const float* calculated, int n, int method, float& rms);

// The same over a sounding's own values: observed = s.m[i].observed,
// calculated = s.m[i].calculated, over the readings in use (masked ones are
// left out; n is the number used). With no reading in use rms is left as it
// was.
void rms_misfit(const sounding& s, int method, float& rms);

