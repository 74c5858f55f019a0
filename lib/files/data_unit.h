// SPDX-License-Identifier: Apache-2.0
// The unit of the values of a sounding data file, recorded on its first line
// after the tag's row of asterisks: two blanks, "!" and the word "unit=ohm"
// (resistances) or "unit=ohm-m" (apparent resistivities). The readers take
// only the tag from that line, so a file that carries the word reads as
// before; a file without it says nothing of its unit. The fitting programs
// compare it with the form file's input type, so that a form made for
// resistances never turns apparent resistivities into something else.
#pragma once

#include <string>

// "  ! unit=ohm" for input type 1, "  ! unit=ohm-m" for 2.
std::string unit_annotation(int input_type);

// The input type that line, the first line of a sounding data file, records
// (1 or 2), 0 when it records none. Throws file_error naming the file and
// line 1 for a word "unit=" with another unit.
int recorded_input_type(const std::string& file, const std::string& line);

// The same from the file called name: 0 also for a report or a file that
// does not carry the sounding data file's tag (the readers judge those).
int recorded_input_type_of_file(const std::string& name);

// "resistances in ohm" or "apparent resistivities in ohm-m".
std::string input_type_words(int input_type);

// "" when the data file data, whose values are in the unit of input type
// recorded (0: not said), can be read with the form file form's input type
// form_type; else the refusal naming both files and both units, ending with
// fix, what the user can do ("answer 2 to ... or give --input-type ohm-m").
std::string unit_contradiction(const std::string& data, int recorded, const std::string& form,
                               int form_type, const std::string& fix);

// The fix for a program that takes --input-type: the form's answer to
// change, or the option.
std::string input_type_fix(int recorded);

// Reads the value of --input-type: "ohm" or "1" is 1, "ohm-m" or "2" is 2;
// 0 for anything else.
int parse_input_type(const std::string& text);
