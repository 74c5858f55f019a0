// SPDX-License-Identifier: Apache-2.0
#include "fixed_field.h"

#include "file_error.h"
#include "number_scan.h"

// Cuts a range of columns out of a line and turns it into a number, or throws an error that names
// the file, the line and the columns. int_field and real_field take their text from field_columns
// and test it for blanks first, because the scanners refuse empty text. A refusal goes to
// field_error with the trimmed text that was found.
std::string field_columns(const std::string& line, int first, int last)
{
    std::string out(static_cast<std::size_t>(last - first + 1), ' ');
    for (int c = first; c <= last; ++c)
        if (c >= 1 && c <= static_cast<int>(line.size()))
            out[static_cast<std::size_t>(c - first)] = line[static_cast<std::size_t>(c - 1)];
    return out;
}

static std::string columns_name(int first, int last)
{
    if (first == last) return "column " + std::to_string(first);
    return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

[[noreturn]] static void field_error(const text_line& line, int first, int last,
                                     const char* kind, const std::string& found,
                                     scan_result why = scan_result::not_a_number)
{
    throw_line_error(*line.file, line.number,
                     columns_name(first, last) + " should hold " + kind +
                         found_not_a_number(found, why));
}

int int_field(const text_line& line, int first, int last)
{
    std::string text = field_columns(line.text, first, last);
    if (trim_blanks(text).empty()) return 0;
    int v = 0;
    if (!scan_int(text, v)) field_error(line, first, last, "an integer", std::string(trim_blanks(text)));
    return v;
}

float real_field(const text_line& line, int first, int last, int decimals)
{
    std::string text = field_columns(line.text, first, last);
    if (trim_blanks(text).empty()) return 0.0f;
    float v = 0;
    // The scanner applies decimals only when the text has no point: with 8 decimals 250000000
    // reads 2.5, and 2.5 stays 2.5.
    scan_result r = scan_real_checked(text, decimals, v);
    if (r != scan_result::number)
        field_error(line, first, last, "a number", std::string(trim_blanks(text)), r);
    return v;
}
