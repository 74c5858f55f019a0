// SPDX-License-Identifier: Apache-2.0
// The layer model as a staircase on the plot: a horizontal step per layer at
// its resistivity, from its top to its bottom depth, and a vertical riser at
// each interface. Everything is drawn in exclusive-or mode with the pen in
// force, so drawing a part again removes it.
#pragma once

#include <array>

#include "plot_frame.h"
#include "types.h"

// The parts of the model held (for a fit), each marked on the staircase: a
// held resistivity by a bracket that opens towards the middle of its step
// (under it, over it near the bottom of the plot), a held depth by one right
// of the middle of its riser (left of it near the right edge).
// r[1..NL], d[1..NL-1].
struct held_marks {
    std::array<bool, max_layers + 1> r{};
    std::array<bool, max_layers + 1> d{};
    // The parts that a fit left at a bound of its box, each marked by an
    // arrowhead pointing at its step or riser a third of the way along it,
    // from the side of the plot's middle: a shape of its own, told from the
    // held bracket at a glance.
    std::array<bool, max_layers + 1> bound_r{};
    std::array<bool, max_layers + 1> bound_d{};
};

// Steps and risers are drawn at their places but at least 4 world units
// inside the axis lines (past their ticks), so that a layer at a range end never takes the
// axis away; an interface between two layers of one resistivity shows a
// short tick above and below the step.

// Where the pointer is and what it reads: world position (px, py) and the
// depth and resistivity under it (depth_at(px), resistivity_at(py)).
struct pointer_state {
    float px = 0, py = 0;
    float depth = 0, resistivity = 0;
};

// The whole staircase of the model, once, from the left axis to the right one,
// with the marks of the held parts.
void draw_staircase(const layer_model& model, const plot_mapping& m,
                    const held_marks& held = held_marks{});

// Layer k + 1 (k from 0 to NL - 1) takes the pointer resistivity; its step
// moves to the pointer height py and the risers at its ends follow. Both
// edits redraw the whole staircase and the marks of the held parts, so the
// screen always equals a fresh drawing of the stored model.
void edit_layer_resistivity(int k, layer_model& model, const plot_mapping& m,
                            const pointer_state& p, const held_marks& held = held_marks{});

// Interface k + 1 (k from 0 to NL - 2) takes the pointer depth; its riser moves
// to the pointer position px and the steps beside it follow. The new depth is
// not checked against its neighbours.
void edit_interface_depth(int k, layer_model& model, const plot_mapping& m,
                          const pointer_state& p, const held_marks& held = held_marks{});

// The model on the screen becomes target (of the same number of layers):
// each resistivity and each depth that differs is set by the edit above, in
// the order r[1..NL], then d[1..NL-1].
void edit_to_model(layer_model& model, const layer_model& target, const plot_mapping& m,
                   const held_marks& held = held_marks{});

// Draws the mark of the held resistivity of layer k + 1, or of the held depth
// of interface k + 1, by exclusive-or: drawn again, it is removed. The caller
// flips the part in its held_marks along with it.
void toggle_resistivity_mark(int k, const layer_model& model, const plot_mapping& m);
void toggle_depth_mark(int k, const layer_model& model, const plot_mapping& m);

// Layer k + 1 (k from 0 to NL - 1) becomes two layers of its resistivity,
// the new interface k + 1 at depth, the layers and interfaces below it
// numbered on; a held resistivity is held in both halves, the new depth is
// free. Refused (false, nothing changed or drawn) when the model has
// max_layers layers or depth is not strictly inside the layer. The whole
// staircase is redrawn as the edits redraw it.
bool split_layer(int k, layer_model& model, held_marks& held, const plot_mapping& m, float depth);

// Interface k + 1 (k from 0 to NL - 2) taken away: the two layers beside it
// become one, with the resistivity (and the hold) of the half-space when it
// is one of them, else of the one whose step is the longer on the plot (the
// upper one at a tie); the deeper ones are numbered up. Refused (false,
// nothing changed or drawn) when the model has min_layers layers.
bool merge_interface(int k, layer_model& model, held_marks& held, const plot_mapping& m);

// The staircase of model and its marks removed and that of target drawn;
// model and held become target and target_held. For a change of the number
// of layers, which the edits above cannot make.
void replace_staircase(layer_model& model, held_marks& held, const layer_model& target,
                       const held_marks& target_held, const plot_mapping& m);

// The marks of the parts at a bound replaced by those of r[1..NL] and
// d[1..NL-1], by exclusive-or: the old ones are removed, the new drawn.
void set_bound_marks(const layer_model& model, const plot_mapping& m, held_marks& held,
                     const std::array<bool, max_layers + 1>& r,
                     const std::array<bool, max_layers + 1>& d);
