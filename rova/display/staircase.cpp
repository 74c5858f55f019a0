// Drawing and editing the layer-model staircase. An edit draws the part that
// moves from the stored values (which removes it), stores the new value, and
// draws the part again at the pointer.
#include "staircase.h"
#include "kit.h"

#include <array>
#include <initializer_list>

namespace {

void polyline(std::initializer_list<std::array<float, 2>> points) {
    const std::array<float, 2>* p = points.begin();
    move_to((*p)[0], (*p)[1]);
    for (++p; p != points.end(); ++p)
        line_to((*p)[0], (*p)[1]);
}

float right_end(const plot_mapping& m) { return plot_x(m, m.xmax); }

}  // namespace

// Absolute points at every corner, the same ones the edits compute, so that
// an edit removes exactly the pixels drawn here.
void draw_staircase(const layer_model& model, const plot_mapping& m) {
    const int nl = model.nl;
    if (nl < 1 || nl > max_layers)
        return;
    set_xor(1);
    const auto& d = model.d;
    const auto& r = model.r;
    move_to(plot_left, plot_y(m, r[1]));
    for (int i = 1; i < nl; ++i) {
        line_to(plot_x(m, d[i]), plot_y(m, r[i]));
        line_to(plot_x(m, d[i]), plot_y(m, r[i + 1]));
    }
    line_to(right_end(m), plot_y(m, r[nl]));
    set_xor(0);
}

void edit_layer_resistivity(int k, layer_model& model, const plot_mapping& m,
                            const pointer_state& p) {
    set_xor(1);
    const int nl = model.nl;
    auto& d = model.d;
    auto& r = model.r;
    const float x0 = plot_left, xr = right_end(m), py = p.py;
    if (nl < 2 || nl > max_layers || k < 0 || k > nl - 1) {
        // nothing to edit
    } else if (k == 0) {
        const float x1 = plot_x(m, d[1]);
        polyline({{x0, plot_y(m, r[1])}, {x1, plot_y(m, r[1])}, {x1, plot_y(m, r[2])}});
        r[1] = p.resistivity;
        polyline({{x0, py}, {x1, py}, {x1, plot_y(m, r[2])}});
    } else if (k <= nl - 2) {
        const float xa = plot_x(m, d[k]), xb = plot_x(m, d[k + 1]);
        const float above = plot_y(m, r[k]), below = plot_y(m, r[k + 2]);
        polyline({{xa, above}, {xa, plot_y(m, r[k + 1])}, {xb, plot_y(m, r[k + 1])}, {xb, below}});
        r[k + 1] = p.resistivity;
        polyline({{xa, above}, {xa, py}, {xb, py}, {xb, below}});
    } else {
        const float xa = plot_x(m, d[nl - 1]), above = plot_y(m, r[nl - 1]);
        polyline({{xa, above}, {xa, plot_y(m, r[nl])}, {xr, plot_y(m, r[nl])}});
        r[nl] = p.resistivity;
        polyline({{xa, above}, {xa, py}, {xr, py}});
    }
    set_xor(0);
}

void edit_interface_depth(int k, layer_model& model, const plot_mapping& m,
                          const pointer_state& p) {
    set_xor(1);
    const int nl = model.nl;
    auto& d = model.d;
    auto& r = model.r;
    if (nl >= 2 && nl <= max_layers && k >= 0 && k <= nl - 2) {
        const int j = k + 1;  // the interface that moves
        const float a = j == 1 ? plot_left : plot_x(m, d[j - 1]);
        const float b = plot_x(m, d[j]);
        const float c = j == nl - 1 ? right_end(m) : plot_x(m, d[j + 1]);
        const float ya = plot_y(m, r[j]), yb = plot_y(m, r[j + 1]);
        polyline({{a, ya}, {b, ya}, {b, yb}, {c, yb}});
        d[j] = p.depth;
        polyline({{a, ya}, {p.px, ya}, {p.px, yb}, {c, yb}});
    }
    set_xor(0);
}
