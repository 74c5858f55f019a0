// Helpers shared by the tests of the text layer.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string read_golden(const std::string& name)
{
    std::ifstream in(std::string(ROVA_TEST_DIR) + "/golden/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where two texts first differ, as "line L, column C" (1-based), or "" when equal.
inline std::string first_difference(const std::string& a, const std::string& b)
{
    int line = 1, column = 1;
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return "line " + std::to_string(line) + ", column " + std::to_string(column);
        if (a[i] == '\n') ++line, column = 1;
        else ++column;
    }
    return "";
}
