// Helpers of the rovagrf tests: fixture and golden files, a fresh temporary
// folder for each run, and the first difference of two texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

inline std::string golden_path(const std::string& name)
{
    return std::string(ROVA_TEST_DIR) + "/golden/" + name;
}

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A new empty folder under the system's temporary folder, removed with the object.
struct temp_folder {
    std::string path;
    temp_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rovagrf_test_XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
        path = name.data();
    }
    ~temp_folder() { std::filesystem::remove_all(path); }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    bool has(const std::string& name) const { return std::filesystem::exists(file(name)); }
};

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
