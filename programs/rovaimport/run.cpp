// SPDX-License-Identifier: Apache-2.0
#include "run.h"

#include <filesystem>
#include <sstream>

#include "csv_rows.h"
#include "failure_message.h"
#include "file_error.h"
#include "file_save.h"
#include "form_file.h"
#include "form_ranges.h"
#include "import_table.h"
#include "options.h"
#include "profile_import.h"
#include "same_file.h"
#include "sheet_stations.h"
#include "sounding_write.h"
#include "standard_options.h"
#include "text_lines.h"
#include "workbook_table.h"

namespace {

// Standard input, read whole before any file is written, can be no file's name.
void check_names(const import_options& o)
{
    // same_place goes by where a name leads, not by its spelling, so "./out.dat", "sub/../out.dat"
    // and a link all count as the file they reach. Comparing the strings would miss these.
    if (!is_standard_stream(o.csv) && same_place(o.csv, o.data))
        throw file_error("the data file " + o.data + " is the CSV file itself; it would be overwritten");
    if (o.form.empty()) return;
    if (!is_standard_stream(o.csv) && same_place(o.csv, o.form))
        throw file_error("the form file " + o.form + " is the CSV file itself; it would be overwritten");
    if (same_place(o.data, o.form))
        throw file_error("the data file and the form file are both " + o.form);
}

// Every target is checked before either file is written: a form file that
// cannot be made must not leave a data file replaced.
void check_targets(const import_options& o)
{
    std::string problem;
    // On failure the check leaves a whole sentence in problem, built from the label passed here,
    // and it is thrown unchanged. The form file is checked even when the data file is fine, since
    // finding out during saving would be too late.
    if (!file_can_be_created(o.data, "the data file", problem)) throw file_error(problem);
    if (!o.form.empty() && !file_can_be_created(o.form, "the form file", problem))
        throw file_error(problem);
}

// Both files are written whole to temporary files before either is renamed
// into place, so a failure leaves no new file.
void save_files(const import_options& o, const std::string& data_text, const std::string& form_text)
{
    std::string problem;
    // form stays as constructed when no form file is asked for, yet file_discard(form) below still
    // runs on it if the data file cannot be committed. file_discard therefore has to accept a
    // pending_file that was not prepared.
    pending_file data, form;
    if (!file_prepare(data_text, o.data, "the data file", data, problem))
        throw file_error("the data file " + o.data + " was not written: " + problem);
    // The data file is already waiting in its temporary file here, so it has to be discarded
    // before throwing or it would stay behind in the folder.
    if (!o.form.empty() && !file_prepare(form_text, o.form, "the form file", form, problem)) {
        file_discard(data);
        throw file_error("the form file " + o.form + " was not written: " + problem);
    }
    if (!file_commit(data, problem)) {
        file_discard(form);
        throw file_error("the data file " + o.data + " was not written: " + problem);
    }
    // The data file has been renamed into place by now and is not taken back, which is why this
    // message adds that it was written.
    if (!o.form.empty() && !file_commit(form, problem))
        throw file_error("the form file " + o.form + " was not written: " + problem +
                         " (the data file " + o.data + " was)");
}

// The form file's settings for the readings of r, and its text; "" when
// no form file is asked for.
std::string form_of(const import_options& o, const std::string& csv_name, const import_result& r, settings& form)
{
    if (o.form.empty()) return "";
    std::string problem;
    if (!import_form_settings(r.data, o.nlayer, form, problem))
        throw file_error(csv_name + ": no form file written: " + problem);
    return form_text(form);
}

std::string plain(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// What was written: the readings, where they are from and what was done
// with them.
void write_summary(const import_options& o, const std::string& csv_name, const import_result& r, std::ostream& out)
{
    std::size_t n = r.data.rows.size();
    out << o.data << ": " << n << (n == 1 ? " reading from " : " readings from ")
        << line_span(r.first_line, r.last_line) << " of " << csv_name << ", " << array_title(r.array)
        << " array, " << r.values << "\n";
    if (!r.pairs.empty()) {
        out << "  resistances of each row:";
        for (std::size_t i = 0; i < r.pairs.size(); ++i) out << (i ? ", " : " ") << r.pairs[i];
        out << "\n";
    }
    if (r.most_repeats > 1)
        out << "  each reading the " << (o.request.median ? "median" : "mean")
            << " of its repeats (up to " << r.most_repeats
            << "), their spread kept as its error\n";
    if (r.merged > 0)
        out << "  " << r.merged << (r.merged == 1 ? " row" : " rows")
            << " merged into an earlier one of the same geometry\n";
    if (!r.units.empty()) {
        out << "  units applied:";
        for (std::size_t i = 0; i < r.units.size(); ++i) out << (i ? ", " : " ") << r.units[i];
        out << "\n";
    }
    if (r.left_out > 0 || r.rows_left_out > 0)
        out << "  left out: " << r.left_out << (r.left_out == 1 ? " reading" : " readings")
            << (r.rows_left_out ? "; " + std::to_string(r.rows_left_out) +
                                      (r.rows_left_out == 1 ? " row" : " rows") + " gave no reading"
                                : "")
            << " (the warnings above name them)\n";
}

void write_form_summary(const import_options& o, const settings& form, std::ostream& out)
{
    out << o.form << ": distances " << plain(form.xmin) << " to " << plain(form.xmax)
        << " m, apparent resistivities " << plain(form.ymin) << " to " << plain(form.ymax)
        << " ohm-m, " << o.nlayer << " layers\n";
}

// One sounding: the table, its readings, the form, the files, what was written.
int import_sounding(const import_options& o, std::ostream& out, std::ostream& err)
{
    check_names(o);
    check_targets(o);
    std::string csv_name;  // the file, and a workbook's sheet
    const csv_table table = read_input_table(o.csv, o.sheet, csv_name);
    const import_result r = import_table(csv_name, table, o.request);
    for (const std::string& w : r.warnings) err << "rovaimport: warning: " << w << "\n";
    settings form;
    const std::string form_text_written = form_of(o, csv_name, r, form);
    for (const std::string& cut : sounding_text_cuts(r.data)) err << "rovaimport: warning: " << o.data << ": " << cut << "\n";
    save_files(o, sounding_text(r.data), form_text_written);
    write_summary(o, csv_name, r, out);
    if (!o.form.empty()) write_form_summary(o, form, out);
    return 0;
}

int import(const import_options& o, std::ostream& out, std::ostream& err)
{
    if (!o.profile) return import_sounding(o, out, err);
    if (same_place(o.csv, o.data))
        throw file_error("the profile file " + o.data + " is the CSV file itself; it would be overwritten");
    return import_profile(o, stations_of_input(o), out, err);
}

}  // namespace

int rovaimport_run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    import_options o;
    // A help or version request has to come back with an empty problem even beside a bad option,
    // because problem is tested before o.help and o.version.
    std::string problem = parse_import_options(args, o);
    if (!problem.empty()) {
        err << "rovaimport: " << problem << "\n" << import_usage;
        write_try_help("rovaimport", err);
        return 1;
    }
    if (o.help) {
        out << import_help;
        return 0;
    }
    if (o.version) {
        write_version("rovaimport", out);
        return 0;
    }
    try {
        return import(o, out, err);
    } catch (...) {
        // std::current_exception is valid only inside the handler, so the message is made here;
        // whatever was thrown ends as one line and status 1.
        err << "rovaimport: " << failure_message(std::current_exception()) << "\n";
        return 1;
    }
}
