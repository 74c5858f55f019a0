// Drawing and editing the layer-model staircase. An edit draws the whole
// staircase from the stored values (which removes it), stores the new value,
// and draws the whole staircase again. Redrawing only the part that moves
// would leave gaps and debris where two interfaces share a pixel column: the
// risers overlap there, and the whole drawing sets their common pixels once
// while partial drawings toggle them once per part.
#include "staircase.h"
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

// The staircase and the marks of the held parts, each a figure of its own.
void staircase_figure(const layer_model& model, const plot_mapping& m, const held_marks& held) {
    staircase_polyline(model, m);
    for (int i = 1; i <= model.nl; ++i)
        if (held.r[static_cast<std::size_t>(i)])
            resistivity_mark(model, m, i);
    for (int k = 1; k < model.nl; ++k)
        if (held.d[static_cast<std::size_t>(k)])
            depth_mark(model, m, k);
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
