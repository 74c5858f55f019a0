// SPDX-License-Identifier: Apache-2.0
#include "data_unit.h"

#include "file_error.h"
#include "file_tags.h"
#include "free_format.h"
#include "message_quote.h"
#include "text_lines.h"

namespace {

constexpr std::string_view unit_word = "unit=";

}  // namespace

std::string unit_annotation(int input_type)
{
    return input_type == 1 ? "  ! unit=ohm" : "  ! unit=ohm-m";
}

int recorded_input_type(const std::string& file, const std::string& line)
{
    // The tag stands in columns 7 to 14; the annotation follows it.
    if (line.size() <= 14) return 0;
    const std::size_t mark = line.find('!', 14);
    if (mark == std::string::npos) return 0;
    int found = 0;
    for (std::string_view word : free_items(std::string_view(line).substr(mark + 1))) {
        if (word.substr(0, unit_word.size()) != unit_word) continue;
        const std::string_view unit = word.substr(unit_word.size());
        if (unit == "ohm") found = 1;
        else if (unit == "ohm-m") found = 2;
        else
            throw_line_error(file, 1, "the unit " + quoted_text(unit) +
                                          " of the data should be ohm (resistances) or ohm-m "
                                          "(apparent resistivities)");
    }
    return found;
}

int recorded_input_type_of_file(const std::string& name)
{
    const text_file f = open_text_file(name);
    if (f.lines.empty() || !has_tag(f.lines[0], input_tag)) return 0;
    return recorded_input_type(name, f.lines[0]);
}

std::string input_type_words(int input_type)
{
    return input_type == 1 ? "resistances in ohm" : "apparent resistivities in ohm-m";
}

std::string unit_contradiction(const std::string& data, int recorded, const std::string& form,
                               int form_type, const std::string& fix)
{
    if (recorded == 0 || (form_type != 1 && form_type != 2) || recorded == form_type) return "";
    return "the data file " + data + " holds " + input_type_words(recorded) +
           " (line 1: unit=" + (recorded == 1 ? "ohm" : "ohm-m") + ") but the form file " + form +
           " reads its values as " + input_type_words(form_type) + " (input type " +
           std::to_string(form_type) + "); " + fix;
}

std::string input_type_fix(int recorded)
{
    const std::string digit = std::to_string(recorded);
    return "answer " + digit + " to the form's input type question (line 4, column 61 of the form "
           "file), or give --input-type " + (recorded == 1 ? "ohm" : "ohm-m") +
           " to override the form";
}

int parse_input_type(const std::string& text)
{
    if (text == "ohm" || text == "1") return 1;
    if (text == "ohm-m" || text == "2") return 2;
    return 0;
}
