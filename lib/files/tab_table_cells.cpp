// SPDX-License-Identifier: Apache-2.0
#include "tab_table_cells.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string_view>

#include "file_error.h"
#include "number_scan.h"

std::string tab_table_number(double v)
{
    std::ostringstream o;
    o.imbue(std::locale::classic());
    o.precision(7);
    o << v;
    return o.str();
}

std::vector<std::string> tab_table_cells(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.emplace_back(trim_blanks(std::string_view(line).substr(start, tab - start)));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

double tab_table_read_number(const text_line& line, const std::string& text, const char* what)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (text.empty() || !in || in.peek() != std::char_traits<char>::eof() || !std::isfinite(v))
        throw_line_error(*line.file, line.number,
                         std::string("expected a number as the ") + what + ", found \"" + text + "\"");
    return v;
}
