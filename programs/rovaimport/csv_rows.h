// SPDX-License-Identifier: Apache-2.0
// Delimited text read as rows of fields, through libcsv. The delimiter (tab,
// semicolon or comma) is found from the first line with content; fields may
// be quoted; lines may end in CR LF, LF or CR; a UTF-8 byte-order mark at the
// start and a DOS end-of-file mark (^Z) at the end are dropped. Blank lines,
// comment lines (whose first character other than a blank is '#') and rows
// whose fields are all blank are skipped.
#pragma once

#include <string>
#include <vector>

struct csv_field {
    std::string text;  // blanks at both ends removed
    int line = 0;      // the line of the file where the field ends
};

struct csv_row {
    int line = 0;  // the line of the file where the row starts
    std::vector<csv_field> fields;
};

struct csv_table {
    char delimiter = ',';
    std::vector<csv_row> rows;
};

// The delimiter of text: a tab when the first line with content has one
// outside quotes, else a semicolon when it has one, else a comma.
char csv_delimiter(const std::string& text);

// Reads text (name is used in messages). Throws file_error for a quoted
// field that is never closed, naming the line where it opened, and for
// text that holds NUL bytes (a binary file).
csv_table csv_read(const std::string& name, const std::string& text);
