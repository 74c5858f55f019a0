// SPDX-License-Identifier: Apache-2.0
// The cells of the suite's tab-separated tables (the profile table, the
// smooth section table): numbers written with seven significant digits and
// a decimal point whatever the locale, a row cut at its tabs with the blanks
// around each cell trimmed, and a cell read back as a number.
#pragma once

#include <string>
#include <vector>

#include "text_lines.h"

// v with seven significant digits in the classic locale ("121.069", "1e+06").
std::string tab_table_number(double v);

// The cells of line, cut at every tab, each without blanks around it.
std::vector<std::string> tab_table_cells(const std::string& line);

// text read as a finite number; throws file_error naming the file and line
// ("expected a number as the WHAT, found ...") otherwise.
double tab_table_read_number(const text_line& line, const std::string& text, const char* what);
