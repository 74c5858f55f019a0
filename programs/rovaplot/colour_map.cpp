// SPDX-License-Identifier: Apache-2.0
#include "colour_map.h"

#include <algorithm>
#include <cmath>

namespace {

// The map at t = 0, 1/16, ..., 1.
constexpr map_colour table[17] = {
    {0.267004, 0.004874, 0.329415}, {0.281412, 0.080927, 0.402178},
    {0.282623, 0.140926, 0.457517}, {0.270595, 0.214069, 0.507052},
    {0.253935, 0.265254, 0.529983}, {0.230341, 0.318626, 0.545695},
    {0.206756, 0.371758, 0.553117}, {0.185556, 0.418570, 0.556753},
    {0.163625, 0.471133, 0.558148}, {0.144759, 0.519093, 0.556572},
    {0.127568, 0.566949, 0.550556}, {0.120638, 0.625828, 0.533488},
    {0.166383, 0.690856, 0.496502}, {0.288921, 0.758394, 0.428426},
    {0.440137, 0.811138, 0.340967}, {0.636902, 0.856542, 0.216620},
    {0.993248, 0.906157, 0.143936},
};

}  // namespace

map_colour colour_at(double t)
{
    // A NaN fails the comparison, so the negated test catches it before the cast to int below,
    // which is undefined for NaN.
    if (!(t > 0)) t = 0;  // NaN too
    t = std::min(t, 1.0) * 16;
    // At t = 1 the scaled value is 16; holding i at 15 keeps table[i + 1] inside the table, and f
    // = 1 then gives exactly the last entry.
    const int i = std::min(15, static_cast<int>(t));
    const double f = t - i;
    const map_colour& a = table[i];
    const map_colour& b = table[i + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

map_colour diverging_at(double t)
{
    // Only NaN differs from itself; it becomes white here, since clamp would pass it through.
    if (!(t == t)) t = 0;
    t = std::clamp(t, -1.0, 1.0);
    const map_colour white{0.97, 0.97, 0.97};
    const map_colour end = t < 0 ? map_colour{0.23, 0.30, 0.75} : map_colour{0.71, 0.02, 0.15};
    // The sign has already picked the end colour: t = -0.5 gives f = 0.5 and a red of 0.97 - 0.74
    // * 0.5 = 0.60.
    const double f = std::fabs(t);
    return {white.r + (end.r - white.r) * f, white.g + (end.g - white.g) * f,
            white.b + (end.b - white.b) * f};
}
