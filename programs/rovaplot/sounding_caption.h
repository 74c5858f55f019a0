// SPDX-License-Identifier: Apache-2.0
// Where a sounding is from, as its data file says: the title before the
// count on line 2 and the note lines 3 to 5 (lines 6 and 7 usually head
// the columns and are left out).
#pragma once

#include <string>

#include "figure_data.h"

// Throws file_error naming the file for a file that cannot be read, that is
// not a sounding data file (its tag) or that ends before line 2.
sounding_caption read_sounding_caption(const std::string& name);
