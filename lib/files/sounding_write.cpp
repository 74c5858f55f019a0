// SPDX-License-Identifier: Apache-2.0
#include "sounding_write.h"

#include <cstddef>

#include "annotation.h"
#include "data_unit.h"
#include "fortran_write.h"
#include "sounding_file.h"

namespace {

constexpr int column_width = 12;  // each number right-justified in this many columns
constexpr std::size_t title_width = 39;
constexpr std::size_t note_width = 78;

// text with control characters as blanks.
std::string cleaned(const std::string& text)
{
    std::string out;
    for (char c : text) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    return out;
}

// text cleaned and, when longer than width bytes, cut with "..." after the
// last whole word that fits with it (a comma, colon or semicolon before the
// cut left out), or, when not even the first word fits, after the whole
// UTF-8 characters that do; "..." is three columns in any reader.
std::string fitted(const std::string& text, std::size_t width)
{
    std::string out = cleaned(text);
    if (out.size() <= width) return out;
    const std::size_t room = width - 3;
    std::size_t cut = out.rfind(' ', room);
    while (cut != std::string::npos && cut > 0 && out[cut - 1] == ' ') --cut;
    if (cut == std::string::npos || cut == 0) {
        cut = room;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;
    }
    std::string start = out.substr(0, cut);
    while (!start.empty() && (start.back() == ',' || start.back() == ':' || start.back() == ';')) start.pop_back();
    return start + "...";
}

std::string right(const std::string& item)
{
    // An item of 12 or more characters gets a column one wider than itself, so at least one blank
    // still parts it from the number before.
    std::size_t w = item.size() < column_width ? column_width : item.size() + 1;
    return std::string(w - item.size(), ' ') + item;
}

// The two heading lines: the names of the columns and their units.
std::array<std::string, 2> headings(int input_type, array_kind array_type)
{
    std::vector<std::array<const char*, 2>> columns;
    switch (array_type) {
    case array_kind::pole_pole: columns = {{"Spacing", "(m)"}}; break;
    case array_kind::dipole_dipole: columns = {{"Outer", "(m)"}, {"Inner", "(m)"}}; break;
    case array_kind::symmetric: columns = {{"AB/2", "(m)"}, {"MN/2", "(m)"}}; break;
    default: columns = {{"C+", "(m)"}, {"C-", "(m)"}, {"P+", "(m)"}, {"P-", "(m)"}}; break;
    }
    if (input_type == 1) columns.push_back({"R", "(ohm)"});
    else columns.push_back({"App.Res.", "(ohm-m)"});
    std::array<std::string, 2> out;
    for (const auto& c : columns) {
        out[0] += right(c[0]);
        out[1] += right(c[1]);
    }
    return out;
}

}  // namespace

std::vector<std::string> sounding_text_cuts(const sounding_data& d)
{
    std::vector<std::string> cuts;
    auto check = [&](const std::string& what, const std::string& text, std::size_t width) {
        if (cleaned(text).size() > width)
            cuts.push_back(what + " is longer than its " + std::to_string(width) + " columns and is cut to \"" +
                           fitted(text, width) + "\"");
    };
    check("the title", d.title, title_width);
    for (std::size_t i = 0; i < 3 && i < d.notes.size(); ++i)
        check("note " + std::to_string(i + 1), d.notes[i], note_width);
    return cuts;
}

std::string sounding_text(const sounding_data& d)
{
    std::string text;
    auto line = [&text](const std::string& l) { text += l + "\r\n"; };
    line("******ROVAINPT******************************************" + unit_annotation(d.input_type));
    std::string count_line = fitted(d.title, title_width);
    count_line.resize(40, ' ');
    line(count_line + fortran_i(static_cast<long>(d.rows.size()), 3));
    for (std::size_t i = 0; i < 3; ++i) line(i < d.notes.size() ? fitted(d.notes[i], note_width) : "");
    for (const std::string& h : headings(d.input_type, d.array_type)) line(h);
    int count = sounding_numbers(d.array_type);
    for (std::size_t k = 0; k < d.rows.size(); ++k) {
        std::string row;
        for (int i = 0; i < count; ++i) row += right(free_number(d.rows[k][static_cast<std::size_t>(i)]));
        measurement marks;
        if (k < d.errors.size()) marks.error = d.errors[k];
        if (k < d.masked.size()) marks.masked = d.masked[k];
        if (k < d.has_ma.size() && d.has_ma[k]) {
            marks.has_ma = true;
            marks.ma = k < d.ma.size() ? d.ma[k] : 0.0f;
            marks.ma_error = k < d.ma_errors.size() ? d.ma_errors[k] : 0.0f;
            marks.ma_unit = d.ma_unit;
        }
        line(row + measurement_annotation(marks));
    }
    return text;
}
