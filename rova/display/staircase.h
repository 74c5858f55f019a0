// The layer model as a staircase on the plot: a horizontal step per layer at
// its resistivity, from its top to its bottom depth, and a vertical riser at
// each interface. Everything is drawn in exclusive-or mode with the pen in
// force, so drawing a part again removes it.
#pragma once

#include "plot_frame.h"
#include "types.h"

// Where the pointer is and what it reads: world position (px, py) and the
// depth and resistivity under it (depth_at(px), resistivity_at(py)).
struct pointer_state {
    float px = 0, py = 0;
    float depth = 0, resistivity = 0;
};

// The whole staircase of the model, once, from the left axis to the right one.
void draw_staircase(const layer_model& model, const plot_mapping& m);

// Layer k + 1 (k from 0 to NL - 1) takes the pointer resistivity; its step
// moves to the pointer height py and the risers at its ends follow. Both
// edits redraw the whole staircase, so the screen always equals a fresh
// drawing of the stored model.
void edit_layer_resistivity(int k, layer_model& model, const plot_mapping& m,
                            const pointer_state& p);

// Interface k + 1 (k from 0 to NL - 2) takes the pointer depth; its riser moves
// to the pointer position px and the steps beside it follow. The new depth is
// not checked against its neighbours.
void edit_interface_depth(int k, layer_model& model, const plot_mapping& m,
                          const pointer_state& p);
