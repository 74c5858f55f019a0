// SPDX-License-Identifier: Apache-2.0
#include "profile_import.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "column_names.h"
#include "file_error.h"
#include "file_save.h"
#include "form_file.h"
#include "form_ranges.h"
#include "import_table.h"
#include "profile_file.h"
#include "same_file.h"
#include "sounding_write.h"
#include "text_lines.h"

namespace {

namespace fs = std::filesystem;

// Imports a CSV table holding several soundings and writes a data file for each station, a profile
// file listing the stations and, on request, one form file shared by all. The table is first split
// into a small table for each station, with the header rows on top, so that the ordinary import
// can read it like a file of its own. The stations are ordered by position, and the profile keeps
// that order. All texts are built in memory and all names checked before any file is prepared, and
// all files are prepared before the first is committed. Problems that stop the import are thrown.
std::string lower(std::string s)
{
    // The parameter is unsigned char because tolower is undefined for the negative values a plain
    // char can have for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The column whose name, without a unit in brackets, is name; -1 if none.
int column_named(const csv_row& header, const std::string& name)
{
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        // "Position (m)" is cut at the bracket, loses its trailing blank and matches "position" in
        // any case. The name looked for must therefore come without a unit. When several columns
        // match, the first one wins.
        std::string n = header.fields[i].text;
        const std::size_t bracket = n.find_first_of("([");
        if (bracket != std::string::npos) n = n.substr(0, bracket);
        while (!n.empty() && n.back() == ' ') n.pop_back();
        if (lower(n) == lower(name)) return static_cast<int>(i);
    }
    return -1;
}

// True only when the whole text is one finite number: "12 m" stops at the blank and is refused, as
// is an empty field. The classic locale keeps the decimal point independent of the user's
// settings.
bool read_value(const std::string& text, double& out)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    return !text.empty() && in && in.peek() == std::char_traits<char>::eof() && std::isfinite(out);
}

std::string field(const csv_row& row, int column)
{
    // A row may be shorter than the header, and a column may be -1 for absent; both read as an
    // empty field.
    return column >= 0 && static_cast<std::size_t>(column) < row.fields.size()
               ? row.fields[static_cast<std::size_t>(column)].text
               : "";
}

// The folder of the profile file and its stations' files, made when it does
// not exist; refused when it cannot be, before anything is written. Returns
// the uppermost folder made ("" when none was).
fs::path make_profile_folder(const fs::path& folder)
{
    if (folder.empty()) return {};
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    if (fs::exists(fs::symlink_status(folder, ec)))
        throw file_error("the folder " + folder.string() + " of the profile file is not a folder");
    fs::path top = folder;
    while (!top.parent_path().empty() && top.parent_path() != top &&
           !fs::exists(fs::symlink_status(top.parent_path(), ec)))
        top = top.parent_path();
    if (!fs::create_directories(folder, ec) || ec)
        throw file_error("the folder " + folder.string() + " of the profile file does not exist and cannot be made" +
                         (ec ? ": " + ec.message() : std::string()));
    return top;
}

// The folders made for a run that then wrote nothing taken away again, from
// folder up to top, each only while it is empty.
void remove_made_folders(const fs::path& folder, const fs::path& top)
{
    std::error_code ec;
    for (fs::path p = folder; fs::is_empty(p, ec) && fs::remove(p, ec) && p != top; p = p.parent_path()) {
    }
}

// The x and y of a row, the same on every row of a station that gives them.
void station_coordinates(const std::string& name, const csv_row& row, int x_col, int y_col, station_rows& s)
{
    const std::string xt = field(row, x_col), yt = field(row, y_col);
    if (xt.empty() && yt.empty()) return;
    double x = 0, y = 0;
    if (!read_value(xt, x)) throw_line_error(name, row.line, "the x \"" + xt + "\" is not a number");
    if (!read_value(yt, y)) throw_line_error(name, row.line, "the y \"" + yt + "\" is not a number");
    if (s.has_xy && (x != s.x || y != s.y))
        throw_line_error(name, row.line, "station " + s.name + " has two places (x and y)");
    s.has_xy = true;
    s.x = x;
    s.y = y;
}

// Two stations whose files one folder cannot tell apart are refused.
void check_station_names(const import_options& o, const std::vector<station_rows>& stations, const fs::path& folder)
{
    std::vector<std::string> names;
    for (const station_rows& s : stations) names.push_back(s.name);
    if (std::string a, b; names_equal_but_case(names, a, b) && folder_ignores_case(folder.string()))
        throw file_error(o.csv + ": the stations " + a + " and " + b +
                         " differ only in the case of their letters, which the folder " +
                         (folder.empty() ? std::string(".") : folder.string()) +
                         " does not tell apart: their files would be one");
}

// A file to be written: its name, its text and what it is, for messages.
struct output {
    std::string name, text, what;
};

// What the import of every station gives before anything is written.
struct profile_outputs {
    std::vector<output> files;               // the stations' files, then the form and the profile file
    std::vector<std::string> station_lines;  // said once every file is in place
    std::vector<profile_station> rows;       // the profile file's rows
    settings form;                           // one form for all: the ranges of every station's
    bool has_form = false;
};

profile_station profile_row(const station_rows& s, const std::string& file)
{
    profile_station p;
    p.name = s.name;
    p.position = s.position;
    p.has_elevation = s.has_elevation;
    p.elevation = s.elevation;
    p.has_xy = s.has_xy;
    p.x = s.x;
    p.y = s.y;
    p.data = file;
    return p;
}

// The form settings of one station's readings taken into the one form:
// the first station's, widened by each station after it, which must have
// the same array and unit.
void widen_form(const import_options& o, const station_rows& s, const import_result& r, profile_outputs& p)
{
    settings one;
    std::string problem;
    if (!import_form_settings(r.data, o.nlayer, one, problem))
        throw file_error(o.csv + ": no form file written: station " + s.name + ": " + problem);
    if (!p.has_form) {
        p.form = one;
        p.has_form = true;
        return;
    }
    settings& form = p.form;
    if (one.array_type != form.array_type || one.input_type != form.input_type)
        throw file_error(o.csv + ": station " + s.name +
                         " has another array or unit than the stations before it; one form file cannot serve them all");
    form.xmin = std::min(form.xmin, one.xmin);
    form.xmax = std::max(form.xmax, one.xmax);
    form.ymin = std::min(form.ymin, one.ymin);
    form.ymax = std::max(form.ymax, one.ymax);
}

// One station's readings: its data file, its row of the profile file, its
// part of the form and the line that says what was written.
void import_station(const import_options& o, const fs::path& folder, const station_rows& s, profile_outputs& p,
                    std::ostream& err)
{
    import_request request = o.request;
    if (request.title.empty()) request.title = s.name;
    const import_result r = import_table(s.source, s.table, request);
    for (const std::string& w : r.warnings) err << "rovaimport: warning: " << w << "\n";
    const std::string file = s.name + ".crd";
    for (const std::string& cut : sounding_text_cuts(r.data))
        err << "rovaimport: warning: station " << s.name << ": " << cut << "\n";
    p.files.push_back({(folder / file).string(), sounding_text(r.data), "the data file of station " + s.name});
    p.rows.push_back(profile_row(s, file));
    if (!o.form.empty()) widen_form(o, s, r, p);
    std::ostringstream line;
    line << (folder / file).string() << ": " << r.data.rows.size() << (r.data.rows.size() == 1 ? " reading from " : " readings from ")
         << line_span(r.first_line, r.last_line) << " of " << s.source << ", station " << s.name
         << " at " << s.position << " m\n";
    p.station_lines.push_back(line.str());
}

// Every station's readings, one form for all and the profile file, each
// file's text made before any is written.
profile_outputs profile_files(const import_options& o, const std::vector<station_rows>& stations,
                              const fs::path& folder, std::ostream& err)
{
    profile_outputs p;
    for (const station_rows& s : stations) import_station(o, folder, s, p, err);
    if (!o.form.empty()) {
        const std::string form_file = fs::path(o.form).lexically_relative(folder.empty() ? "." : folder).string();
        for (profile_station& row : p.rows) row.form = form_file.empty() ? o.form : form_file;
        p.files.push_back({o.form, form_text(p.form), "the form file"});
    }
    p.files.push_back({o.data, profile_text(p.rows, o.crs), "the profile file"});
    return p;
}

// No file is the CSV file, and no two are one.
void check_distinct(const std::vector<output>& outputs, const std::string& csv)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (same_place(outputs[i].name, csv))
            throw file_error(outputs[i].what + " " + outputs[i].name + " is the CSV file itself; it would be overwritten");
        for (std::size_t j = 0; j < i; ++j)
            if (same_place(outputs[i].name, outputs[j].name))
                throw file_error(outputs[j].what + " and " + outputs[i].what + " are both " + outputs[i].name);
    }
}

// Every file prepared before any is renamed into place, in a folder made
// when it does not exist (taken away again when nothing could be written).
// True when the folder was made.
bool save_outputs(const std::vector<output>& outputs, const fs::path& folder)
{
    const fs::path made_top = make_profile_folder(folder);
    const bool made = !made_top.empty();
    for (const output& f : outputs) {
        std::string problem;
        if (!file_can_be_created(f.name, f.what, problem)) {
            if (made) remove_made_folders(folder, made_top);
            throw file_error(problem);
        }
    }
    std::vector<pending_file> pending(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::string problem;
        if (!file_prepare(outputs[i].text, outputs[i].name, outputs[i].what, pending[i], problem)) {
            for (std::size_t j = 0; j < i; ++j) file_discard(pending[j]);
            if (made) remove_made_folders(folder, made_top);
            throw file_error(outputs[i].what + " " + outputs[i].name + " was not written: " + problem);
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::string problem;
        if (!file_commit(pending[i], problem)) {
            for (std::size_t j = i + 1; j < outputs.size(); ++j) file_discard(pending[j]);
            throw file_error(outputs[i].what + " " + outputs[i].name + " was not written: " + problem +
                             (i > 0 ? " (the files before it were)" : ""));
        }
    }
    return made;
}

void write_profile_summary(const import_options& o, const fs::path& folder, bool made, const profile_outputs& p,
                           std::ostream& out)
{
    if (made) out << folder.string() << ": the folder did not exist and was made\n";
    for (const std::string& line : p.station_lines) out << line;
    out << o.data << ": a profile of " << p.rows.size() << " stations from " << p.rows.front().position
        << " to " << p.rows.back().position << " m\n";
    if (!o.form.empty())
        out << o.form << ": distances " << p.form.xmin << " to " << p.form.xmax << " m, apparent resistivities "
            << p.form.ymin << " to " << p.form.ymax << " ohm-m, " << o.nlayer << " layers\n";
}

// The columns of a profile sheet: the header's row and where each column is
// (-1 when the sheet has none).
struct profile_columns {
    std::size_t header = 0;
    int station = -1, position = -1, elevation = -1, x = -1, y = -1;
};

// The header: the first row that names a station column; the position
// column (none with spacing > 0), the elevation and x and y.
profile_columns columns_of_profile(const std::string& name, const csv_table& t, const std::string& position_column,
                                   double spacing)
{
    profile_columns c;
    c.header = t.rows.size();
    for (std::size_t r = 0; r < t.rows.size() && c.station < 0; ++r)
        for (std::size_t i = 0; i < t.rows[r].fields.size(); ++i)
            if (role_of_name(t.rows[r].fields[i].text) == column_role::station) {
                c.header = r;
                c.station = static_cast<int>(i);
                break;
            }
    if (c.station < 0)
        throw_file_error(name, "no column names the station (a header such as Station); a profile needs one");
    const csv_row& head = t.rows[c.header];
    if (spacing <= 0) {
        const std::string wanted = position_column.empty() ? "position" : position_column;
        c.position = column_named(head, wanted);
        if (c.position < 0)
            throw_line_error(name, head.line,
                             "no column is named " + wanted +
                                 "; name the column of the positions with --position, or give --spacing");
    }
    c.elevation = column_named(head, "elevation");
    c.x = column_named(head, "x");
    c.y = column_named(head, "y");
    if ((c.x < 0) != (c.y < 0))
        throw_line_error(name, head.line, c.x < 0 ? "there is a y column but no x column"
                                                  : "there is an x column but no y column");
    return c;
}

// The position of a row, the same on every row of its station.
void station_position(const std::string& name, const csv_row& row, int column, bool first, station_rows& s)
{
    double v = 0;
    const std::string text = field(row, column);
    if (!read_value(text, v)) throw_line_error(name, row.line, "the position \"" + text + "\" is not a number");
    if (first)
        s.position = v;
    else if (v != s.position)
        throw_line_error(name, row.line, "station " + s.name + " is at " + text +
                                             " here and elsewhere at another position");
}

// The elevation of a row that gives one, the same on every row of its
// station that does.
void station_elevation(const std::string& name, const csv_row& row, int column, station_rows& s)
{
    if (field(row, column).empty()) return;
    double v = 0;
    const std::string text = field(row, column);
    if (!read_value(text, v)) throw_line_error(name, row.line, "the elevation \"" + text + "\" is not a number");
    if (s.has_elevation && v != s.elevation)
        throw_line_error(name, row.line, "station " + s.name + " has two elevations");
    s.has_elevation = true;
    s.elevation = v;
}

// The stations ordered by position; two at one position are refused.
void sort_by_position(const std::string& name, std::vector<station_rows>& stations)
{
    std::stable_sort(stations.begin(), stations.end(),
                     [](const station_rows& a, const station_rows& b) { return a.position < b.position; });
    for (std::size_t i = 1; i < stations.size(); ++i)
        if (stations[i].position == stations[i - 1].position)
            throw_line_error(name, stations[i].line, "stations " + stations[i - 1].name + " and " +
                                                         stations[i].name + " are at the same position");
}

}  // namespace

std::vector<station_rows> split_stations(const std::string& name, const csv_table& t,
                                         const std::string& position_column, double spacing)
{
    const profile_columns c = columns_of_profile(name, t, position_column, spacing);
    std::vector<station_rows> out;
    std::map<std::string, std::size_t> index;
    for (std::size_t r = c.header + 1; r < t.rows.size(); ++r) {
        const csv_row& row = t.rows[r];
        const std::string station = field(row, c.station);
        auto [it, added] = index.try_emplace(station, out.size());
        if (added) {
            const std::string problem = station_name_problem(station);
            if (!problem.empty()) throw_line_error(name, row.line, problem);
            station_rows s;
            s.name = station;
            s.line = row.line;
            s.table.delimiter = t.delimiter;
            s.table.rows.assign(t.rows.begin(), t.rows.begin() + static_cast<long>(c.header) + 1);
            if (spacing > 0) s.position = spacing * static_cast<double>(out.size());
            out.push_back(s);
        }
        station_rows& s = out[it->second];
        s.table.rows.push_back(row);
        if (c.position >= 0) station_position(name, row, c.position, added, s);
        if (c.elevation >= 0) station_elevation(name, row, c.elevation, s);
        if (c.x >= 0) station_coordinates(name, row, c.x, c.y, s);
    }
    if (out.empty()) throw_file_error(name, "no station has a row below the header");
    sort_by_position(name, out);
    return out;
}

int import_profile(const import_options& o, const std::vector<station_rows>& stations, std::ostream& out,
                   std::ostream& err)
{
    if (same_place(o.csv, o.data))
        throw file_error("the profile file " + o.data + " is the CSV file itself; it would be overwritten");
    const fs::path folder = fs::path(o.data).parent_path();
    check_station_names(o, stations, folder);
    const profile_outputs p = profile_files(o, stations, folder, err);
    check_distinct(p.files, o.csv);
    const bool made = save_outputs(p.files, folder);
    write_profile_summary(o, folder, made, p, out);
    return 0;
}
