/*
 * Loads a whole text into memory as lines and hands them out in order. open_text_file reads the
 * bytes and text_file_from_string splits them; read_line then advances the shared position f.next,
 * and require_line turns running out of lines into an error. Each line handed out points to its
 * text_file's name, so the text_file must outlive it.
 */
#include "text_lines.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "file_error.h"

text_file text_file_from_string(const std::string& name, const std::string& text)
{
    text_file f;
    f.name = name;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t stop = end == std::string::npos ? text.size() : end;
        std::size_t len = stop - start;
        // Drops the '\r' of a Windows line end, since the file is read in binary.
        if (len > 0 && text[stop - 1] == '\r') --len;
        f.lines.push_back(text.substr(start, len));
        // A final '\n' adds no empty line: "a\nb\n" gives two lines.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return f;
}

text_file open_text_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw_file_error(path, std::string("cannot be opened: ") + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw_file_error(path, "cannot be read");
    return text_file_from_string(path, text.str());
}

bool read_line(text_file& f, text_line& out)
{
    if (f.next >= static_cast<int>(f.lines.size())) return false;
    out.file = &f.name;
    out.text = f.lines[static_cast<std::size_t>(f.next)];
    ++f.next;
    out.number = f.next;
    return true;
}

text_line require_line(text_file& f, const std::string& what)
{
    text_line line;
    if (!read_line(f, line)) throw_end_error(f.name, last_line_number(f), what);
    return line;
}
