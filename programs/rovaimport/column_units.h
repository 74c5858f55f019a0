// SPDX-License-Identifier: Apache-2.0
// The unit written after a column name in brackets or parentheses, such as
// "V (mV)" or "AB/2 [ft]": what it multiplies a value by to give the unit
// the suite works in (V, A, ohm, m, ohm-m).
#pragma once

#include <string>
#include <string_view>

#include "column_names.h"

struct column_unit {
    std::string written;  // as the header has it, "" when there is none
    double factor = 1;    // to V, A, ohm, m or ohm-m
};

// The unit at the end of name, "" when there is none ("V (mV)" -> "mV").
std::string unit_of_name(std::string_view name);

// Reads unit for a column of role r. "" when it can be used, else a message:
// a unit not known (with the list of known ones), or one that does not fit
// what the column holds ("AB/2 (mV)").
std::string read_column_unit(std::string_view unit, column_role r, column_unit& out);

// "V", "A", "ohm", "m", "ohm-m": the unit the suite works in for role r, ""
// for a role without one.
std::string working_unit(column_role r);
