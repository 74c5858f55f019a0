// SPDX-License-Identifier: Apache-2.0
// Makes the kit's fonts from Debian's font packages:
//   FONT1.FNT, FONT2.FNT  stroke fonts from Hershey .jhf files
//   CELL8X8.FNT           the 8 x 8 character-cell font from a PSF1 console font
// Usage: make_fonts <futural.jhf> <futuram.jhf> <console font .psf> <output folder>
// (make_fonts.sh runs it on the installed packages.)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each stroke font passes from a .jhf file through read_jhf into a list of glyphs, which
// write_font scales and writes as text. A glyph's place in that list is its character code less
// 32, so both functions depend on the list's order and on its 96 entries. The cell font takes a
// separate path through write_cells, which turns bitmap rows into hexadecimal. The three
// conversions run in turn, and the first failure ends the run.
struct glyph {
    int left = 0, right = 0;
    std::vector<std::vector<std::pair<int, int>>> strokes;  // Hershey units, y down
};

bool read_jhf(const std::string& path, std::vector<glyph>& glyphs) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "make_fonts: cannot open " << path << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 10)
            continue;
        const int count = std::stoi(line.substr(5, 3));
        // The count takes in the pair of side bounds, so the last index read below is 7 + 2 *
        // count; a count of 9 needs 26 characters.
        if (static_cast<int>(line.size()) < 8 + 2 * count) {
            std::cerr << "make_fonts: " << path << ":" << number << ": glyph shorter than its count\n";
            return false;
        }
        glyph g;
        // Coordinates are letters counted from 'R': 'J' gives -8, 'R' 0 and 'Z' 8.
        g.left = line[8] - 'R';
        g.right = line[9] - 'R';
        std::vector<std::pair<int, int>> stroke;
        // Pair 0 held the side bounds, so the points start at pair 1.
        for (int i = 1; i < count; ++i) {
            const char a = line[static_cast<std::size_t>(8 + 2 * i)];
            const char b = line[static_cast<std::size_t>(9 + 2 * i)];
            if (a == ' ' && b == 'R') {
                // A pen lift with no points before it adds no empty stroke.
                if (!stroke.empty())
                    g.strokes.push_back(stroke);
                stroke.clear();
            } else {
                stroke.emplace_back(a - 'R', b - 'R');
            }
        }
        // No pen lift follows the last stroke, so it is stored here.
        if (!stroke.empty())
            g.strokes.push_back(stroke);
        // A glyph without strokes, such as a space, is kept too; dropping it would shift the codes
        // of all later glyphs.
        glyphs.push_back(g);
    }
    if (glyphs.size() != 96) {
        std::cerr << "make_fonts: " << path << ": expected 96 glyphs (codes 32 to 127), found "
                  << glyphs.size() << "\n";
        return false;
    }
    return true;
}

// The kit's fonts are narrower than the Hershey originals: three quarters of
// their width, which is what the button boxes and the axis ends leave room
// for. Units are scaled (x by 3, y by 4) so that they stay whole numbers.
constexpr int x_units = 3, y_units = 4;

// Base line and cap height from the capital H: its lowest and highest points.
bool write_font(const std::string& source, const std::string& out_path, const std::string& title) {
    std::vector<glyph> glyphs;
    // The source is read before the output is opened, so a refused source leaves an existing font
    // file untouched.
    if (!read_jhf(source, glyphs))
        return false;
    const glyph& h = glyphs['H' - 32];
    // The start values lie outside any character's distance from 'R', so the first point of the H
    // replaces both. As y runs down, the top is the smallest value.
    int top = 1000, base = -1000;
    for (const auto& s : h.strokes)
        for (const auto& p : s) {
            top = std::min(top, p.second);
            base = std::max(base, p.second);
        }
    std::ofstream out(out_path);
    // With an H from -12 to 9 the height is 21 * 4 = 84 and the line step 126. A source without a
    // slash is named whole, because npos + 1 is 0.
    out << "ROVAFONT 1\n"
        << "# " << title << "\n"
        << "# Converted by fonts/make_fonts.cpp from " << source.substr(source.rfind('/') + 1)
        << " of Debian's hershey-fonts-data.\n"
        << "# The Hershey Fonts were originally created by Dr. A. V. Hershey while working at\n"
        << "# the U. S. National Bureau of Standards. The format of the Font data in the\n"
        << "# source distribution was originally created by James Hurt, Cognition, Inc.,\n"
        << "# 900 Technology Park Drive, Billerica, MA 01821. See README.md beside this file.\n"
        << "# Narrowed to three quarters of the original width.\n"
        << "height " << (base - top) * y_units << "\n"
        << "line " << (base - top) * y_units * 3 / 2 << "\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const glyph& g = glyphs[i];
        out << "char " << i + 32 << " " << g.left * x_units << " " << g.right * x_units << "\n";
        for (const auto& s : g.strokes) {
            // Heights are turned to run up from the base line: with a base of 9, a point at y =
            // -12 becomes 84 and one at 16, below the line, -28.
            out << "s";
            for (const auto& p : s)
                out << " " << p.first * x_units << " " << (base - p.second) * y_units;
            out << "\n";
        }
        out << "end\n";
    }
    return static_cast<bool>(out);
}

bool write_cells(const std::string& psf, const std::string& out_path) {
    std::ifstream in(psf, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    // The size test comes first so that the header bytes exist when they are read; a file that
    // cannot be opened gives no bytes and is refused here as well.
    if (b.size() < 4 + 256 * 8 || b[0] != 0x36 || b[1] != 0x04 || b[3] != 8) {
        std::cerr << "make_fonts: " << psf << " is not an uncompressed PSF1 font of 8 x 8 cells\n";
        return false;
    }
    std::ofstream out(out_path);
    out << "# The 8 x 8 character-cell font of the graphics kit: 256 glyphs, one a\n"
        << "# line, eight rows top first as hexadecimal bytes, leftmost pixel in the\n"
        << "# high bit. Converted by make_fonts.cpp from lat1-08.psf of Debian's\n"
        << "# console-data (Latin-1 console font by H. Peter Anvin, GNU General Public\n"
        << "# License version 2; see README.md). A data file the programs read at run\n"
        << "# time, not a part of them.\n";
    // Row r of glyph c is at 4 + c * 8 + r, after the four header bytes: glyph 65 takes bytes 524
    // to 531.
    for (int c = 0; c < 256; ++c) {
        for (int r = 0; r < 8; ++r) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x", b[static_cast<std::size_t>(4 + c * 8 + r)]);
            out << hex << (r < 7 ? " " : "\n");
        }
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make_fonts <futural.jhf> <futuram.jhf> <console font .psf> <output folder>\n";
        return 1;
    }
    const std::string dir = argv[4];
    const bool ok = write_font(argv[1], dir + "/FONT1.FNT", "FONT1.FNT: simplex sans-serif (axis numbers)") &&
                    write_font(argv[2], dir + "/FONT2.FNT", "FONT2.FNT: duplex sans-serif (buttons)") &&
                    write_cells(argv[3], dir + "/CELL8X8.FNT");
    return ok ? 0 : 1;
}
