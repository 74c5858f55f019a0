// SPDX-License-Identifier: Apache-2.0
#include "profile_file.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include "file_error.h"
#include "message_quote.h"
#include "number_scan.h"
#include "text_lines.h"

namespace {

enum column { station, position, elevation, data, form, fix, x, y, crs, unknown };

column column_of(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* const names[] = {"station", "position", "elevation", "data", "form", "fix", "x", "y", "crs"};
    for (int i = 0; i < unknown; ++i)
        if (name == names[i]) return static_cast<column>(i);
    return unknown;
}

// Gives one field more than there are delimiters, empty ones included: "a,,b" gives three, "a,"
// gives two and an empty line one.
std::vector<std::string> split(const std::string& line, char delimiter)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(delimiter, start);
        // At the last field end is npos; the length is then far too large and substr cuts it at
        // the end of the line.
        out.emplace_back(trim_blanks(std::string_view(line).substr(start, end - start)));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

bool skipped(const std::string& text)
{
    const std::string_view t = trim_blanks(text);
    return t.empty() || t.front() == '#';
}

// A number of a field: the whole field, finite.
bool read_double(const std::string& text, double& out)
{
    if (text.empty()) return false;
    std::istringstream in(text);
    // The classic locale keeps the point as decimal sign whatever the global locale is.
    in.imbue(std::locale::classic());
    in >> out;
    // The peek refuses a number with something after it, such as "12m". The stream is tested
    // before it, since a peek at the end of the input can itself set the fail bit.
    return in && in.peek() == std::char_traits<char>::eof() && std::isfinite(out);
}

// The held list of a row: names separated by commas, semicolons or blanks.
std::string held_list(const std::string& text)
{
    std::string out;
    std::string word;
    // Empty words are dropped, so a run of separators counts as one: "r2, d1;" becomes "r2,d1".
    auto flush = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += ',';
        out += word;
        word.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t')
            flush();
        else
            word += c;
    }
    // The last word has no separator after it to flush it.
    flush();
    return out;
}

}  // namespace

std::string station_name_problem(const std::string& name)
{
    if (name.empty()) return "the station name is empty";
    if (name == "." || name == "..")
        return "the station name \"" + name + "\" cannot be a file name";
    if (name.size() > 64) return "the station name \"" + name.substr(0, 64) + "...\" is longer than 64 characters";
    if (name.front() == '-' || name.front() == ' ')
        return "the station name \"" + name + "\" starts with '" + name.front() +
               "'; a file name made of it would be taken for an option or lose its blank";
    if (name.front() == '#')
        return "the station name \"" + name +
               "\" starts with '#'; a profile file would take its row for a comment";
    if (name.back() == ' ')
        return "the station name \"" + name + "\" ends with a blank, which a profile file does not keep";
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            return "the station name \"" + name +
                   "\" holds a path separator; station names become file names in the output folder";
        if (c < 0x20 || c == 0x7f) return "the station name holds a control character";
    }
    return "";
}

profile read_profile(const std::string& name)
{
    text_file f = open_text_file(name);
    profile p;
    p.name = name;
    p.folder = std::filesystem::path(name).parent_path().string();

    text_line line;
    bool have_header = false;
    char delimiter = '\t';
    std::vector<column> columns;
    std::set<std::string> names;
    while (read_line(f, line)) {
        if (skipped(line.text)) {
            if (have_header && !trim_blanks(line.text).empty()) {
                if (p.comment_lines.empty()) p.first_comment = line.text;
                p.comment_lines.push_back(line.number);
            }
            continue;
        }
        if (!have_header) {
            have_header = true;
            delimiter = line.text.find('\t') != std::string::npos ? '\t' : ',';
            bool seen[unknown] = {};
            for (const std::string& c : split(line.text, delimiter)) {
                const column k = column_of(c);
                if (k == unknown)
                    throw_line_error(name, line.number,
                                     "the column \"" + c + "\" is not known (the columns are "
                                     "station, position, elevation, data, form, fix, x, y and crs)");
                if (seen[k]) throw_line_error(name, line.number, "the column " + c + " is named twice");
                seen[k] = true;
                columns.push_back(k);
            }
            for (column k : {station, position, data})
                if (!seen[k])
                    throw_line_error(name, line.number,
                                     std::string("the header names no ") +
                                         (k == station ? "station" : k == position ? "position" : "data") +
                                         " column (the header is the first line that is not a comment)");
            continue;
        }
        const std::vector<std::string> fields = split(line.text, delimiter);
        if (fields.size() != columns.size())
            throw_line_error(name, line.number,
                             "the row holds " + std::to_string(fields.size()) + " fields, the header " +
                                 std::to_string(columns.size()));
        profile_station s;
        s.line = line.number;
        int coordinates = 0;  // of x and y
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string& v = fields[i];
            switch (columns[i]) {
            case station: s.name = v; break;
            case position:
                if (!read_double(v, s.position))
                    throw_line_error(name, line.number, "the position \"" + v + "\" is not a number");
                break;
            case elevation:
                if (v.empty()) break;
                if (!read_double(v, s.elevation))
                    throw_line_error(name, line.number, "the elevation \"" + v + "\" is not a number");
                s.has_elevation = true;
                break;
            case data:
            case form:
                // The table written of a profile is tab-separated: a tab or another
                // control character in a file's name would not read back.
                for (const char ch : v)
                    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
                        throw_line_error(name, line.number,
                                         std::string("the ") + (columns[i] == data ? "data" : "form") +
                                             " file's name holds a control character");
                (columns[i] == data ? s.data : s.form) = v;
                break;
            case fix: s.fix = held_list(v); break;
            case x:
            case y: {
                if (v.empty()) break;
                double& c = columns[i] == x ? s.x : s.y;
                if (!read_double(v, c))
                    throw_line_error(name, line.number, std::string("the ") + (columns[i] == x ? "x" : "y") +
                                                            " \"" + v + "\" is not a number");
                ++coordinates;
                break;
            }
            case crs:
                if (v.empty()) break;
                if (!p.crs.empty() && v != p.crs)
                    throw_line_error(name, line.number, "the crs " + v + " is not the " + p.crs +
                                                            " of the rows above; a profile has one");
                p.crs = v;
                break;
            case unknown: break;
            }
        }
        if (coordinates == 1)
            throw_line_error(name, line.number, "the station " + s.name + " has an x or a y but not both");
        s.has_xy = coordinates == 2;
        const std::string problem = station_name_problem(s.name);
        if (!problem.empty()) throw_line_error(name, line.number, problem);
        if (!names.insert(s.name).second)
            throw_line_error(name, line.number, "the station " + s.name + " is named twice");
        if (s.data.empty())
            throw_line_error(name, line.number, "the station " + s.name + " names no data file");
        if (!p.stations.empty() && !(s.position > p.stations.back().position))
            throw_line_error(name, line.number,
                             "the position of " + s.name + " does not increase on that of " +
                                 p.stations.back().name + " (the stations are listed along the line)");
        p.stations.push_back(s);
    }
    if (!have_header) throw_file_error(name, "the profile file holds no header and no station");
    if (p.stations.empty()) throw_file_error(name, "the profile file holds no station");
    return p;
}

std::string profile_path(const profile& p, const std::string& file)
{
    const std::filesystem::path f(file);
    // The folder is empty when the profile itself was given as a bare file name; its files are
    // then relative to the working directory as well.
    if (f.is_absolute() || p.folder.empty()) return file;
    return (std::filesystem::path(p.folder) / f).string();
}

std::string profile_text(const std::vector<profile_station>& stations, const std::string& crs)
{
    bool elevation = false, form = false, fix = false, xy = false;
    for (const profile_station& s : stations) {
        elevation = elevation || s.has_elevation;
        form = form || !s.form.empty();
        fix = fix || !s.fix.empty();
        xy = xy || s.has_xy;
    }
    // Coordinates in the shortest text that reads back (a northing needs
    // more digits than a position).
    auto coordinate = [](double v) {
        char buffer[32];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    };
    // Positions and elevations too, so that a profile reads back as written.
    const auto number = coordinate;
    std::string out = "station\tposition";
    if (elevation) out += "\televation";
    out += "\tdata";
    if (form) out += "\tform";
    if (fix) out += "\tfix";
    if (xy) out += "\tx\ty";
    if (!crs.empty()) out += "\tcrs";
    out += '\n';
    for (const profile_station& s : stations) {
        out += s.name + '\t' + number(s.position);
        if (elevation) out += '\t' + (s.has_elevation ? number(s.elevation) : std::string());
        out += '\t' + s.data;
        if (form) out += '\t' + s.form;
        if (fix) out += '\t' + s.fix;
        if (xy) out += s.has_xy ? '\t' + coordinate(s.x) + '\t' + coordinate(s.y) : std::string("\t\t");
        if (!crs.empty()) out += '\t' + crs;
        out += '\n';
    }
    return out;
}

std::string profile_skipped_text(const profile& p)
{
    if (p.comment_lines.empty()) return "";
    const std::size_t n = p.comment_lines.size();
    std::string lines;
    for (std::size_t i = 0; i < n && i < 10; ++i)
        lines += (i == 0 ? "" : ", ") + std::to_string(p.comment_lines[i]);
    if (n > 10) lines += ", ...";
    return p.name + ": " + std::to_string(p.stations.size()) + " stations read; " +
           (n == 1 ? "line " : std::to_string(n) + " lines (") + lines + (n == 1 ? "" : ")") +
           " skipped as " + (n == 1 ? "a comment" : "comments") + ", the first: " +
           quoted_text(p.first_comment);
}
