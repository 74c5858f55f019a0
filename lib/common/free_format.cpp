// SPDX-License-Identifier: Apache-2.0
#include "free_format.h"

#include "file_error.h"
#include "number_scan.h"

// Splits text into items and collects a given count of numbers over as many lines as that takes.
// read_free fetches a line, scans its items in order and fetches another while numbers are
// missing. The views returned by free_items point into the text passed in, which has to outlive
// them.
std::vector<std::string_view> free_items(std::string_view text)
{
    std::vector<std::string_view> items;
    std::size_t i = 0;
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    while (i < text.size()) {
        while (i < text.size() && separator(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !separator(text[i])) ++i;
        // A run of separators gives no empty item: "1,,2" yields two items, not three.
        if (i > start) items.push_back(text.substr(start, i - start));
    }
    return items;
}

std::vector<float> read_free(text_file& f, int count, const std::string& what)
{
    std::vector<float> values;
    text_line line = require_line(f, what);
    for (;;) {
        for (std::string_view item : free_items(line.text)) {
            // Items past the count are not scanned, so with a count of 3 the line "1 2 3 end" is
            // accepted.
            if (static_cast<int>(values.size()) == count) break;
            float v = 0;
            scan_result r = scan_real_checked(item, 0, v);
            if (r != scan_result::number)
                throw_line_error(f.name, line.number,
                                 "expected a number for " + what + found_not_a_number(item, r));
            values.push_back(v);
        }
        if (static_cast<int>(values.size()) >= count) return values;
        line = require_line(f, what);
    }
}
