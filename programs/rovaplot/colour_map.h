// SPDX-License-Identifier: Apache-2.0
// The colour map of the section and the pseudo-section: perceptually
// uniform (equal steps of the value look like equal steps of colour) and
// readable in grey and by most colour-blind readers, from dark violet
// through blue and green to yellow.
#pragma once

struct map_colour {
    double r, g, b;  // 0..1
};

// The colour of t in 0..1 (clamped), interpolated in a table of 17 entries.
map_colour colour_at(double t);

// The colour of a signed value t in -1..1 (clamped) on a diverging map:
// blue below 0, white at 0, red above, equally dark at equal distances.
map_colour diverging_at(double t);
