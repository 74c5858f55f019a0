// SPDX-License-Identifier: Apache-2.0
// The one failure of the file layer: a file that cannot be opened, ends early
// or holds something else than was expected. Each program's main catches it,
// prints its message and ends with status 1.
#pragma once

#include <stdexcept>
#include <string>

struct file_error : std::runtime_error {
    explicit file_error(const std::string& message) : std::runtime_error(message) {}
};

// "<file>, line <n>: <what>"
[[noreturn]] void throw_line_error(const std::string& file, int line, const std::string& what);
// "<file> ended at line <n> while reading <what>"
[[noreturn]] void throw_end_error(const std::string& file, int last_line, const std::string& what);
// "<file>: <what>"
[[noreturn]] void throw_file_error(const std::string& file, const std::string& what);
