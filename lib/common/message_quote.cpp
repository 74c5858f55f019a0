// SPDX-License-Identifier: Apache-2.0
#include "message_quote.h"

#include <cmath>
#include <cstdio>

#include "fortran_write.h"

// Makes text and numbers fit for a one-line message. quoted_text cuts first and escapes
// afterwards, so the limit counts bytes of the source and the result can be longer: 32 NUL bytes
// take 128 characters between the quotes.
std::string quoted_text(std::string_view text)
{
    std::string out = "\"";
    std::string_view shown = text.substr(0, quoted_prefix_length);
    for (char ch : shown) {
        // A plain char may be negative, and a byte such as 0xe9 would then be printed with its
        // sign extended instead of as two hex digits.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    out += '"';
    if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

std::string message_number(float v)
{
    if (std::isnan(v)) return "not a number";
    if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
    return free_number(v);
}
