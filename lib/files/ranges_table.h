// SPDX-License-Identifier: Apache-2.0
// The equivalence ranges of a layer model, as a tab-separated table: the
// header "parameter	value	low	high	held	value at bound	low at bound
// high at bound", then one row per resistivity (r1 .. rN) and per interface
// depth (d1 .. dN-1), then the conductance (S1 .. SN-1) and transverse
// resistance (T1 .. TN-1) of each layer above the half-space; held is yes or
// no; value at bound says which bound of the fit's box the fitted value sits
// on (no, low or high); low at bound and high at bound (yes or no) whether
// that end of the range reaches the box's bound, the data not bounding it
// there (the end is then the bound itself). The reader also reads the older
// tables: five columns without S and T rows, and six with one column "at
// bound" (no, low, high, both or value), and ends at a line whose first
// field is "reading" (the per-reading block rovafit once wrote after the
// ranges).
#pragma once

#include <array>
#include <string>

#include "types.h"

struct table_range {
    float value = 0, low = 0, high = 0;
    bool held = false;
    // The "at bound" column: the range reaches the fit's low bound, its
    // high bound, or (value) the fitted value itself sits on a bound.
    bool low_at_bound = false, high_at_bound = false, value_at_bound = false;
    // Which bound the value sits on: -1 the low one, 1 the high one, 0 not
    // said (not at a bound, or a table of the older six columns).
    int value_side = 0;
};

struct model_ranges {
    int nl = 0;
    std::array<table_range, max_layers + 1> r{};  // r[1..nl]
    std::array<table_range, max_layers> d{};      // d[1..nl-1]
    // The conductance S = h/rho and transverse resistance T = h rho of each
    // layer above the half-space, when the table has them (derived).
    bool derived = false;
    std::array<table_range, max_layers> s{};      // s[1..nl-1]
    std::array<table_range, max_layers> t{};      // t[1..nl-1]
};

// Reads the table from the file name; throws file_error naming the file and
// line for a file that cannot be read, a wrong header, rows out of order or
// missing, numbers that are not numbers, a value or a range that is not
// positive, a range whose low end is above its high end, and a table of
// another number of layers than nl, the report's.
model_ranges read_ranges_table(const std::string& name, int nl);

// The text of the table of r.nl layers (with S and T rows when r.derived),
// a line end being "\n", each number in its shortest form that reads back
// as the same single-precision value.
std::string ranges_table_text(const model_ranges& r);

// Whether a table is of this model, the one of the report it was written
// with: "" when it is, else what tells it is not, for the first parameter
// that does (r1..rN, then d1..dN-1): a value other than the model's, such as
// "r2 is 72.8 in the table and 121.000 in the report", or a held parameter
// with a range or a bound mark. A value is the model's when it prints as the
// report prints the model (three decimals) or is within a part in 10^5 of
// it, so a table written with its report is always of its model. A table of
// another fit would draw ranges around values the model does not have.
std::string ranges_model_problem(const model_ranges& r, const layer_model& model);
