// The ranges table of a fit (rovafit's --table, rovaplot's --ranges): what
// the reader accepts, the writer writes again as a table that reads back the
// same, number for number.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "file_error.h"
#include "fuzz_entries.h"
#include "ranges_table.h"

namespace {

bool same_range(const table_range& a, const table_range& b)
{
    return a.value == b.value && a.low == b.low && a.high == b.high && a.held == b.held &&
           a.low_at_bound == b.low_at_bound && a.high_at_bound == b.high_at_bound &&
           a.value_at_bound == b.value_at_bound;
}

model_ranges read_text(const std::string& text, int nl)
{
    const std::string name = fuzz_work_folder() + "/ranges.tsv";
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
    return read_ranges_table(name, nl);
}

}  // namespace

int fuzz_ranges_table(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int nl = 2 + data[0] % 9;
    model_ranges first;
    try {
        first = read_text(std::string(reinterpret_cast<const char*>(data + 1), size - 1), nl);
    } catch (const file_error&) {
        return 0;
    }
    model_ranges again;
    try {
        again = read_text(ranges_table_text(first), nl);
    } catch (const file_error& e) {
        std::fprintf(stderr, "the written table does not read back: %s\n", e.what());
        std::abort();
    }
    bool same = again.nl == first.nl;
    for (int i = 1; i <= nl; ++i) same = same && same_range(first.r[i], again.r[i]);
    for (int i = 1; i < nl; ++i) same = same && same_range(first.d[i], again.d[i]);
    if (!same) {
        std::fprintf(stderr, "the written table reads back otherwise\n");
        std::abort();
    }
    return 0;
}
