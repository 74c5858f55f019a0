// SPDX-License-Identifier: Apache-2.0
#include "text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "file_error.h"

// Turns the bytes of a file, of standard input or of memory into text, and text into numbered
// lines. open_text_file first reads the whole file through read_text_file, which closes its
// descriptor, and then splits the text here. read_line and require_line share the position f.next,
// which moves forward one line at each successful read. A text_line points at the name inside its
// text_file, so the text_file must outlive it.
text_file text_file_from_string(const std::string& name, const std::string& text)
{
    text_file f;
    f.name = name;
    std::size_t size = text.size();
    if (size > 0 && text[size - 1] == '\x1a') --size;
    std::size_t start = 0;
    // The text "a\r\nb" gives "a" (end 2, the CR cut off) and then "b", which ends at size. A
    // final LF adds no empty line, because start then equals size; "a\n\n" gives "a" and one empty
    // line.
    while (start < size) {
        std::size_t end = text.find('\n', start);
        if (end >= size) end = std::string::npos;
        std::size_t stop = end == std::string::npos ? size : end;
        std::size_t len = stop - start;
        // For an empty line stop equals start, so without the len check this would look at the
        // byte before the line, or before the text.
        if (len > 0 && text[stop - 1] == '\r') --len;
        f.lines.push_back(text.substr(start, len));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return f;
}

namespace {

// Closes the descriptor on every way out of open_text_file.
struct open_descriptor {
    int fd;
    ~open_descriptor() { close(fd); }
};

}  // namespace

std::string read_text_file(const std::string& path)
{
    if (path.empty()) throw file_error("an empty file name was given");
    // Not blocking, so that opening a pipe nobody writes to does not hang;
    // the kind of file is then taken from the open file itself.
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw_file_error(path, std::string("cannot be opened: ") + std::strerror(errno));
    // Taken only after open succeeded, so the destructor never closes -1; the throws below rely on
    // it.
    open_descriptor guard{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) throw_file_error(path, std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw_file_error(path, "is a folder, not a file");
    if (!S_ISREG(st.st_mode)) throw_file_error(path, "is not a plain file (a device, pipe or socket)");
    const std::string too_large = "is larger than " + std::to_string(max_text_file_size >> 20) +
                                  " MiB, more than any file of the suite can hold";
    if (static_cast<std::uintmax_t>(st.st_size) > max_text_file_size) throw_file_error(path, too_large);
    // The file may grow while it is read: one byte past the limit tells.
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char chunk[65536];
    // A file of exactly the limit gets one more read, which returns 0, and is accepted. Past the
    // limit the loop stops, at most one chunk (65536 bytes) over.
    while (text.size() <= max_text_file_size) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any byte came; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw_file_error(path, std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    if (text.size() > max_text_file_size) throw_file_error(path, too_large);
    return text;
}

std::string read_standard_input()
{
    const std::string name = standard_input_name;
    const std::string too_large = "holds more than " + std::to_string(max_text_file_size >> 20) +
                                  " MiB, more than any file of the suite can hold";
    std::string text;
    char chunk[65536];
    // A pipe tells no size beforehand, so the limit is checked on the bytes that have arrived.
    while (text.size() <= max_text_file_size) {
        ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw_file_error(name, std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    if (text.size() > max_text_file_size) throw_file_error(name, too_large);
    return text;
}

text_file open_text_file(const std::string& path) { return text_file_from_string(path, read_text_file(path)); }

bool read_line(text_file& f, text_line& out)
{
    // At the end out is left as it was.
    if (f.next >= static_cast<int>(f.lines.size())) return false;
    out.file = &f.name;
    out.text = f.lines[static_cast<std::size_t>(f.next)];
    ++f.next;
    // After the step f.next equals the 1-based number of the line just read: index 0 gives 1.
    out.number = f.next;
    return true;
}

text_line require_line(text_file& f, const std::string& what)
{
    text_line line;
    if (!read_line(f, line)) {
        if (f.lines.empty()) throw_file_error(f.name, "is empty");
        throw_end_error(f.name, last_line_number(f), what);
    }
    return line;
}
