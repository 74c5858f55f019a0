// SPDX-License-Identifier: Apache-2.0
// The guide of the fitting window: a smooth model (rovafit --smooth-table)
// drawn once as a dotted staircase on the resistivity axes, under the layer
// model, to shape the layers along. It is no part of the model: edits, SOLVE
// and the report do not see it.
#pragma once

#include <string>
#include <vector>

#include "plot_frame.h"
#include "smooth_table.h"

// Takes "--guide FILE" or "--guide=FILE" out of args (up to a "--"), the file
// into guide; "" or why the option cannot be read.
std::string take_guide_option(std::vector<std::string>& args, std::string& guide);

// The colour of the guide's dots: the device's highest on Hercules, light
// red on VGA.
int guide_colour();

// The smooth model as dots every guide_step world units along its
// staircase, within the plot (x 50 to 496, y 20 to 340), in guide_colour();
// the drawing colour is left as it was.
constexpr float guide_step = 4.0f;
void draw_guide(const smooth_table& t, const plot_mapping& map);
