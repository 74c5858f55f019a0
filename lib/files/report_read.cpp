// SPDX-License-Identifier: Apache-2.0
#include "report_read.h"

#include <string_view>

#include <string>
#include <vector>

#include "annotation.h"
#include "file_error.h"
#include "fixed_field.h"
#include "fortran_write.h"
#include "free_format.h"
#include "message_quote.h"
#include "misfit_words.h"
#include "number_scan.h"
#include "sounding_file.h"

namespace {

bool blank(const std::string& s) { return trim_blanks(s).empty(); }

[[noreturn]] void table_mismatch(const text_line& line, int nl)
{
    throw_line_error(*line.file, line.number,
                     "the layer table of the report does not have " + std::to_string(nl) +
                         " rows");
}

void read_layer_table(text_file& f, int nl, layer_model& model)
{
    model = layer_model{};
    model.nl = nl;
    for (int i = 1; i <= nl; ++i) {
        std::string what = "layer " + std::to_string(i) + " of " + std::to_string(nl);
        // Rows 1 to 9 hold number, depth and resistivity; row 10 has no
        // depth. Each row is one free-format read, so it may go on over lines.
        std::vector<float> v = read_free(f, i == 10 ? 2 : 3, what);
        text_line line{&f.name, last_line_number(f), ""};
        if (v[0] != static_cast<float>(i))
            throw_line_error(f.name, line.number,
                             what + ": the row is numbered " + message_number(v[0]) + ", not " +
                                 std::to_string(i));
        float r = v.back();
        if (!(r > 0))
            throw_line_error(f.name, line.number,
                             what + ": the resistivity " + free_number(r) + " should be above 0");
        if (std::string problem = outside_range("the resistivity", r, "", false); !problem.empty())
            throw_line_error(f.name, line.number, what + ": " + problem);
        model.r[static_cast<std::size_t>(i)] = r;
        if (std::string problem = read_layer_annotation(f.lines[static_cast<std::size_t>(line.number - 1)], i, model);
            !problem.empty())
            throw_line_error(f.name, line.number, what + ": " + problem);
        if (i < nl) {
            float d = v[1];
            // A zero depth marks the last row of a table with fewer layers.
            if (d == 0.0f) table_mismatch(line, nl);
            float above = i == 1 ? 0.0f : model.d[static_cast<std::size_t>(i - 1)];
            if (!(d > above))
                throw_line_error(f.name, line.number,
                                 what + ": the depth " + free_number(d) + " should be above " +
                                     (i == 1 ? std::string("0")
                                             : "the depth " + free_number(above) +
                                                   " of the layer above"));
            if (std::string problem = outside_range("the depth", d, "", false); !problem.empty())
                throw_line_error(f.name, line.number, what + ": " + problem);
            model.d[static_cast<std::size_t>(i)] = d;
        }
    }
    text_line after = require_line(f, "the empty line after the layer table");
    if (!blank(after.text)) table_mismatch(after, nl);
}

}  // namespace

bool report_read(text_file& f, array_kind array_type, int nl, layer_model& model, sounding& s)
{
    if (!known_array(array_type)) return false;

    text_line type_line = require_line(f, "the array type (line 2)");
    int report_type = int_field(type_line, 24, 25);
    if (report_type != array_digit(array_type))
        throw_line_error(f.name, type_line.number,
                         "the report is of array type " + std::to_string(report_type) +
                             ", the form file gives array type " + std::to_string(array_digit(array_type)));
    for (int l = 3; l <= 7; ++l) require_line(f, "the heading of the layer table");
    read_layer_table(f, nl, model);

    text_line count_line = require_line(f, "the number of measurements");
    if (field_columns(count_line.text, 2, 13) != "No of data =")
        throw_line_error(f.name, count_line.number,
                         "expected \"No of data =\" in columns 2-13 after the layer table");
    int n = int_field(count_line, 14, 16);
    std::string problem = count_problem(n);
    if (!problem.empty()) throw_line_error(f.name, count_line.number, problem);
    for (int l = 0; l < 4; ++l) require_line(f, "the heading of the data table");

    s.n = n;
    int count = sounding_numbers(array_type) + (array_type == array_kind::four_pole ? 1 : 0);
    // n free-format reads, one a measurement; what follows the n-th is not read.
    for (int i = 1; i <= n; ++i) {
        std::string what = "measurement " + std::to_string(i) + " of " + std::to_string(n);
        std::vector<float> v = read_free(f, count, what);
        text_line line{&f.name, last_line_number(f), ""};
        measurement m;
        if (array_type == array_kind::four_pole) {
            // The spacing of the row is the one computed from the positions.
            m = sounding_measurement(2, array_kind::four_pole, v.data() + 1);
            m.spacing = v[0];
        } else {
            m = sounding_measurement(2, array_type, v.data());
        }
        problem = measurement_problem(array_type, m);
        if (!problem.empty()) throw_line_error(f.name, line.number, what + ": " + problem);
        problem = read_annotation(f.lines[static_cast<std::size_t>(line.number - 1)], m);
        if (!problem.empty()) throw_line_error(f.name, line.number, what + ": " + problem);
        s.m[static_cast<std::size_t>(i)] = m;
        problem = chargeability_unit_problem(s, i);
        if (!problem.empty()) throw_line_error(f.name, line.number, what + ": " + problem);
    }
    return true;
}

namespace {

// The number of rows of the layer table, read as the reader reads them (a
// row may go on over lines): the last row is the one with a zero depth, or
// the tenth. A table that does not read so is counted by its lines, from
// line 8 to the first empty one (a row of the half-space whose depth is not
// zero is read as the form file's number of rows always was); the reader
// then tells what is wrong, if anything.
int layer_rows(const text_file& f)
{
    text_file look = f;
    try {
        for (int l = 2; l <= 7; ++l) require_line(look, "");
        for (int i = 1; i <= max_layers; ++i) {
            std::vector<float> v = read_free(look, i == max_layers ? 2 : 3, "");
            if (i == max_layers || v[1] == 0.0f) return i;
        }
    } catch (const file_error&) {
    }
    int rows = 0;
    for (std::size_t k = 7; k < f.lines.size() && !blank(f.lines[k]); ++k) ++rows;
    return rows;
}

// The words of the RMS line's annotation that say how the fit weighted its
// misfit; others (such as "used=24") are passed over.
void read_misfit_words(std::string_view line, report_contents& out)
{
    const fit_misfit words = read_rms_line_words(line);
    out.has_weighted_misfit = words.known && words.weighted;
    out.unweighted = words.known && !words.weighted;
    out.weighted_misfit = words.chi2;
    out.error_floor_percent = words.floor_percent;
}

// The "RMS VALUE:" line after the data table and its line of asterisks:
// columns 6-15, the F8.1 misfit in columns 16-23.
void read_rms_line(text_file& f, report_contents& out)
{
    text_line line;
    for (int k = 0; k < 2 && read_line(f, line); ++k) {
        if (field_columns(line.text, 6, 15) != "RMS VALUE:") continue;
        std::string field = field_columns(line.text, 16, 23);
        float rms = 0;
        if (!scan_real(field, 0, rms)) return;
        out.has_rms = true;
        out.rms = rms;
        out.rms_text = std::string(trim_blanks(field));
        read_misfit_words(line.text, out);
        return;
    }
}

}  // namespace

int report_layer_count(const text_file& f)
{
    const int nl = layer_rows(f);
    if (nl < min_layers || nl > max_layers)
        throw_line_error(f.name, 8,
                         "the layer table of the report has " + std::to_string(nl) + " rows, a model has " +
                             std::to_string(min_layers) + " to " + std::to_string(max_layers) +
                             " layers");
    return nl;
}

bool report_read_alone(text_file& f, report_contents& out)
{
    out = report_contents{};
    text_file look = f;
    text_line type_line = require_line(look, "the array type (line 2)");
    const array_kind array_type = array_of_digit(int_field(type_line, 24, 25));
    if (!known_array(array_type)) return false;

    const int nl = report_layer_count(f);
    out.array_type = array_type;
    report_read(f, array_type, nl, out.model, out.snd);
    read_rms_line(f, out);
    return true;
}

std::string report_text_problem(const std::string& text, array_kind array_type, int nl)
{
    text_file f = text_file_from_string("the report", text);
    try {
        require_line(f, "the report tag");
        layer_model model;
        sounding s;
        if (!report_read(f, array_type, nl, model, s)) return "the array type is not 1 to 4";
    } catch (const file_error& e) {
        return e.what();
    }
    return "";
}
