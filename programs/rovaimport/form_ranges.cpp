// SPDX-License-Identifier: Apache-2.0
#include "form_ranges.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "fortran_write.h"
#include "sounding_file.h"

namespace {

// The powers of ten a range field holds: 1e-8 (the smallest with a digit in
// 8 decimals) to 1e8 (the largest in 18 columns), as floats.
constexpr int lowest_decade = -8, highest_decade = 8;

float decade(int k) { return std::strtof(("1e" + std::to_string(k)).c_str(), nullptr); }

// The exponents of the whole decades below and above [lo, hi]; false when
// they are outside the fields' powers of ten.
bool enclosing_decades(float lo, float hi, int& below, int& above)
{
    below = highest_decade;
    while (below >= lowest_decade && decade(below) > lo) --below;
    above = lowest_decade;
    while (above <= highest_decade && decade(above) < hi) ++above;
    return below >= lowest_decade && above <= highest_decade;
}

}  // namespace

bool import_form_settings(const sounding_data& d, int nlayer, settings& out, std::string& problem)
{
    // The plotted distances and the apparent resistivities, as rova computes them.
    float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    bool first = true;
    for (const sounding_row& r : d.rows) {
        measurement m = sounding_measurement(d.input_type, d.array_type, r.data());
        float x2 = plotting_distance(d.array_type, m);
        float xmin = std::min(m.spacing, x2), xmax = std::max(m.spacing, x2);
        if (first || xmin < xlo) xlo = xmin;
        if (first || xmax > xhi) xhi = xmax;
        if (first || m.observed < ylo) ylo = m.observed;
        if (first || m.observed > yhi) yhi = m.observed;
        first = false;
    }
    int xb = 0, xa = 0, yb = 0, ya = 0;
    if (!enclosing_decades(xlo, xhi, xb, xa)) {
        problem = "the distances " + free_number(xlo) + " to " + free_number(xhi) +
                  " m do not fit the range of a form file (1e-8 to 1e8 m)";
        return false;
    }
    // Every reading at one power of ten: a decade beside it.
    if (xa == xb) {
        if (xa < highest_decade) ++xa;
        else --xb;
    }
    if (!enclosing_decades(ylo, yhi, yb, ya) || yb - 1 < lowest_decade || ya + 1 > highest_decade) {
        problem = "the apparent resistivities " + free_number(ylo) + " to " + free_number(yhi) +
                  " ohm-m do not fit the range of a form file (1e-7 to 1e7 ohm-m and a decade more on each side)";
        return false;
    }
    out = settings{};
    out.input_type = d.input_type;
    out.array_type = d.array_type;
    out.monitor = 2;
    out.rms_method = 1;
    out.xmin = decade(xb);
    out.xmax = decade(xa);
    out.ymin = decade(yb - 1);
    out.ymax = decade(ya + 1);
    out.nlayer = nlayer;
    return true;
}
