// SPDX-License-Identifier: Apache-2.0
// The 8 x 8 character-cell font of both devices, read from its data file
// (fonts/README.md tells where it comes from) the first time a cell is drawn.
#include "kit_internal.h"
#include "stroke_font.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Supplies the eight bytes of a character cell's glyph from a table of 256 read out of a text
// file. The first call of cell_glyph runs load_cell_font, which finds the file and lets
// read_cell_font parse it; later calls use the same table. When that fails, one message goes to
// standard error and the table stays zero, so the program runs on with blank glyphs.
struct cell_font {
    std::uint8_t glyphs[256][8] = {};
};

const char* const cell_font_name = "CELL8X8.FNT";

cell_font load_cell_font() {
    cell_font f;
    std::string error;
    const std::string path = find_font_file(cell_font_name);
    if (path.empty())
        error = std::string("font file ") + cell_font_name +
                " not found (looked in the current folder, beside the program and in " +
                ROVA_DATA_DIR + ")";
    else
        read_cell_font(path, f.glyphs, error);
    if (!error.empty())
        std::fprintf(stderr, "%s: %s; the text of the character cells is not drawn\n",
                     program_invocation_short_name, error.c_str());
    return f;
}

}  // namespace

// Parses into a local table and copies it out only at the end, so a failure leaves glyphs
// unchanged and puts the reason in error.
bool read_cell_font(const std::string& path, std::uint8_t (&glyphs)[256][8], std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::uint8_t read[256][8] = {};
    std::string text;
    int line = 0, count = 0;
    while (std::getline(in, text)) {
        // Comments and empty lines count too, so messages give the line an editor shows.
        ++line;
        if (text.empty() || text[0] == '#')
            continue;
        // Checked before the row is parsed, since read[256] would lie outside the table.
        if (count == 256) {
            error = path + ":" + std::to_string(line) + ": more than 256 glyphs";
            return false;
        }
        std::istringstream row(text);
        for (int r = 0; r < 8; ++r) {
            std::string hex;
            unsigned value = 0;
            char* end = nullptr;
            if (row >> hex)
                value = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
            // A missing field leaves hex empty and fails on its size. "7E" passes; "7G" stops at
            // the G; "-1" parses whole but wraps to a value over 0xff.
            if (hex.size() != 2 || !end || *end != '\0' || value > 0xff) {
                error = path + ":" + std::to_string(line) + ": eight bytes in hexadecimal expected";
                return false;
            }
            read[count][r] = static_cast<std::uint8_t>(value);
        }
        std::string extra;
        if (row >> extra) {
            error = path + ":" + std::to_string(line) + ": eight bytes in hexadecimal expected";
            return false;
        }
        ++count;
    }
    if (count != 256) {
        error = path + ":" + std::to_string(line) + ": " + std::to_string(count) +
                " glyphs, 256 expected";
        return false;
    }
    std::copy(&read[0][0], &read[0][0] + 256 * 8, &glyphs[0][0]);
    return true;
}

// The static is initialised once, even with several threads, and the pointer stays valid for the
// rest of the run. An unsigned char cannot index past 255.
const std::uint8_t* cell_glyph(unsigned char code) {
    static const cell_font font = load_cell_font();
    return font.glyphs[code];
}
