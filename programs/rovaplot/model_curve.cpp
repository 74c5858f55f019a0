// SPDX-License-Identifier: Apache-2.0
#include "model_curve.h"

#include <algorithm>
#include <cmath>

#include "arrays.h"

namespace {

constexpr double samples_per_decade = 48;

const measurement& reading(const sounding& s, int i) { return s.m[static_cast<std::size_t>(i)]; }

// The geometry of reading `from` moved to the spacing x; false when the
// formulas of the array have no value there.
bool geometry_at(array_kind array_type, bool wenner, const measurement& from, float x, measurement& out)
{
    out = measurement{};
    out.spacing = x;
    switch (array_type) {
    case array_kind::pole_pole:
        return x > 0;
    case array_kind::dipole_dipole:
        out.inner = x - (from.spacing - from.inner);
        out.plot_distance = dipole_centre(out);
        return out.inner > 0 && out.inner != x;
    case array_kind::symmetric:
        out.inner = wenner ? x / 3.0f : from.inner;
        return x > out.inner && out.inner > 0;
    default: {
        // The layout scaled about its centre: every distance grows alike, so
        // no electrode meets another and the geometric factor stays nonzero.
        float c = (from.c_plus + from.c_minus + from.p_plus + from.p_minus) * 0.25f;
        float k = x / from.spacing;
        out.c_plus = c + (from.c_plus - c) * k;
        out.c_minus = c + (from.c_minus - c) * k;
        out.p_plus = c + (from.p_plus - c) * k;
        out.p_minus = c + (from.p_minus - c) * k;
        if (out.c_plus == out.p_plus || out.c_plus == out.p_minus || out.c_minus == out.p_plus ||
            out.c_minus == out.p_minus)
            return false;
        float g = 1.0f / std::fabs(out.c_plus - out.p_plus) - 1.0f / std::fabs(out.c_minus - out.p_plus) -
                  1.0f / std::fabs(out.c_plus - out.p_minus) + 1.0f / std::fabs(out.c_minus - out.p_minus);
        return g != 0.0f;
    }
    }
}

// Whether two readings give the curve the same geometry.
bool same_geometry(array_kind array_type, bool wenner, const measurement& a, const measurement& b)
{
    switch (array_type) {
    case array_kind::pole_pole:
        return true;
    case array_kind::dipole_dipole:
        return a.spacing - a.inner == b.spacing - b.inner;
    case array_kind::symmetric:
        return wenner || a.inner == b.inner;
    default: {
        float ca = (a.c_plus + a.c_minus + a.p_plus + a.p_minus) * 0.25f;
        float cb = (b.c_plus + b.c_minus + b.p_plus + b.p_minus) * 0.25f;
        auto near = [&](float pa, float pb) {
            return std::fabs((pa - ca) / a.spacing - (pb - cb) / b.spacing) <= 1e-5f;
        };
        return near(a.c_plus, b.c_plus) && near(a.c_minus, b.c_minus) &&
               near(a.p_plus, b.p_plus) && near(a.p_minus, b.p_minus);
    }
    }
}

}  // namespace

bool is_wenner(const sounding& s)
{
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = reading(s, i);
        if (std::fabs(m.inner * 3.0f - m.spacing) > 1e-4f * m.spacing) return false;
    }
    return s.n > 0;
}

std::vector<std::vector<curve_point_xy>> model_curve(const forward_model& fm, array_kind array_type,
                                                     const sounding& s)
{
    return model_curve([&](const measurement& g) { return calculated_rho(fm, array_type, g); },
                       array_type, s);
}

std::vector<std::vector<curve_point_xy>> model_curve(const curve_value_fn& value, array_kind array_type,
                                                     const sounding& s)
{
    bool wenner = array_type == array_kind::symmetric && is_wenner(s);
    std::vector<int> order;
    for (int i = 1; i <= s.n; ++i) order.push_back(i);
    // By spacing; at one spacing the smaller MN/2 first, as segments go.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const measurement &ma = reading(s, a), &mb = reading(s, b);
        return ma.spacing != mb.spacing ? ma.spacing < mb.spacing : ma.inner < mb.inner;
    });

    std::vector<std::vector<curve_point_xy>> pieces(1);
    auto add = [&](const measurement& from, double x) {
        measurement g;
        if (geometry_at(array_type, wenner, from, static_cast<float>(x), g)) {
            pieces.back().push_back({x, value(g), plotting_distance(array_type, g)});
        } else if (!pieces.back().empty()) {
            pieces.emplace_back();
        }
    };
    auto new_piece = [&] {
        if (!pieces.back().empty()) pieces.emplace_back();
    };

    for (std::size_t k = 0; k < order.size(); ++k) {
        const measurement& here = reading(s, order[k]);
        // The reading itself, with its own geometry.
        pieces.back().push_back({here.spacing, value(here), plotting_distance(array_type, here)});
        if (k + 1 == order.size()) break;
        const measurement& next = reading(s, order[k + 1]);
        bool same = same_geometry(array_type, wenner, here, next);
        if (next.spacing == here.spacing) {
            if (!same) new_piece();
            continue;
        }
        // Samples strictly between the two readings, evenly on the log scale;
        // each takes the geometry of the nearer reading.
        double a = std::log10(here.spacing), b = std::log10(next.spacing);
        double middle = 0.5 * (a + b);
        int steps = std::max(2, static_cast<int>(std::ceil((b - a) * samples_per_decade)));
        // Where the geometry changes the pieces meet at the middle.
        bool broken = same;
        auto break_at_middle = [&] {
            add(here, std::pow(10.0, middle));
            new_piece();
            add(next, std::pow(10.0, middle));
            broken = true;
        };
        for (int j = 1; j < steps; ++j) {
            double t = a + (b - a) * j / steps;
            if (!broken && t > middle) break_at_middle();
            add(t <= middle ? here : next, std::pow(10.0, t));
        }
        if (!broken) break_at_middle();
    }
    // Lines need two points.
    std::erase_if(pieces, [](const std::vector<curve_point_xy>& p) { return p.size() < 2; });
    return pieces;
}
