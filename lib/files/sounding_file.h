// SPDX-License-Identifier: Apache-2.0
// The sounding data file: tag line, the count in columns 41-43 of line 2,
// five free lines, then one free-format read per measurement from line 8 on.
// Resistances (input type 1) become apparent resistivities here, so that
// everything after the reader works in ohm-m.
#pragma once

#include <string>

#include "text_lines.h"
#include "types.h"

// Reads the sounding from f, whose first line (the tag) has been read.
// Returns false, having read lines 2-7 and no measurement, when the input
// type is not 1 or 2 or the array type not 1 to 4. Throws file_error, naming
// the file and line, for a file that ends early, a field that is not a number,
// a count outside 1..250, and a measurement that no formula can use.
bool sounding_read(text_file& f, int input_type, array_kind array_type, sounding& out);

// Builds measurement number `number` of array type 1..4 from the numbers of
// its read (Ohm-m values are taken as they are when input_type is 2): the
// conversion of a resistance, the plotting distance of type 2 and the centre
// and spacing of type 4, in single precision in the order of the formulas.
measurement sounding_measurement(int input_type, array_kind array_type, const float* values);

// How many numbers one measurement of an array type holds in a sounding data
// file (2, 3, 3, 5).
int sounding_numbers(array_kind array_type);

// Why measurement m cannot be used by the formulas of its array type, or ""
// when it can: the geometry (type 1 x > 0; type 2 s > 0, t > 0, s != t;
// type 3 s > t > 0; type 4 no current pole on a potential pole and a
// geometric factor that is not 0), an observed value that is positive, and
// values that single precision can compute with (outside_range; an MN/2 that
// does not vanish beside its AB/2).
std::string measurement_problem(array_kind array_type, const measurement& m);

// "" when |v| lies from smallest_computable to largest_computable (for a
// position, any v from -largest_computable to largest_computable); otherwise
// "<name> <v><after_value> is outside ..., the range single precision can
// compute with". after_value follows the number (a unit, say).
std::string outside_range(const std::string& name, float v, const std::string& after_value,
                          bool position);

// The count check of a sounding or report: "" when 1 <= n <= 250.
std::string count_problem(int n);
