// SPDX-License-Identifier: Apache-2.0
// A text file read as lines. Lines may end in CR LF or LF; the CR is dropped,
// so it is never read as a column. The last line may lack its line end.
#pragma once

#include <string>
#include <vector>

struct text_file {
    std::string name;                // as given by the user, for messages
    std::vector<std::string> lines;  // without line ends
    int next = 0;                    // index of the next line to read (0-based)
};

// No file of the suite comes near this size; a larger one is refused before
// it is read, as is anything else than a plain file (a folder, a device such
// as /dev/zero, a pipe), which could otherwise be read without end.
inline constexpr std::size_t max_text_file_size = 16u << 20;

// Reads the whole file; throws file_error when it cannot be opened or read,
// is not a plain file or is larger than max_text_file_size.
text_file open_text_file(const std::string& path);
// The same, giving the file's bytes as they are.
std::string read_text_file(const std::string& path);
// All of standard input, read to its end, at most max_text_file_size bytes
// (a pipe or a terminal as well as a file); messages name it
// standard_input_name.
std::string read_standard_input();
inline constexpr const char* standard_input_name = "standard input";
// The same from text already in memory (name is used in messages). A DOS
// end-of-file mark (^Z) as the very last byte ends the text.
text_file text_file_from_string(const std::string& name, const std::string& text);

// One line of a file with its 1-based number, for fields and messages.
struct text_line {
    const std::string* file = nullptr;
    int number = 0;
    std::string text;
};

// Reads the next line; false at the end of the file.
bool read_line(text_file& f, text_line& out);
// Reads the next line; at the end of the file throws
// "<file> ended at line <n> while reading <what>" ("<file>: is empty" for a
// file without a line).
text_line require_line(text_file& f, const std::string& what);
// Number of the last line read (0 before the first).
inline int last_line_number(const text_file& f) { return f.next; }
