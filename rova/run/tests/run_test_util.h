// Helpers of the run's tests: files in a fresh temporary folder, golden files
// and texts compared line by line.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "form_file.h"
#include "types.h"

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

inline std::string read_golden(const std::string& name)
{
    std::string path = std::string(ROVA_TEST_DIR) + "/golden/" + name;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return read_file(path);
}

// Where two texts first differ, "line L, column C" (1-based), or "".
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

// A fresh folder under the system's temporary folder, removed afterwards.
struct temp_folder {
    std::filesystem::path path;
    temp_folder()
    {
        std::string t = (std::filesystem::temp_directory_path() / "rova_run_XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~temp_folder()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    // Names of the files in the folder, dot files included.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

inline settings test_settings(int input_type, int array_type, int nlayer = 5)
{
    settings s;
    s.input_type = input_type;
    s.array_type = array_type;
    s.monitor = 2;
    s.rms_method = 1;
    s.xmin = 1, s.xmax = 1000, s.ymin = 1, s.ymax = 10000;
    s.nlayer = nlayer;
    return s;
}

// A sounding data file: tag, the count in columns 41-43, five heading lines
// and the given measurement lines.
inline std::string data_text(int n, const std::string& rows)
{
    char count[4];
    std::snprintf(count, sizeof count, "%3d", n);
    std::string line2 = "       number of measurements";
    line2.resize(40, ' ');
    return "      ROVAINPT sounding\r\n" + line2 + count + "\r\n" +
           "title\r\n\r\nheading\r\nheading\r\nheading\r\n" + rows;
}
