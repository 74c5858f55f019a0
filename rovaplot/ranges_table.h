// The equivalence ranges of a layer model, as a tab-separated table: the
// header "parameter	value	low	high	held", then one row per resistivity
// (r1 .. rN) and per interface depth (d1 .. dN-1), held being yes or no.
#pragma once

#include <array>
#include <string>

#include "types.h"

struct parameter_range {
    float value = 0, low = 0, high = 0;
    bool held = false;
};

struct model_ranges {
    int nl = 0;
    std::array<parameter_range, max_layers + 1> r{};  // r[1..nl]
    std::array<parameter_range, max_layers> d{};      // d[1..nl-1]
};

// Reads the table from the file name; throws file_error naming the file and
// line for a file that cannot be read, a wrong header, rows out of order or
// missing, numbers that are not numbers, a value or a range that is not
// positive, a range whose low end is above its high end, and a table of
// another number of layers than nl, the report's.
model_ranges read_ranges_table(const std::string& name, int nl);
