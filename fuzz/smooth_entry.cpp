// SPDX-License-Identifier: Apache-2.0
// The smooth model table (rovafit --smooth-table, rova --guide, rovaplot
// --smooth) and the smooth section table (rovaprofile --smooth, rovaplot
// --section): what a reader accepts, its writer writes again as a table that
// reads back with the same layers.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "file_error.h"
#include "fuzz_entries.h"
#include "smooth_section_table.h"
#include "smooth_table.h"

namespace {

std::string saved(const std::string& file, const std::string& text)
{
    const std::string name = fuzz_work_folder() + "/" + file;
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
    return name;
}

}  // namespace

int fuzz_smooth_table(const std::uint8_t* data, std::size_t size)
{
    smooth_table first;
    if (!read_smooth_table(saved("smooth.txt", std::string(reinterpret_cast<const char*>(data), size)), first)
             .empty())
        return 0;
    smooth_table again;
    const std::string problem = read_smooth_table(saved("again.txt", smooth_table_text(first)), again);
    if (!problem.empty() || again.top.size() != first.top.size() || again.index.size() != first.index.size()) {
        std::fprintf(stderr, "the written smooth table does not read back alike: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}

int fuzz_smooth_section(const std::uint8_t* data, std::size_t size)
{
    std::vector<smooth_section_station> first;
    try {
        first = read_smooth_section(saved("smooth.tsv", std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const file_error&) {
        return 0;
    }
    std::vector<smooth_section_station> again;
    try {
        again = read_smooth_section(saved("again.tsv", smooth_section_text(first)));
    } catch (const file_error& e) {
        std::fprintf(stderr, "the written smooth section does not read back: %s\n", e.what());
        std::abort();
    }
    bool same = again.size() == first.size();
    for (std::size_t i = 0; same && i < first.size(); ++i)
        same = again[i].name == first[i].name && again[i].top.size() == first[i].top.size() &&
               again[i].index.size() == first[i].index.size();
    if (!same) {
        std::fprintf(stderr, "the written smooth section reads back otherwise\n");
        std::abort();
    }
    return 0;
}
