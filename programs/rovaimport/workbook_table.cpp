// SPDX-License-Identifier: Apache-2.0
#include "workbook_table.h"

#include "column_names.h"
#include "file_error.h"
#include "import_table.h"
#include "message_quote.h"
#include "number_scan.h"
#include "standard_options.h"
#include "text_lines.h"

namespace {

// A text cell such as "122,5" read as the number it is.
std::string with_decimal_point(const std::string& cell)
{
    if (cell.find(',') == std::string::npos || cell.find('.') != std::string::npos) return cell;
    float v = 0;
    std::string problem;
    if (!read_number(cell, ',', v, problem)) return cell;
    std::string out = cell;
    for (char& c : out)
        if (c == ',') c = '.';
    return out;
}

bool all_numbers(const workbook_row& row)
{
    for (const std::string& cell : row.cells) {
        float v = 0;
        std::string problem;
        if (!cell.empty() && !read_number(with_decimal_point(cell), '.', v, problem)) return false;
    }
    return true;
}

std::string sheet_list(const std::vector<workbook_sheet>& book)
{
    std::string out;
    for (std::size_t i = 0; i < book.size(); ++i)
        out += (i ? ", " : "") + std::to_string(i + 1) + " " + quoted_text(book[i].name);
    return out;
}

}  // namespace

csv_table table_of_sheet(const workbook_sheet& s)
{
    csv_table t;
    // The numbers all have a decimal point now: the reader's rule for a
    // comma-delimited file.
    t.delimiter = ',';
    for (const workbook_row& r : s.rows) {
        csv_row row;
        row.line = r.number;
        for (const std::string& cell : r.cells) row.fields.push_back({with_decimal_point(cell), r.number});
        t.rows.push_back(std::move(row));
    }
    return t;
}

bool has_known_header(const workbook_sheet& s)
{
    for (const workbook_row& r : s.rows) {
        if (all_numbers(r)) return false;  // readings before any header
        for (const std::string& cell : r.cells)
            if (role_of_name(cell) != column_role::none) return true;
    }
    return false;
}

std::size_t chosen_sheet(const std::string& file, const std::vector<workbook_sheet>& book,
                         const std::string& asked)
{
    if (book.empty()) throw_file_error(file, "the workbook has no sheet");
    if (asked.empty()) {
        for (std::size_t i = 0; i < book.size(); ++i)
            if (has_known_header(book[i])) return i;
        throw_file_error(file, "no sheet has a header naming the columns (such as AB/2, MN/2, rhoa, R); the "
                               "sheets are " + sheet_list(book));
    }
    for (std::size_t i = 0; i < book.size(); ++i)
        if (book[i].name == asked) return i;
    int number = 0;
    if (scan_int(asked, number) && number >= 1 && static_cast<std::size_t>(number) <= book.size())
        return static_cast<std::size_t>(number - 1);
    throw_file_error(file, "--sheet " + quoted_text(asked) + ": the workbook has no such sheet; its sheets are " +
                               sheet_list(book));
}

std::string sheet_source(const std::string& file, const workbook_sheet& s)
{
    return file + ", sheet " + s.name;
}

csv_table read_input_table(const std::string& file, const std::string& sheet, std::string& source)
{
    if (is_standard_stream(file)) {
        source = standard_input_name;
        return csv_read(source, read_standard_input());
    }
    if (!is_workbook_name(file)) {
        source = file;
        return csv_read(file, read_text_file(file));
    }
    const std::vector<workbook_sheet> book = workbook_read(file);
    const workbook_sheet& s = book[chosen_sheet(file, book, sheet)];
    source = sheet_source(file, s);
    return table_of_sheet(s);
}
