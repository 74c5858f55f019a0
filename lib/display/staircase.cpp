// SPDX-License-Identifier: Apache-2.0
// Drawing and editing the layer-model staircase. An edit draws the whole
// staircase from the stored values (which removes it), stores the new value,
// and draws the whole staircase again. Redrawing only the part that moves
// would leave gaps and debris where two interfaces share a pixel column: the
// risers overlap there, and the whole drawing sets their common pixels once
// while partial drawings toggle them once per part.
#include "staircase.h"

#include <algorithm>
#include <cmath>

#include "kit.h"

namespace {

// The staircase runs from the left axis to the right one, its ends just
// inside their lines (2 pixels wide on either device), which exclusive-or
// would break.
constexpr float end_inset = 3;
float left_end() { return plot_left + end_inset; }
float right_end(const plot_mapping& m) { return plot_x(m, m.xmax) - end_inset; }

bool drawable(const layer_model& model) { return model.nl >= 1 && model.nl <= max_layers; }

// Where a step or a riser is drawn: at its place, but never on the axis
// lines around the plot or their ticks, where exclusive-or would take the axis away (a
// layer at the top of the resistivity range, an interface at a range end).
constexpr float axis_clearance = 4;  // past the axes' ticks, 3 long

float step_y(const plot_mapping& m, float r) {
    return std::clamp(plot_y(m, r), plot_bottom + axis_clearance, plot_top - axis_clearance);
}

float riser_x(const plot_mapping& m, float d) {
    return std::clamp(plot_x(m, d), plot_left + axis_clearance, plot_right - axis_clearance);
}

// The staircase as one polyline, every pixel of it set once.
void staircase_polyline(const layer_model& model, const plot_mapping& m) {
    const int nl = model.nl;
    const auto& d = model.d;
    const auto& r = model.r;
    move_to(left_end(), step_y(m, r[1]));
    for (int i = 1; i < nl; ++i) {
        line_to(riser_x(m, d[i]), step_y(m, r[i]));
        line_to(riser_x(m, d[i]), step_y(m, r[i + 1]));
    }
    line_to(right_end(m), step_y(m, r[nl]));
}

// An interface between two layers of (nearly) one resistivity has no riser
// to see: a short tick above and below the step shows where it is. The
// ticks keep clear of the step, whose pixels they must not toggle again.
void flat_interface_ticks(const layer_model& model, const plot_mapping& m) {
    for (int i = 1; i < model.nl; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const float y = step_y(m, model.r[at]);
        if (std::fabs(step_y(m, model.r[at + 1]) - y) >= 1)
            continue;
        const float x = riser_x(m, model.d[at]);
        for (float side : {-1.0f, 1.0f}) {
            if (y + side * 6 < plot_bottom + axis_clearance || y + side * 6 > plot_top - axis_clearance)
                continue;  // no tick across an axis
            move_to(x, y + side * 3);
            line_to(x, y + side * 6);
        }
    }
}

// The marks keep mark_gap world units from the part they mark, so that they
// never touch it.
constexpr float mark_gap = 3;

float step_left(const layer_model& model, const plot_mapping& m, int layer) {
    return layer == 1 ? left_end() : riser_x(m, model.d[static_cast<std::size_t>(layer - 1)]);
}

float step_right(const layer_model& model, const plot_mapping& m, int layer) {
    return layer == model.nl ? right_end(m) : riser_x(m, model.d[static_cast<std::size_t>(layer)]);
}

// The side of a step (+1 above, -1 below) or of a riser (+1 right, -1
// left) that looks to the plot's middle, where a mark stays inside the plot.
float side_to_middle_y(float y) { return y > 0.5f * (plot_bottom + plot_top) ? -1.0f : 1.0f; }
float side_to_middle_x(const plot_mapping& m, float x) {
    return x > 0.5f * (left_end() + right_end(m)) ? -1.0f : 1.0f;
}

// A held part: a bracket 10 wide and 5 deep that opens towards the part and
// holds it, under the middle of its step (over it near the bottom of the
// plot) or right of the middle of its riser (left of it near the right).
void resistivity_mark(const layer_model& model, const plot_mapping& m, int layer) {
    const float x = 0.5f * (step_left(model, m, layer) + step_right(model, m, layer));
    const float y = step_y(m, model.r[static_cast<std::size_t>(layer)]);
    const float side = y - mark_gap - 5 < plot_bottom + axis_clearance ? 1.0f : -1.0f;
    move_to(x - 5, y + side * mark_gap);
    line_to(x - 5, y + side * (mark_gap + 5));
    line_to(x + 5, y + side * (mark_gap + 5));
    line_to(x + 5, y + side * mark_gap);
}

void depth_mark(const layer_model& model, const plot_mapping& m, int interface) {
    const std::size_t i = static_cast<std::size_t>(interface);
    const float x = riser_x(m, model.d[i]);
    const float y = 0.5f * (step_y(m, model.r[i]) + step_y(m, model.r[i + 1]));
    const float side = x + mark_gap + 5 > right_end(m) - axis_clearance ? -1.0f : 1.0f;
    move_to(x + side * mark_gap, y - 5);
    line_to(x + side * (mark_gap + 5), y - 5);
    line_to(x + side * (mark_gap + 5), y + 5);
    line_to(x + side * mark_gap, y + 5);
}

// A part at a bound: an arrowhead pointing at the part (and so at the edge
// of the plot it is pushed against), its tip bound_gap from the part on the
// side of the plot's middle, a third of the way along the step or riser.
constexpr float bound_gap = 5;

void bound_resistivity_mark(const layer_model& model, const plot_mapping& m, int layer) {
    const float left = step_left(model, m, layer);
    const float x = left + (step_right(model, m, layer) - left) / 3;
    const float y = step_y(m, model.r[static_cast<std::size_t>(layer)]);
    const float side = side_to_middle_y(y);
    move_to(x - 5, y + side * (bound_gap + 5));
    line_to(x, y + side * bound_gap);
    line_to(x + 5, y + side * (bound_gap + 5));
}

void bound_depth_mark(const layer_model& model, const plot_mapping& m, int interface) {
    const std::size_t i = static_cast<std::size_t>(interface);
    const float x = riser_x(m, model.d[i]);
    const float y_above = step_y(m, model.r[i]), y_below = step_y(m, model.r[i + 1]);
    const float y = y_above + (y_below - y_above) / 3;
    const float side = side_to_middle_x(m, x);
    move_to(x + side * (bound_gap + 5), y - 5);
    line_to(x + side * bound_gap, y);
    line_to(x + side * (bound_gap + 5), y + 5);
}

void bound_marks(const layer_model& model, const plot_mapping& m, const held_marks& held) {
    for (int i = 1; i <= model.nl; ++i)
        if (held.bound_r[static_cast<std::size_t>(i)])
            bound_resistivity_mark(model, m, i);
    for (int k = 1; k < model.nl; ++k)
        if (held.bound_d[static_cast<std::size_t>(k)])
            bound_depth_mark(model, m, k);
}

// The staircase and the marks of the held parts, each a figure of its own.
void staircase_figure(const layer_model& model, const plot_mapping& m, const held_marks& held) {
    staircase_polyline(model, m);
    flat_interface_ticks(model, m);
    for (int i = 1; i <= model.nl; ++i)
        if (held.r[static_cast<std::size_t>(i)])
            resistivity_mark(model, m, i);
    for (int k = 1; k < model.nl; ++k)
        if (held.d[static_cast<std::size_t>(k)])
            depth_mark(model, m, k);
    bound_marks(model, m, held);
}

}  // namespace

void draw_staircase(const layer_model& model, const plot_mapping& m, const held_marks& held) {
    if (!drawable(model))
        return;
    set_xor(1);
    staircase_figure(model, m, held);
    set_xor(0);
}

// The pointer maps back to the stored value: the window presenter reports the
// centre of a framebuffer pixel, so the step or riser drawn from the stored
// value stands at the pointer.
void edit_layer_resistivity(int k, layer_model& model, const plot_mapping& m,
                            const pointer_state& p, const held_marks& held) {
    set_xor(1);
    const int nl = model.nl;
    if (nl >= 2 && nl <= max_layers && k >= 0 && k <= nl - 1) {
        staircase_figure(model, m, held);
        model.r[static_cast<std::size_t>(k + 1)] = p.resistivity;
        staircase_figure(model, m, held);
    }
    set_xor(0);
}

void edit_interface_depth(int k, layer_model& model, const plot_mapping& m,
                          const pointer_state& p, const held_marks& held) {
    set_xor(1);
    const int nl = model.nl;
    if (nl >= 2 && nl <= max_layers && k >= 0 && k <= nl - 2) {
        staircase_figure(model, m, held);
        model.d[static_cast<std::size_t>(k + 1)] = p.depth;
        staircase_figure(model, m, held);
    }
    set_xor(0);
}

void edit_to_model(layer_model& model, const layer_model& target, const plot_mapping& m,
                   const held_marks& held) {
    if (!drawable(model) || target.nl != model.nl)
        return;
    pointer_state p;
    for (int i = 1; i <= model.nl; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        if (model.r[at] == target.r[at])
            continue;
        p.resistivity = target.r[at];
        edit_layer_resistivity(i - 1, model, m, p, held);
    }
    for (int k = 1; k < model.nl; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        if (model.d[at] == target.d[at])
            continue;
        p.depth = target.d[at];
        edit_interface_depth(k - 1, model, m, p, held);
    }
}

void toggle_resistivity_mark(int k, const layer_model& model, const plot_mapping& m) {
    if (!drawable(model) || k < 0 || k > model.nl - 1)
        return;
    set_xor(1);
    resistivity_mark(model, m, k + 1);
    set_xor(0);
}

void toggle_depth_mark(int k, const layer_model& model, const plot_mapping& m) {
    if (!drawable(model) || k < 0 || k > model.nl - 2)
        return;
    set_xor(1);
    depth_mark(model, m, k + 1);
    set_xor(0);
}

void replace_staircase(layer_model& model, held_marks& held, const layer_model& target,
                       const held_marks& target_held, const plot_mapping& m) {
    set_xor(1);
    if (drawable(model))
        staircase_figure(model, m, held);
    model = target;
    held = target_held;
    if (drawable(model))
        staircase_figure(model, m, held);
    set_xor(0);
}

bool split_layer(int k, layer_model& model, held_marks& held, const plot_mapping& m, float depth) {
    const int nl = model.nl;
    if (!drawable(model) || nl >= max_layers || k < 0 || k > nl - 1)
        return false;
    const float top = k == 0 ? 0.0f : model.d[static_cast<std::size_t>(k)];
    const bool inside = depth > top && (k == nl - 1 || depth < model.d[static_cast<std::size_t>(k + 1)]);
    if (!inside || !std::isfinite(depth))
        return false;
    layer_model split = model;
    held_marks split_held = held;
    split.nl = nl + 1;
    const int layer = k + 1;  // the layer split; layer + 1 is its lower half
    for (int i = nl; i >= layer; --i) {
        split.r[static_cast<std::size_t>(i + 1)] = model.r[static_cast<std::size_t>(i)];
        split.m[static_cast<std::size_t>(i + 1)] = model.m[static_cast<std::size_t>(i)];  // both halves keep it
        split_held.r[static_cast<std::size_t>(i + 1)] = held.r[static_cast<std::size_t>(i)];
    }
    for (int j = nl - 1; j >= layer; --j) {
        split.d[static_cast<std::size_t>(j + 1)] = model.d[static_cast<std::size_t>(j)];
        split_held.d[static_cast<std::size_t>(j + 1)] = held.d[static_cast<std::size_t>(j)];
    }
    split.d[static_cast<std::size_t>(layer)] = depth;
    split_held.d[static_cast<std::size_t>(layer)] = false;
    replace_staircase(model, held, split, split_held, m);
    return true;
}

bool merge_interface(int k, layer_model& model, held_marks& held, const plot_mapping& m) {
    const int nl = model.nl;
    if (!drawable(model) || nl <= min_layers || k < 0 || k > nl - 2)
        return false;
    const int upper = k + 1, lower = k + 2;  // the layers beside interface k + 1
    const bool keep_lower =
        lower == nl || step_right(model, m, lower) - step_left(model, m, lower) >
                           step_right(model, m, upper) - step_left(model, m, upper);
    const int kept = keep_lower ? lower : upper;
    layer_model merged = model;
    held_marks merged_held = held;
    merged.nl = nl - 1;
    merged.r[static_cast<std::size_t>(upper)] = model.r[static_cast<std::size_t>(kept)];
    merged.m[static_cast<std::size_t>(upper)] = model.m[static_cast<std::size_t>(kept)];
    merged_held.r[static_cast<std::size_t>(upper)] = held.r[static_cast<std::size_t>(kept)];
    for (int i = lower; i < nl; ++i) {
        merged.r[static_cast<std::size_t>(i)] = model.r[static_cast<std::size_t>(i + 1)];
        merged.m[static_cast<std::size_t>(i)] = model.m[static_cast<std::size_t>(i + 1)];
        merged_held.r[static_cast<std::size_t>(i)] = held.r[static_cast<std::size_t>(i + 1)];
    }
    merged.r[static_cast<std::size_t>(nl)] = 0;
    merged.m[static_cast<std::size_t>(nl)] = 0;
    merged_held.r[static_cast<std::size_t>(nl)] = false;
    for (int j = upper; j < nl - 1; ++j) {
        merged.d[static_cast<std::size_t>(j)] = model.d[static_cast<std::size_t>(j + 1)];
        merged_held.d[static_cast<std::size_t>(j)] = held.d[static_cast<std::size_t>(j + 1)];
    }
    merged.d[static_cast<std::size_t>(nl - 1)] = 0;  // d[NL] of the merged model
    merged_held.d[static_cast<std::size_t>(nl - 1)] = false;
    replace_staircase(model, held, merged, merged_held, m);
    return true;
}

void set_bound_marks(const layer_model& model, const plot_mapping& m, held_marks& held,
                     const std::array<bool, max_layers + 1>& r,
                     const std::array<bool, max_layers + 1>& d) {
    if (!drawable(model))
        return;
    set_xor(1);
    bound_marks(model, m, held);
    held.bound_r = r;
    held.bound_d = d;
    bound_marks(model, m, held);
    set_xor(0);
}
