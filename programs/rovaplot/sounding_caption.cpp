// SPDX-License-Identifier: Apache-2.0
#include "sounding_caption.h"

#include "file_error.h"
#include "file_tags.h"
#include "number_scan.h"
#include "text_lines.h"

namespace {

// The text with its blanks trimmed and every control character a blank.
std::string clean(std::string_view s)
{
    std::string out(trim_blanks(s));
    // Without the cast, bytes from 0x80 up, as in UTF-8 letters, would be negative where char is
    // signed and turn into blanks.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    // Trimmed again because control characters at the ends have only now become blanks.
    return std::string(trim_blanks(out));
}

}  // namespace

sounding_caption read_sounding_caption(const std::string& name)
{
    text_file f = open_text_file(name);
    text_line tag = require_line(f, "the file tag");
    if (!has_tag(tag.text, input_tag))
        throw file_error(name + ": not a sounding data file (line 1 should hold the tag " +
                         input_tag + " in columns 7-14)");
    text_line count = require_line(f, "the title and the number of readings");
    sounding_caption c;
    c.title = clean(std::string_view(count.text).substr(0, std::min<std::size_t>(40, count.text.size())));
    text_line line;
    for (int k = 3; k <= 5 && read_line(f, line); ++k) {
        std::string note = clean(line.text);
        if (!note.empty()) c.notes.push_back(note);
    }
    return c;
}
