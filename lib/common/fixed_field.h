// SPDX-License-Identifier: Apache-2.0
// Fixed fields: a range of columns of one line, columns counted from 1.
// Columns beyond the end of a shorter line read as blanks.
#pragma once

#include <string>

#include "text_lines.h"

// The text of columns first..last, padded with blanks.
std::string field_columns(const std::string& line, int first, int last);

// A right-justified decimal integer; a field of blanks reads as 0. Anything
// else throws "<file>, line <n>: column(s) ... should hold an integer, found ...".
int int_field(const text_line& line, int first, int last);

// A decimal number anywhere in the columns; without a decimal point its last
// `decimals` digits are decimals (1000 in a field with 8 decimals reads
// 0.00001). A field of blanks reads as 0. Anything else throws.
float real_field(const text_line& line, int first, int last, int decimals);
