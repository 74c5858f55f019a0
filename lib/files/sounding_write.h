// SPDX-License-Identifier: Apache-2.0
// Writing a sounding data file that sounding_read takes back: the tag line
// (with the unit of the values, data_unit.h),
// the title with the count in columns 41-43, three free note lines, two
// heading lines naming the columns, then one reading a line, every number in
// the shortest text that reads back as the same float. DOS text: every line
// ends in CR LF.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "types.h"

// The numbers of one reading as the file holds them, in the file's order
// (sounding_numbers(array_type) of them): pole-pole spacing and value,
// dipole-dipole outer and inner distance and value, symmetric AB/2, MN/2 and
// value, four-pole C+, C-, P+, P- and value.
using sounding_row = std::array<float, 5>;

struct sounding_data {
    std::string title;               // line 2 before the count
    std::vector<std::string> notes;  // lines 3-5, at most three
    int input_type = 2;              // 1 resistances (ohm), 2 apparent resistivities
    array_kind array_type = array_kind::symmetric;
    std::vector<sounding_row> rows;  // 1 to 250 readings
    // The marks of each reading (annotation.h): the relative error and the
    // mask, row by row; either may be shorter than rows (no marks beyond).
    std::vector<float> errors;
    std::vector<bool> masked;
    // The apparent chargeability of each reading that has one (has_ma), its
    // error (0: none) and the sounding's unit; may be shorter than rows.
    std::vector<bool> has_ma;
    std::vector<float> ma, ma_errors;
    ip_unit ma_unit = ip_unit::mv_per_v;
};

// The file's text. Title and notes are cut to fit (the title to 39 columns,
// so that column 40 stays blank before the count, a note to 78), at a word
// with "..." after it, and control characters in them become blanks, so no
// text given can move a field.
std::string sounding_text(const sounding_data& d);

// What sounding_text cuts, one message each ("the title is longer than its
// 39 columns and is cut to \"...\""), for the writer's warnings.
std::vector<std::string> sounding_text_cuts(const sounding_data& d);
