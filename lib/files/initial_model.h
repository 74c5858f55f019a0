// SPDX-License-Identifier: Apache-2.0
// The initial layer model of a sounding data file, the start of every
// interpretation that does not continue from an earlier report.
#pragma once

#include "types.h"

// Resistivities rising to nine tenths of the resistivity range in log scale,
// interfaces dividing the distance range into NL equal parts in log scale:
// c = 10/NL, er = 0.09 c, ed = 0.1 c; r[i] = (ymax/ymin)^(i er) ymin for
// i = 1..NL and d[i] = (xmax/xmin)^(i ed) xmin for i = 1..NL-1, in single
// precision. NL is set.nlayer.
void initial_model(const settings& set, layer_model& model);
