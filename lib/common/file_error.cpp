// SPDX-License-Identifier: Apache-2.0
#include "file_error.h"

// Builds the text of a file_error from the place and the cause, for a known line, an early end or
// the file as a whole, and throws it, so control does not come back to the caller.
void throw_line_error(const std::string& file, int line, const std::string& what)
{
    throw file_error(file + ", line " + std::to_string(line) + ": " + what);
}

void throw_end_error(const std::string& file, int last_line, const std::string& what)
{
    throw file_error(file + " ended at line " + std::to_string(last_line) + " while reading " +
                     what);
}

void throw_file_error(const std::string& file, const std::string& what)
{
    throw file_error(file + ": " + what);
}
