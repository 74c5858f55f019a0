// SPDX-License-Identifier: Apache-2.0
#include "file_tags.h"

#include "fixed_field.h"

// Cuts the tag out by column, so whatever stands before column 7 or after column 14 plays no part
// in the comparison.
std::string tag_of(const std::string& line) { return field_columns(line, 7, 14); }

bool has_tag(const std::string& line, const char* tag) { return tag_of(line) == tag; }
