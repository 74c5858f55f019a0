// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the tests of every module: files read and written whole,
// golden files beside the test (ROVA_TEST_DIR/golden), the first difference of
// two texts, and a fresh temporary folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

inline std::string golden_path(const std::string& name)
{
    return std::string(ROVA_TEST_DIR) + "/golden/" + name;
}

inline std::string read_golden(const std::string& name)
{
    std::string path = golden_path(name);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return read_file(path);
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

// A new empty folder under the system's temporary folder, removed with the
// object (also when a test took away its write permission).
struct temp_folder {
    std::string path;
    temp_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rova_test_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~temp_folder()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    bool has(const std::string& name) const { return std::filesystem::exists(file(name)); }
    // Names of the files in the folder, dot files included, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};
