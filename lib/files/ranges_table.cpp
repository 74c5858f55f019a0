// SPDX-License-Identifier: Apache-2.0
#include "ranges_table.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "file_error.h"
#include "fortran_write.h"
#include "number_scan.h"
#include "text_lines.h"

namespace {

constexpr const char* oldest_header = "parameter\tvalue\tlow\thigh\theld";
constexpr const char* old_header = "parameter\tvalue\tlow\thigh\theld\tat bound";
constexpr const char* header =
    "parameter\tvalue\tlow\thigh\theld\tvalue at bound\tlow at bound\thigh at bound";

const char* value_bound_word(const table_range& p)
{
    if (!p.value_at_bound) return "no";
    return p.value_side > 0 ? "high" : "low";
}

// Even an empty line gives one cell, so the first cell can be taken without a check.
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        out.emplace_back(trim_blanks(std::string_view(line).substr(start, tab - start)));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// "<file>, line <n>, column <c> (<name>): <what>"
[[noreturn]] void throw_cell_error(const text_line& line, int column, const char* column_name,
                                   const std::string& what)
{
    // Columns count from 1 in the message while cells are indexed from 0: the held cell, index 4,
    // is column 5.
    throw file_error(*line.file + ", line " + std::to_string(line.number) + ", column " +
                     std::to_string(column) + " (" + column_name + "): " + what);
}

// The yes or no of column (1-based) of a row.
bool yes_no(const text_line& line, const std::vector<std::string>& c, int column,
            const char* column_name, const std::string& name)
{
    const std::string& v = c[static_cast<std::size_t>(column - 1)];
    if (v != "yes" && v != "no")
        throw_cell_error(line, column, column_name,
                         "the " + std::string(column_name) + " field of " + name +
                             " should be yes or no, found \"" + v + "\"");
    return v == "yes";
}

table_range read_row(const text_line& line, const std::string& name, std::size_t fields)
{
    std::vector<std::string> c = cells(line.text);
    if (c.size() != fields)
        throw_line_error(*line.file, line.number,
                         "the row of " + name + " should hold " + std::to_string(fields) +
                             " tab-separated fields, found " + std::to_string(c.size()));
    table_range p;
    const char* columns[] = {"value", "low", "high"};
    float* values[] = {&p.value, &p.low, &p.high};
    for (int k = 0; k < 3; ++k) {
        const std::string& cell = c[static_cast<std::size_t>(k + 1)];
        const scan_result scanned = scan_real_checked(cell, 0, *values[k]);
        if (scanned == scan_result::too_large)
            throw_cell_error(line, k + 2, columns[k],
                             "the " + std::string(columns[k]) + " of " + name + ", " + cell +
                                 ", is too large (at most 3.4e+38)");
        if (scanned != scan_result::number)
            throw_cell_error(line, k + 2, columns[k],
                             "expected a number as the " + std::string(columns[k]) + " of " + name +
                                 ", found \"" + cell + "\"");
    }
    p.held = yes_no(line, c, 5, "held", name);
    if (fields == 8) {
        const std::string& b = c[5];
        if (b != "no" && b != "low" && b != "high")
            throw_cell_error(line, 6, "value at bound",
                             "the value at bound field of " + name +
                                 " should be no, low or high, found \"" + b + "\"");
        p.value_at_bound = b != "no";
        p.value_side = b == "low" ? -1 : b == "high" ? 1 : 0;
        p.low_at_bound = yes_no(line, c, 7, "low at bound", name);
        p.high_at_bound = yes_no(line, c, 8, "high at bound", name);
    }
    if (fields == 6) {
        const std::string& b = c[5];
        if (b != "no" && b != "low" && b != "high" && b != "both" && b != "value")
            throw_cell_error(line, 6, "at bound",
                             "the at bound field of " + name +
                                 " should be no, low, high, both or value, found \"" + b + "\"");
        p.low_at_bound = b == "low" || b == "both";
        p.high_at_bound = b == "high" || b == "both";
        p.value_at_bound = b == "value";
    }
    // The range is drawn as it is; it need not be centred on the value, but
    // it must be a range on a log scale.
    if (!(p.value > 0))
        throw_cell_error(line, 2, "value", name + ": the value " + free_number(p.value) + " should be above 0");
    if (!(p.low > 0))
        throw_cell_error(line, 3, "low",
                         name + ": the range " + free_number(p.low) + " to " + free_number(p.high) +
                             " should be above 0, its low end not above its high end");
    if (!(p.low <= p.high))
        throw_cell_error(line, 4, "high",
                         name + ": the range " + free_number(p.low) + " to " + free_number(p.high) +
                             " should be above 0, its low end not above its high end");
    return p;
}

std::string row_text(const std::string& name, const table_range& p)
{
    return name + "\t" + free_number(p.value) + "\t" + free_number(p.low) + "\t" +
           free_number(p.high) + "\t" + (p.held ? "yes" : "no") + "\t" + value_bound_word(p) + "\t" +
           (p.low_at_bound ? "yes" : "no") + "\t" + (p.high_at_bound ? "yes" : "no") + "\n";
}

}  // namespace

std::string ranges_table_text(const model_ranges& r)
{
    std::string t = std::string(header) + "\n";
    // There is one depth fewer than resistivities, as the half-space has no lower interface: three
    // layers give r1, r2, r3, d1, d2 and, when derived is set, S1, S2, T1, T2.
    for (int i = 1; i <= r.nl; ++i)
        t += row_text("r" + std::to_string(i), r.r[static_cast<std::size_t>(i)]);
    for (int i = 1; i < r.nl; ++i)
        t += row_text("d" + std::to_string(i), r.d[static_cast<std::size_t>(i)]);
    if (r.derived) {
        for (int i = 1; i < r.nl; ++i)
            t += row_text("S" + std::to_string(i), r.s[static_cast<std::size_t>(i)]);
        for (int i = 1; i < r.nl; ++i)
            t += row_text("T" + std::to_string(i), r.t[static_cast<std::size_t>(i)]);
    }
    return t;
}

model_ranges read_ranges_table(const std::string& name, int nl)
{
    text_file f = open_text_file(name);
    text_line line = require_line(f, "the header");
    if (line.text != header && line.text != old_header && line.text != oldest_header)
        throw_line_error(f.name, line.number,
                         "expected the header "
                         "\"parameter<TAB>value<TAB>low<TAB>high<TAB>held<TAB>value at bound<TAB>"
                         "low at bound<TAB>high at bound\"");
    const std::size_t fields = line.text == header ? 8 : line.text == old_header ? 6 : 5;

    // The rows in order: r1, r2, ... then d1, d2, ...; the first d row tells
    // how many layers the table is of.
    model_ranges out;
    int layers = 0, depths = 0, derived = 0;
    while (read_line(f, line)) {
        if (trim_blanks(line.text).empty()) continue;
        std::string param = cells(line.text)[0];
        if (param == "reading") break;
        // S1.. then T1.., after the depths, in a table of the new form.
        if (fields >= 6 && layers > 1 && depths == layers - 1 && !param.empty() &&
            (param[0] == 'S' || param[0] == 'T')) {
            const int k = derived % (layers - 1) + 1;
            const std::string expected = (derived < layers - 1 ? "S" : "T") + std::to_string(k);
            if (param != expected || derived >= 2 * (layers - 1))
                throw_line_error(f.name, line.number,
                                 "expected the row " + expected + ", found \"" + param + "\"");
            (derived < layers - 1 ? out.s : out.t)[static_cast<std::size_t>(k)] =
                read_row(line, param, fields);
            ++derived;
            continue;
        }
        bool depth_row = layers > 0 && param == "d" + std::to_string(depths + 1);
        bool rho_row = depths == 0 && param == "r" + std::to_string(layers + 1);
        if (!depth_row && !rho_row)
            throw_line_error(f.name, line.number,
                             "expected the row " +
                                 (depths == 0 && layers > 0
                                      ? "r" + std::to_string(layers + 1) + " or d1"
                                      : (depths == 0 ? std::string("r1")
                                                     : "d" + std::to_string(depths + 1))) +
                                 ", found \"" + param + "\"");
        if (rho_row) {
            if (layers == max_layers)
                throw_line_error(f.name, line.number,
                                 "more than " + std::to_string(max_layers) + " resistivities");
            ++layers;
            out.r[static_cast<std::size_t>(layers)] = read_row(line, param, fields);
        } else {
            if (depths + 1 >= layers)
                throw_line_error(f.name, line.number,
                                 "more depths than the " + std::to_string(layers - 1) +
                                     " interfaces of " + std::to_string(layers) + " layers");
            ++depths;
            out.d[static_cast<std::size_t>(depths)] = read_row(line, param, fields);
        }
    }
    if (layers != nl || depths != nl - 1)
        throw_line_error(f.name, last_line_number(f),
                         "the table holds " + std::to_string(layers) + " resistivities and " +
                             std::to_string(depths) + " depths; the report's model of " +
                             std::to_string(nl) + " layers needs " + std::to_string(nl) +
                             " and " + std::to_string(nl - 1));
    for (int i = 2; i < nl; ++i)
        if (!(out.d[static_cast<std::size_t>(i)].value > out.d[static_cast<std::size_t>(i - 1)].value))
            throw_file_error(f.name, "the depths d" + std::to_string(i - 1) + " and d" +
                                         std::to_string(i) + " do not increase");
    if (derived != 0 && derived != 2 * (nl - 1))
        throw_line_error(f.name, last_line_number(f),
                         "the table holds " + std::to_string(derived) +
                             " rows of S and T; a model of " + std::to_string(nl) + " layers needs " +
                             std::to_string(2 * (nl - 1)));
    out.derived = derived > 0;
    out.nl = nl;
    return out;
}

namespace {

// A depth or resistivity as the report's layer table holds it: fixed-point
// with three decimals in twelve columns (exponent form when it is longer).
std::string report_form(float v)
{
    // The blanks that pad the number to twelve columns are cut off, so the result fits into
    // messages as well as comparisons.
    return std::string(trim_blanks(fortran_f(v, 12, 3)));
}

// The table holds the fitted value in full, the report holds it rounded to
// its printed form: the two are the same value when they print the same in
// the report, or when they are within a part in 10^5 of each other (a table
// written by hand, with fewer digits).
bool same_value(float table, float report)
{
    // The printed form decides for small values: 0.0123 and 0.012 both print as 0.012, though they
    // differ by far more than a part in 10^5. The tolerance helps large ones: at 20000 it allows a
    // difference of 0.2.
    return report_form(table) == report_form(report) ||
           std::fabs(table - report) <= 1e-5f * std::fabs(report);
}

// What is wrong with row name of the table against the model's value.
std::string row_problem(const std::string& name, const table_range& p, float model_value)
{
    // The message shows the table's value in full and the model's in printed form, as a reader
    // finds them in the two files.
    if (!same_value(p.value, model_value))
        return name + " is " + free_number(p.value) + " in the table and " + report_form(model_value) +
               " in the report";
    // A held parameter keeps its value: it has no range and sits on no bound.
    if (p.held && (p.low != p.value || p.high != p.value))
        return name + " is held in the table, yet has the range " + free_number(p.low) + " to " +
               free_number(p.high);
    // Reached for a held row only when both ends equal the value, so what is left to contradict it
    // is a bound mark.
    if (p.held && (p.low_at_bound || p.high_at_bound || p.value_at_bound))
        return name + " is held in the table, yet is marked at a bound";
    return "";
}

}  // namespace

std::string ranges_model_problem(const model_ranges& r, const layer_model& model)
{
    // Only the first problem is returned, resistivities before depths. S and T have no counterpart
    // in this comparison and are not looked at.
    for (int i = 1; i <= model.nl; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const std::string p = row_problem("r" + std::to_string(i), r.r[k], model.r[k]);
        if (!p.empty()) return p;
    }
    for (int i = 1; i < model.nl; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const std::string p = row_problem("d" + std::to_string(i), r.d[k], model.d[k]);
        if (!p.empty()) return p;
    }
    return "";
}
