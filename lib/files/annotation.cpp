// SPDX-License-Identifier: Apache-2.0
#include "annotation.h"

#include <charconv>
#include <cmath>

#include "free_format.h"

namespace {

// The shortest text that reads back as the same float.
std::string shortest(float value)
{
    char buffer[32];
    // to_chars writes no terminating null, so the string is built from the two ends; 32 characters
    // hold any float in its shortest form.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The value of a word "name=value" as a finite float; false when it is not one.
bool word_value(std::string_view value, float& out)
{
    float v = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    // The number must fill the whole word, so "0.05x" is refused, and so are "inf" and "nan",
    // which from_chars itself accepts.
    if (r.ec != std::errc{} || r.ptr != value.data() + value.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

}  // namespace

// Each word brings its own leading blank, so an empty string here means that no mark is written
// either. A zero error or shift counts as absent.
std::string measurement_annotation(const measurement& m)
{
    std::string words;
    if (m.error > 0) words += " err=" + shortest(m.error);
    if (m.masked) words += " masked";
    if (m.shift > 0) words += " shifted=" + shortest(m.shift);
    return words.empty() ? "" : "  !" + words;
}

// Words are taken one by one, and a bad one does not stop the rest: "err=2 masked" returns a
// message and still sets the mask. With several bad words the last message is returned. Fields
// without a word keep the value they had in m.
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
            if (!word_value(value, e) || e < 0 || e > 1)
                problem = "the error \"" + std::string(value) +
                          "\" of the annotation should be a fraction from 0 to 1";
            else
                m.error = e;
        } else if (word.substr(0, 8) == "shifted=") {
            const std::string_view value = word.substr(8);
            float f = 0;
            // Zero is refused here, while "err=0" is accepted.
            if (!word_value(value, f) || f <= 0)
                problem = "the factor \"" + std::string(value) +
                          "\" of the annotation should be a positive number";
            else
                m.shift = f;
        }
    }
    return problem;
}
