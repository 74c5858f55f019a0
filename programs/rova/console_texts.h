// SPDX-License-Identifier: Apache-2.0
// The fixed console texts of rova, each written as one line from column 1.
#pragma once

#include <ostream>

inline constexpr const char* text_form_error_1 = " It may be some error to set your FORMFILE ";
inline constexpr const char* text_form_error_2 = " You must check your Form parameter File   ";
inline constexpr const char* text_data_tag_error = "It may be in some errors in your Input Data File";
inline constexpr const char* text_type_error = "There is Error in Input Type or Array Type";
inline constexpr const char* text_monitor_error = " Check Your Monitor Selection";

// The nine lines of the usage box, 51 characters each.
void write_usage_box(std::ostream& out);

// The wait box written at QUIT before the report: WAIT! in large letters,
// four empty lines and the contact box, every non-empty line indented by 18
// blanks. The shades are the UTF-8 characters U+2592 and U+2593.
void write_wait_box(std::ostream& out);
