// SPDX-License-Identifier: Apache-2.0
#include "csv_rows.h"

#include <csv.h>

#include <string_view>

#include "file_error.h"
#include "number_scan.h"

namespace {

// The physical lines of text, without their line ends (CR LF, LF or CR).
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The text without a UTF-8 byte-order mark at its start and a DOS
// end-of-file mark (^Z) as its last byte.
std::string_view without_marks(std::string_view text)
{
    if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
    if (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
    return text;
}

bool is_skipped_line(std::string_view line)
{
    std::string_view t = trim_blanks(line);
    return t.empty() || t.front() == '#';
}

// The state the parser's callbacks fill.
struct reader {
    csv_table table;
    csv_row row;
    int line = 0;              // the line being fed to the parser
    bool row_ended = true;     // no row is open
};

void on_field(void* data, std::size_t len, void* user)
{
    reader& r = *static_cast<reader*>(user);
    std::string_view text = data ? std::string_view(static_cast<const char*>(data), len) : "";
    r.row.fields.push_back({std::string(trim_blanks(text)), r.line});
    r.row_ended = false;
}

void on_row_end(int, void* user)
{
    reader& r = *static_cast<reader*>(user);
    bool blank = true;
    for (const csv_field& f : r.row.fields) blank = blank && f.text.empty();
    if (!blank) r.table.rows.push_back(r.row);
    r.row.fields.clear();
    r.row_ended = true;
}

// Only the blank is trimmed around fields: a tab may be the delimiter.
int is_blank(unsigned char c) { return c == ' '; }

}  // namespace

char csv_delimiter(const std::string& text)
{
    for (std::string_view line : split_lines(without_marks(text))) {
        if (is_skipped_line(line)) continue;
        bool quoted = false, semicolon = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            else if (!quoted && c == '\t') return '\t';
            else if (!quoted && c == ';') semicolon = true;
        }
        return semicolon ? ';' : ',';
    }
    return ',';
}

csv_table csv_read(const std::string& name, const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        throw_file_error(name, "not delimited text but a binary file (a spreadsheet's own file?); save the sheet as CSV");
    reader r;
    r.table.delimiter = csv_delimiter(text);
    csv_parser p;
    if (csv_init(&p, 0) != 0) throw_file_error(name, "out of memory");
    csv_set_delim(&p, static_cast<unsigned char>(r.table.delimiter));
    csv_set_space_func(&p, is_blank);

    int row_start = 0;
    std::string fed;
    std::vector<std::string_view> lines = split_lines(without_marks(text));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        r.line = static_cast<int>(i) + 1;
        // Between rows, blank and comment lines never reach the parser: a
        // quote in a comment must not open a field.
        if (r.row_ended) {
            if (is_skipped_line(lines[i])) continue;
            row_start = r.line;
            r.row.line = row_start;
        }
        fed.assign(lines[i]);
        fed += '\n';
        // A line with content either ends its row at the line end or leaves
        // a quoted field open.
        r.row_ended = false;
        if (csv_parse(&p, fed.data(), fed.size(), on_field, on_row_end, &r) != fed.size()) {
            std::string why = csv_strerror(csv_error(&p));
            csv_free(&p);
            throw_line_error(name, r.line, "cannot be read: " + why);
        }
    }
    bool open_quote = !r.row_ended;
    csv_free(&p);
    if (open_quote) throw_line_error(name, row_start, "a quoted field opens here and is never closed");
    return r.table;
}
