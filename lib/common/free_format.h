// SPDX-License-Identifier: Apache-2.0
// Free-format reads: numbers separated by blanks or commas. Each read starts
// at the beginning of a new line, goes on over as many lines as it needs and
// skips whatever is left on its last line. A read of nothing skips one line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text_lines.h"

// Reads `count` numbers. `what` names the item for messages, e.g.
// "measurement 24 of 25": "data.crd ended at line 31 while reading
// measurement 24 of 25", or "data.crd, line 12: expected a number for
// measurement 3 of 25, found "1.0x"".
std::vector<float> read_free(text_file& f, int count, const std::string& what);

// The items of one line of free-format text, split at blanks, tabs and commas.
std::vector<std::string_view> free_items(std::string_view text);
