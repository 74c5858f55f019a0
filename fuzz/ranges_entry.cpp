// SPDX-License-Identifier: Apache-2.0
// The ranges table of a fit (rovafit's --table, rovaplot's --ranges): what
// the reader accepts, the writer writes again as a table that reads back the
// same, number for number; and a report written with the table's values
// (one the suite can read) has the model of the table.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "file_error.h"
#include "fuzz_entries.h"
#include "ranges_table.h"
#include "report_read.h"
#include "report_write.h"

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

// The report of the table's values, as rovafit writes it beside its table:
// rovaplot must take the table as the report's.
void check_report_of(const model_ranges& table)
{
    layer_model model;
    model.nl = table.nl;
    for (int i = 1; i <= table.nl; ++i) model.r[i] = table.r[i].value;
    for (int i = 1; i < table.nl; ++i) model.d[i] = table.d[i].value;
    sounding s;
    s.n = 1;
    s.m[1].spacing = 10, s.m[1].observed = 100, s.m[1].calculated = 100;
    const std::string report = report_text(array_kind::pole_pole, model, s, 1.0f);
    if (!report_text_problem(report, array_kind::pole_pole, table.nl).empty()) return;
    text_file f = text_file_from_string("fuzz.crd", report);
    f.next = 1;
    report_contents back;
    try {
        report_read_alone(f, back);
    } catch (const file_error& e) {
        std::fprintf(stderr, "a report that reads back does not read alone: %s\n", e.what());
        std::abort();
    }
    // The held marks are the table's own; the values are compared here.
    model_ranges values = table;
    for (table_range& p : values.r) p.held = false;
    for (table_range& p : values.d) p.held = false;
    const std::string problem = ranges_model_problem(values, back.model);
    if (!problem.empty()) {
        std::fprintf(stderr, "the table is not of the report of its values: %s\n", problem.c_str());
        std::abort();
    }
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
    check_report_of(first);
    return 0;
}
