// SPDX-License-Identifier: Apache-2.0
// Helpers of the rovagrf tests: the lines of a text.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"

// The lines of a text without their CR LF or LF ends.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
