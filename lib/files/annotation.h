// SPDX-License-Identifier: Apache-2.0
// The annotation of a measurement in the sounding data file and the report:
// after the numbers of the measurement, on its last line, two blanks, "!"
// and blank-separated words: "err=0.052" (the relative error as a fraction,
// in the shortest form that reads back), "masked" and "shifted=1.62" (the
// factor a fit of segments multiplied the observed value by, so the value
// on the row is the shifted one). The free-format reads
// of the measurement skip it, so older readers read the numbers as before; a
// measurement without error and not masked has none, so its row is as it
// always was. Words that are not known are passed over.
//
// A reading with an induced polarisation carries its apparent chargeability
// "ma=12.3", its standard deviation "ma_err=0.4" (when known) and, for a unit
// other than mV/V, "ma_unit=ms" or "ma_unit=%". In the report a layer row of a
// model with chargeabilities carries "m=45.2" (and "m_unit=" likewise).
#pragma once

#include <string>
#include <string_view>

#include "types.h"

// "  ! err=0.052 masked", "  ! masked", ... or "" when there is nothing to say.
std::string measurement_annotation(const measurement& m);

// Takes the error, the mask and the shift from the annotation of line, the
// last line of a measurement: the words after the first "!". A line without
// "!" leaves m as it is. Returns a message for a word "err=" whose value is
// not a number from 0 to 1 or a word "shifted=" whose value is not a positive
// number, "" otherwise (the value then stays as it was).
std::string read_annotation(std::string_view line, measurement& m);

// Why reading i of s has another chargeability unit than an earlier reading
// with a chargeability ("" when it has none or the same).
std::string chargeability_unit_problem(const sounding& s, int i);

// "  ! m=45.2" (and " m_unit=%") for layer i of a model with
// chargeabilities, "" otherwise.
std::string layer_annotation(const layer_model& model, int i);

// Takes the chargeability of layer i from the annotation of its row (line):
// a word "m=" sets model.m[i] and model.has_m, "m_unit=" model.m_unit.
// Returns a message for a value that is not a number from 0 to the unit's
// full scale or a unit not known, "" otherwise.
std::string read_layer_annotation(std::string_view line, int i, layer_model& model);
