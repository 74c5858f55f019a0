// SPDX-License-Identifier: Apache-2.0
// The form file: the settings of a run as a framed panel of 19 lines of 70
// columns. The writer appends each item as soon as the configurator has it,
// so the file grows with the dialogue; the reader takes only fixed columns of
// fixed lines.
#pragma once

#include <ostream>
#include <string>

#include "text_lines.h"
#include "types.h"

// Writing, in this order:
//   form_write_start              lines 1-3 and the label of line 4
//   form_write_digit              input type, then "        *"
//   form_write_next_label(5)      line end, label of line 5; digit: array type
//   form_write_next_label(6)      ...; digit: monitor selection (may be left out)
//   form_write_next_label(7)      ...; digit: RMS method
//   form_write_next_label(13)     line end, lines 8-12, label of line 13
//   form_write_range_min/max      distance range
//   form_write_next_label(14)     line end, label of line 14
//   form_write_range_min/max      resistivity range
//   form_write_next_label(18)     line end, lines 15-17, label of line 18
//   form_write_layers             number of layers, then "       *"
//   form_write_end                line end and line 19 (which has no line end)
// Each call flushes, so what has been settled is on disk.
void form_write_start(std::ostream& out);
void form_write_digit(std::ostream& out, int digit);
void form_write_next_label(std::ostream& out, int line);
// A range value widened to double and written F18.8, then one blank (min) or
// "*" (max). False, and nothing written, when it does not fit 18 columns.
bool form_write_range_min(std::ostream& out, float v);
bool form_write_range_max(std::ostream& out, float v);
bool form_range_fits(float v);
void form_write_layers(std::ostream& out, int nlayer);
void form_write_end(std::ostream& out);

// The whole file for a set of settings, written by the steps above.
std::string form_text(const settings& s);

// Why a distance or resistivity range cannot be used by the log-log plot
// mapping, or "": the range needs 0 < min < max, both ends from
// smallest_computable to largest_computable (the ratio of any two values
// then stays finite) and a maximum at least min_range_ratio times the
// minimum (a narrower range maps a value a few decades away so far off the
// plot that its position overflows). name is "distance" or "resistivity".
inline constexpr float min_range_ratio = 1.1f;
std::string form_range_problem(const char* name, float lo, float hi);

// Reads the nine reads of the form file. False when the tag of line 1 is not
// "ROVAFORM" (nothing else is read then). A file that ends early or a field
// that is not a number throws file_error naming the file and line.
bool form_read(text_file& f, settings& out);

// Settings a form file can hold but no run can use: a number of layers
// outside 2..10 and a distance or resistivity range that form_range_problem
// refuses. Throws file_error naming the form file form_name and the line of
// the setting.
void form_check_usable(const std::string& form_name, const settings& s);
