// SPDX-License-Identifier: Apache-2.0
// The model's apparent-resistivity curve, sampled densely between the
// readings with the array geometry of the sounding, for drawing.
#pragma once

#include <functional>
#include <vector>

#include "resistivity_transform.h"
#include "types.h"

struct curve_point_xy {
    double x, rho;  // spacing (m), apparent resistivity (ohm-m)
    // Where the point is drawn: the spacing, for dipole-dipole the plotting
    // distance of its geometry, (outer + inner distance) / 2.
    double plot_x = x;
};

// Pieces of the curve, each a line of its own. Each sample takes the
// geometry of the nearest reading (on the log scale): pole-pole the spacing
// itself; dipole-dipole the reading's dipole length (outer minus inner
// distance); Wenner (every reading with MN/2 = AB/2 / 3) the Wenner
// geometry; Schlumberger and other general readings the reading's MN/2;
// four-pole the reading's layout scaled about its centre. Where the nearest
// reading's geometry changes (a new MN/2, an overlap of two segments at one
// AB/2) a new piece begins, as segments are drawn in the field. Every
// reading's own spacing is a sample, so the curve passes through its
// calculated value.
std::vector<std::vector<curve_point_xy>> model_curve(const forward_model& fm, array_kind array_type,
                                                     const sounding& s);

// The same for any model: value gives its apparent resistivity for a
// reading's geometry.
using curve_value_fn = std::function<double(const measurement&)>;
std::vector<std::vector<curve_point_xy>> model_curve(const curve_value_fn& value, array_kind array_type,
                                                     const sounding& s);

// Whether every reading of a general-array sounding is a Wenner layout.
bool is_wenner(const sounding& s);
