// SPDX-License-Identifier: Apache-2.0
// Stroke fonts in the project's own text format (FONT1.FNT, FONT2.FNT):
//
//   ROVAFONT 1
//   height <units from the base line to the top of capitals and digits>
//   line <units from one base line to the next>
//   char <code> <left> <right>      one glyph; it advances right - left
//   s <x> <y> <x> <y> ...           one stroke, a polyline, y upward from
//   end                             the base line, x from the glyph origin
//
// Lines starting with '#' are comments. Codes without a glyph draw nothing
// and advance by the width of a blank.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct stroke_glyph {
    bool present = false;
    int left = 0, right = 0;
    std::vector<std::vector<std::array<int, 2>>> strokes;
};

struct stroke_font {
    std::string name;
    int height = 0;       // capitals and digits
    int line_height = 0;
    std::array<stroke_glyph, 256> glyphs;
};

// Reads a font file; on failure returns false and a message naming the file
// and the line.
bool read_stroke_font(const std::string& path, stroke_font& font, std::string& error);

// The file to open for a font name: the name itself when it holds a '/', else
// the first existing file of that name in the current directory, beside the
// executable, then in the installed data folder. Empty when none exists.
std::string find_font_file(std::string_view name);

// A text laid out in world units: polylines, origin at the lower-left corner
// of the text (left edge of its first ink, base line), before rotation.
struct text_layout {
    std::vector<std::vector<std::array<float, 2>>> strokes;
    float width = 0, height = 0, line_height = 0;
};
text_layout lay_out_text(const stroke_font& font, std::string_view text, float height,
                         float width_factor);
