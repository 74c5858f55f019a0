// SPDX-License-Identifier: Apache-2.0
// File tags: columns 7 to 14 of the first line of each file of the suite,
// compared as exactly 8 characters, case included.
#pragma once

#include <string>

inline constexpr const char* form_tag = "ROVAFORM";    // form file
inline constexpr const char* input_tag = "ROVAINPT";   // sounding data file
inline constexpr const char* report_tag = "ROVAOUTP";  // interpretation report

// Columns 7 to 14 of a line, blanks where the line is shorter.
std::string tag_of(const std::string& line);
bool has_tag(const std::string& line, const char* tag);
