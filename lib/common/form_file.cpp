// SPDX-License-Identifier: Apache-2.0
#include "form_file.h"

#include <sstream>

#include "file_error.h"
#include "file_tags.h"
#include "fixed_field.h"
#include "fortran_write.h"
#include "message_quote.h"

namespace {

// Writes and reads the settings form, with its fixed text in one table indexed by line number. The
// writers leave the current line open after a label or a value, and the next label or the end
// closes it. form_read picks values by column and does not judge them; form_check_usable does that
// afterwards through form_range_problem. The label lengths in the table, the widths the writers
// use and the columns in form_read have to agree, so a change to one needs the others changed too.
const char* const crlf = "\r\n";

// The fixed text of each line: the whole line, or for a line with fields the
// label in front of its first field.
const char* const form_lines[20] = {
    nullptr,
    "******ROVAFORM********************************************************",
    "*    Monitor & Method Pannel   |Format(60x,i1)          |   -        *",
    "*--------------------------------------------------------------------*",
    "* Selection of Input Type (Ohm =1, Ohm-m =2)            |   ",
    "* Selection of Array Type (1P=1, 2P=2, GP=3, 4P=4)      |   ",
    "* Selection of Monitor (Herc.=1, VGA=2 )                |   ",
    "* Mehtod of RMS Value (Log. = 1, Other =2)              |   ",
    "**********************************************************************",
    "*    Screen Format Pannel      |    Min. Value    |    Max. Value    *",
    "*--------------------------------------------------------------------*",
    "* Format(32x,f18.8,1x,f18.8)   |_________.________|_________._______ *",
    "*--------------------------------------------------------------------*",
    "* Dist.of Current Pole (CC'/2) |",
    "* Resistivity (Ohm-m)          |",
    "**********************************************************************",
    "* Number of Layer for Interpretation | Format (60x,i2)  |   --       *",
    "*--------------------------------------------------------------------*",
    "* ( 4 =< Nlayer =< 10)               |                      ",
    "**********************************************************************",
};

// Lines 8-12 and 15-17 are whole fixed lines between two field lines.
bool is_whole_fixed_line(int line) { return (line >= 8 && line <= 12) || (line >= 15 && line <= 17); }

// Eighteen columns with 8 decimals: 1.5 becomes eight blanks followed by 1.50000000.
std::string range_field(float v) { return fortran_f(static_cast<double>(v), 18, 8); }

// Lines of the form file that hold the settings form_check_usable checks.
constexpr int form_line_distance_range = 13;
constexpr int form_line_resistivity_range = 14;
constexpr int form_line_layers = 18;

// Adds the form's name and line to the text from form_range_problem; an empty text means the range
// is usable and nothing is thrown.
void check_range(const std::string& form, int line, const char* name, float lo, float hi)
{
    std::string problem = form_range_problem(name, lo, hi);
    if (!problem.empty()) throw_line_error(form, line, problem);
}

}  // namespace

void form_write_start(std::ostream& out)
{
    out << form_lines[1] << crlf << form_lines[2] << crlf << form_lines[3] << crlf << form_lines[4];
    out.flush();
}

void form_write_digit(std::ostream& out, int digit)
{
    // Only 0 to 9 give a digit character. With the 60 columns of the label, the digit, eight
    // blanks and the asterisk bring the line to 70.
    out << static_cast<char>('0' + digit) << "        *";
    out.flush();
}

void form_write_next_label(std::ostream& out, int line)
{
    out << crlf;
    int first = line;
    while (first > 1 && is_whole_fixed_line(first - 1)) --first;
    for (int l = first; l < line; ++l) out << form_lines[l] << crlf;
    out << form_lines[line];
    out.flush();
}

// The range questions keep their fixed-point form: a value that would need
// the exponent form is refused, so every form file reads as the dialogue's.
bool form_range_fits(float v) { return range_field(v).find_first_of("*E") == std::string::npos; }

bool form_write_range_min(std::ostream& out, float v)
{
    if (!form_range_fits(v)) return false;
    // The label ends in column 32, so the minimum fills columns 33 to 50, this blank is column 51
    // and the maximum starts in column 52.
    out << range_field(v) << ' ';
    out.flush();
    return true;
}

bool form_write_range_max(std::ostream& out, float v)
{
    if (!form_range_fits(v)) return false;
    out << range_field(v) << '*';
    out.flush();
    return true;
}

void form_write_layers(std::ostream& out, int nlayer)
{
    // The number takes columns 61 and 62: 8 is written as a blank and an 8, while 100 would become
    // two asterisks.
    out << fortran_i(nlayer, 2) << "       *";
    out.flush();
}

void form_write_end(std::ostream& out)
{
    out << crlf << form_lines[19];
    out.flush();
}

std::string form_text(const settings& s)
{
    std::ostringstream out;
    form_write_start(out);
    form_write_digit(out, s.input_type);
    form_write_next_label(out, 5);
    form_write_digit(out, array_digit(s.array_type));
    form_write_next_label(out, 6);
    form_write_digit(out, s.monitor);
    form_write_next_label(out, 7);
    form_write_digit(out, s.rms_method);
    form_write_next_label(out, 13);
    form_write_range_min(out, s.xmin);
    form_write_range_max(out, s.xmax);
    form_write_next_label(out, 14);
    form_write_range_min(out, s.ymin);
    form_write_range_max(out, s.ymax);
    form_write_next_label(out, 18);
    form_write_layers(out, s.nlayer);
    form_write_end(out);
    return out.str();
}

std::string form_range_problem(const char* name, float lo, float hi)
{
    std::string range = std::string("the ") + name + " range " + message_number(lo) + " to " +
                        message_number(hi);
    // Asked as a negated condition so that a NaN, which makes the comparisons false, is refused
    // here.
    if (!(lo > 0 && lo < hi))
        return range + " cannot be used; its minimum should be above 0 and below its maximum";
    // The ends are tested first, so the division sees only values within the computable limits,
    // and an infinite maximum is refused before it. By ratio alone, 100 to 105 is too narrow at
    // 1.05 and 100 to 120 is wide enough at 1.2.
    if (!(lo >= smallest_computable && hi <= largest_computable && hi / lo >= min_range_ratio))
        return range + " cannot be plotted; its ends should lie from " +
               free_number(smallest_computable) + " to " + free_number(largest_computable) +
               " and its maximum should be at least " + free_number(min_range_ratio) +
               " times its minimum";
    return "";
}

bool form_read(text_file& f, settings& out)
{
    text_line line = require_line(f, "the form file tag");
    if (!has_tag(line.text, form_tag)) return false;
    require_line(f, "the input type");
    require_line(f, "the input type");
    out.input_type = int_field(require_line(f, "the input type"), 61, 61);
    out.array_type = array_of_digit(int_field(require_line(f, "the array type"), 61, 61));
    out.monitor = int_field(require_line(f, "the monitor selection"), 61, 61);
    out.rms_method = int_field(require_line(f, "the RMS method"), 61, 61);
    for (int l = 8; l <= 12; ++l) require_line(f, "the distance range");
    line = require_line(f, "the distance range");
    out.xmin = real_field(line, 33, 50, 8);
    out.xmax = real_field(line, 52, 69, 8);
    line = require_line(f, "the resistivity range");
    out.ymin = real_field(line, 33, 50, 8);
    out.ymax = real_field(line, 52, 69, 8);
    for (int l = 15; l <= 17; ++l) require_line(f, "the number of layers");
    out.nlayer = int_field(require_line(f, "the number of layers"), 61, 62);
    return true;
}

void form_check_usable(const std::string& form_name, const settings& s)
{
    // The first unusable setting ends the check, in the order layers, distance, resistivity. The
    // line reported is a constant of the layout, since the settings do not record where they were
    // read.
    if (s.nlayer < min_layers || s.nlayer > max_layers)
        throw_line_error(form_name, form_line_layers,
                         "the number of layers is " + std::to_string(s.nlayer) +
                             ", it should be " + std::to_string(min_layers) + " to " + std::to_string(max_layers));
    check_range(form_name, form_line_distance_range, "distance", s.xmin, s.xmax);
    check_range(form_name, form_line_resistivity_range, "resistivity", s.ymin, s.ymax);
}
