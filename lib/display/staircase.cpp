// SPDX-License-Identifier: Apache-2.0
// Drawing and editing the layer-model staircase. An edit draws the whole
// staircase from the stored values (which removes it), stores the new value,
// and draws the whole staircase again. Redrawing only the part that moves
// would leave gaps and debris where two interfaces share a pixel column: the
// risers overlap there, and the whole drawing sets their common pixels once
// while partial drawings toggle them once per part.
#include "staircase.h"

#include <cmath>

#include "kit.h"

namespace {

float right_end(const plot_mapping& m) { return plot_x(m, m.xmax); }

bool drawable(const layer_model& model) { return model.nl >= 1 && model.nl <= max_layers; }

// The staircase as one polyline, every pixel of it set once.
void staircase_polyline(const layer_model& model, const plot_mapping& m) {
    const int nl = model.nl;
    const auto& d = model.d;
    const auto& r = model.r;
    move_to(plot_left, plot_y(m, r[1]));
    for (int i = 1; i < nl; ++i) {
        line_to(plot_x(m, d[i]), plot_y(m, r[i]));
        line_to(plot_x(m, d[i]), plot_y(m, r[i + 1]));
    }
    line_to(right_end(m), plot_y(m, r[nl]));
}

// A mark is a bar of mark_length world units, mark_gap units beside the part
// it marks, so that it never touches it.
constexpr float mark_length = 10, mark_gap = 3;

float step_left(const layer_model& model, const plot_mapping& m, int layer) {
    return layer == 1 ? plot_left : plot_x(m, model.d[static_cast<std::size_t>(layer - 1)]);
}

float step_right(const layer_model& model, const plot_mapping& m, int layer) {
    return layer == model.nl ? right_end(m) : plot_x(m, model.d[static_cast<std::size_t>(layer)]);
}

void resistivity_mark(const layer_model& model, const plot_mapping& m, int layer) {
    const float x = 0.5f * (step_left(model, m, layer) + step_right(model, m, layer));
    const float y = plot_y(m, model.r[static_cast<std::size_t>(layer)]) - mark_gap;
    move_to(x - 0.5f * mark_length, y);
    line_to(x + 0.5f * mark_length, y);
}

void depth_mark(const layer_model& model, const plot_mapping& m, int interface) {
    const std::size_t i = static_cast<std::size_t>(interface);
    const float x = plot_x(m, model.d[i]) + mark_gap;
    const float y = 0.5f * (plot_y(m, model.r[i]) + plot_y(m, model.r[i + 1]));
    move_to(x, y - 0.5f * mark_length);
    line_to(x, y + 0.5f * mark_length);
}

// The mark of a part at a bound: two bars of mark_length, bound_gap and
// bound_gap + 3 units from the part, on the side of the plot's middle.
constexpr float bound_gap = 6;

void bound_resistivity_mark(const layer_model& model, const plot_mapping& m, int layer) {
    const float left = step_left(model, m, layer);
    const float x = left + (step_right(model, m, layer) - left) / 3;
    const float y = plot_y(m, model.r[static_cast<std::size_t>(layer)]);
    const float side = y > 0.5f * (plot_y(m, m.ymin) + plot_y(m, m.ymax)) ? -1.0f : 1.0f;
    for (float gap : {bound_gap, bound_gap + 3}) {
        move_to(x - 0.5f * mark_length, y + side * gap);
        line_to(x + 0.5f * mark_length, y + side * gap);
    }
}

void bound_depth_mark(const layer_model& model, const plot_mapping& m, int interface) {
    const std::size_t i = static_cast<std::size_t>(interface);
    const float x = plot_x(m, model.d[i]);
    const float y_above = plot_y(m, model.r[i]), y_below = plot_y(m, model.r[i + 1]);
    const float y = y_above + (y_below - y_above) / 3;
    const float side = x > 0.5f * (plot_left + right_end(m)) ? -1.0f : 1.0f;
    for (float gap : {bound_gap, bound_gap + 3}) {
        move_to(x + side * gap, y - 0.5f * mark_length);
        line_to(x + side * gap, y + 0.5f * mark_length);
    }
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
    merged_held.r[static_cast<std::size_t>(upper)] = held.r[static_cast<std::size_t>(kept)];
    for (int i = lower; i < nl; ++i) {
        merged.r[static_cast<std::size_t>(i)] = model.r[static_cast<std::size_t>(i + 1)];
        merged_held.r[static_cast<std::size_t>(i)] = held.r[static_cast<std::size_t>(i + 1)];
    }
    merged.r[static_cast<std::size_t>(nl)] = 0;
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
