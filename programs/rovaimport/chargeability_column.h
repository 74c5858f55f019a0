// SPDX-License-Identifier: Apache-2.0
// The chargeability columns of an imported table: a header such as "M (mV/V)",
// "Ma", "IP [ms]", "chargeability" or "PFE (%)" (repeats "IP1", "IP2", ...),
// its unit from the header or --ip-unit, and the value of a reading made of
// repeats: their mean with the standard deviation of the mean as its error,
// in the unit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "types.h"

// The unit of a chargeability written as mV/V, ms or % (any case, blanks
// ignored); false for another text.
bool parse_ip_unit(std::string_view text, ip_unit& out);

// Whether header names a chargeability column: "Ma", "IP", "chargeability",
// "PFE" (with a number after it for a repeat), with a chargeability unit or
// none, or "M" (or "M1", ...) with a chargeability unit, which tells it from
// the electrode M and from a reading M1. unit_given says whether the header
// names a unit, unit is it; a "PFE" without a unit is in %.
bool chargeability_header(std::string_view header, ip_unit& unit, bool& unit_given);

// The unit of the chargeability columns: the header's (all must agree), else
// --ip-unit's (asked, when given), else mV/V (% for PFE). "" or why not: two
// headers of different units, or a header that contradicts --ip-unit.
std::string chargeability_unit(const std::vector<ip_unit>& header_units, const std::vector<bool>& given,
                               bool asked_given, ip_unit asked, ip_unit& out);

// The reading's chargeability of repeats: their mean, and the standard
// deviation of the mean (0 for one value).
void combine_chargeabilities(const std::vector<float>& values, float& value, float& error);
