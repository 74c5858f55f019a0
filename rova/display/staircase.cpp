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

}  // namespace

void draw_staircase(const layer_model& model, const plot_mapping& m) {
    if (!drawable(model))
        return;
    set_xor(1);
    staircase_polyline(model, m);
    set_xor(0);
}

// The pointer maps back to the stored value: the window presenter reports the
// centre of a framebuffer pixel, so the step or riser drawn from the stored
// value stands at the pointer.
void edit_layer_resistivity(int k, layer_model& model, const plot_mapping& m,
                            const pointer_state& p) {
    set_xor(1);
    const int nl = model.nl;
    if (nl >= 2 && nl <= max_layers && k >= 0 && k <= nl - 1) {
        staircase_polyline(model, m);
        model.r[static_cast<std::size_t>(k + 1)] = p.resistivity;
        staircase_polyline(model, m);
    }
    set_xor(0);
}

void edit_interface_depth(int k, layer_model& model, const plot_mapping& m,
                          const pointer_state& p) {
    set_xor(1);
    const int nl = model.nl;
    if (nl >= 2 && nl <= max_layers && k >= 0 && k <= nl - 2) {
        staircase_polyline(model, m);
        model.d[static_cast<std::size_t>(k + 1)] = p.depth;
        staircase_polyline(model, m);
    }
    set_xor(0);
}
