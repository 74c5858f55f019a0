#include "annotation.h"

#include <charconv>
#include <cmath>

#include "free_format.h"

std::string measurement_annotation(const measurement& m)
{
    std::string words;
    if (m.error > 0) {
        char buffer[32];
        // to_chars gives the shortest text that reads back as the same float.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, m.error).ptr;
        words += " err=" + std::string(buffer, end);
    }
    if (m.masked) words += " masked";
    return words.empty() ? "" : "  !" + words;
}

std::string read_annotation(std::string_view line, measurement& m)
{
    const std::size_t mark = line.find('!');
    if (mark == std::string_view::npos) return "";
    std::string problem;
    for (std::string_view word : free_items(line.substr(mark + 1))) {
        if (word == "masked") {
            m.masked = true;
        } else if (word.substr(0, 4) == "err=") {
            const std::string_view value = word.substr(4);
            float e = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), e);
            if (r.ec != std::errc{} || r.ptr != value.data() + value.size() || !std::isfinite(e) ||
                e < 0 || e > 1)
                problem = "the error \"" + std::string(value) +
                          "\" of the annotation should be a fraction from 0 to 1";
            else
                m.error = e;
        }
    }
    return problem;
}
