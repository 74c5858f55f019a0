// SPDX-License-Identifier: Apache-2.0
// Reading, finding and laying out the stroke fonts.
#include "stroke_font.h"
#include "data_folder.h"
#include "file_error.h"
#include "message_quote.h"
#include "text_lines.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives false every time, so a caller can set the message and leave in one statement, `return
// fail(...)`.
bool fail(std::string& error, const std::string& path, int line, const std::string& what) {
    error = path + ":" + std::to_string(line) + ": " + what;
    return false;
}

// Font units of a glyph or a height: far more than any stroke font needs, and
// small enough that sums and the line height (height * 3 / 2) cannot overflow.
constexpr int max_font_units = 10000;

bool within_font_units(int v) { return v >= -max_font_units && v <= max_font_units; }

// stat follows symbolic links, so a link to a regular file counts, while a folder, a device or a
// missing path does not.
bool is_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes the folder from the /proc/self/exe link, so /opt/x/bin/prog gives /opt/x/bin. readlink
// writes no terminating zero, hence the string is built from the returned length. A failed call
// gives an empty string.
std::string executable_folder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

}  // namespace

// Parses into a local font and moves it to the caller's only after the last check, so a failed
// read leaves the caller's font as it was.
bool read_stroke_font(const std::string& path, stroke_font& font, std::string& error) {
    text_file in;
    try {
        in = open_text_file(path);
    } catch (const file_error& e) {
        error = e.what();
        return false;
    }
    stroke_font f;
    int line = 0;
    // The glyph now open, null between "end" and the next "char". It points into the fixed array
    // of f, so it stays valid while strokes are added.
    stroke_glyph* glyph = nullptr;
    bool magic = false;
    for (const std::string& text : in.lines) {
        ++line;
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string key;
        words >> key;
        if (!magic) {
            int version = 0;
            if (key != "ROVAFONT" || !(words >> version) || version != 1)
                return fail(error, path, line, "not a font file (no \"ROVAFONT 1\" line)");
            magic = true;
        } else if (key == "height" || key == "line") {
            int v = 0;
            // A number too large for int fails the extraction and is refused here as well.
            if (!(words >> v) || v <= 0 || v > max_font_units)
                return fail(error, path, line,
                            "expected a number from 1 to " + std::to_string(max_font_units) +
                                " after " + key);
            (key == "height" ? f.height : f.line_height) = v;
        } else if (key == "char") {
            int code = 0, left = 0, right = 0;
            if (glyph)
                return fail(error, path, line, "char before the end of the glyph before");
            // right may equal left, which gives a glyph that does not advance the pen.
            if (!(words >> code >> left >> right) || code < 0 || code > 255 || right < left ||
                !within_font_units(left) || !within_font_units(right))
                return fail(error, path, line, "expected: char <code 0-255> <left> <right>");
            glyph = &f.glyphs[static_cast<std::size_t>(code)];
            *glyph = stroke_glyph{true, left, right, {}};
        } else if (key == "s") {
            if (!glyph)
                return fail(error, path, line, "stroke outside a glyph");
            std::vector<int> v;
            int n = 0;
            while (words >> n)
                v.push_back(n);
            // A letter among the numbers stops the loop short of the end of the line, which eof()
            // reveals; "0 0 1" is refused for its odd count.
            if (!words.eof() || v.empty() || v.size() % 2 != 0)
                return fail(error, path, line, "expected x y pairs of whole numbers");
            if (!std::all_of(v.begin(), v.end(), within_font_units))
                return fail(error, path, line,
                            "a stroke point lies beyond " + std::to_string(max_font_units) +
                                " font units");
            std::vector<std::array<int, 2>> stroke;
            for (std::size_t i = 0; i < v.size(); i += 2)
                stroke.push_back({v[i], v[i + 1]});
            glyph->strokes.push_back(std::move(stroke));
        } else if (key == "end") {
            if (!glyph)
                return fail(error, path, line, "end outside a glyph");
            glyph = nullptr;
        } else {
            return fail(error, path, line, "unknown line " + quoted_text(key));
        }
    }
    if (!magic)
        return fail(error, path, line, "empty file");
    if (glyph)
        return fail(error, path, line, "file ends inside a glyph");
    // Checked only here because the height line may stand anywhere after the first. Zero can only
    // mean it never came, as values below 1 are refused.
    if (f.height == 0)
        return fail(error, path, line, "no height line");
    // Whole-number division: a height of 21 gives 31.
    if (f.line_height == 0)
        f.line_height = f.height * 3 / 2;
    std::size_t slash = path.rfind('/');
    f.name = slash == std::string::npos ? path : path.substr(slash + 1);
    font = std::move(f);
    return true;
}

std::string find_font_file(std::string_view name) {
    std::string n(name);
    if (n.empty())
        return {};
    if (n.find('/') != std::string::npos)
        return is_file(n) ? n : std::string{};
    std::vector<std::string> places{n};
    std::string exe = executable_folder();
    // With an empty folder the first path would become "/" + n and look in the root directory.
    if (!exe.empty()) {
        places.push_back(exe + "/" + n);
        // An install keeps its data beside its programs: <prefix>/bin and
        // <prefix>/share/rova, wherever the prefix was chosen.
        places.push_back(exe + "/../" + ROVA_DATA_SUBDIR + "/" + n);
    }
    places.push_back(std::string(ROVA_DATA_DIR) + "/" + n);
    for (const std::string& p : places)
        if (is_file(p))
            return p;
    return {};
}

// Works in two passes: the first places the strokes in font units and finds the ink's left and
// right edges, the second shifts and scales them, since the left edge is known only once every
// glyph is placed.
text_layout lay_out_text(const stroke_font& font, std::string_view text, float height,
                         float width_factor) {
    text_layout out;
    // A font that was never read has height 0, which would be a divisor below; the layout then
    // stays empty with zero sizes.
    if (font.height <= 0)
        return out;
    const float sy = height / static_cast<float>(font.height);
    const float sx = sy * width_factor;
    const stroke_glyph& blank = font.glyphs[' '];
    const int blank_advance = blank.present ? blank.right - blank.left : font.height / 2;

    float pen = 0;  // in font units
    float ink_min = 0, ink_max = 0;
    bool ink = false;
    for (char ch : text) {
        // Where char is signed, codes above 127 are negative and would index before the array
        // without this cast.
        const stroke_glyph& g = font.glyphs[static_cast<unsigned char>(ch)];
        if (!g.present) {
            pen += static_cast<float>(blank_advance);
            continue;
        }
        // Puts the glyph's left edge at the pen: with pen 10 and left -5 the origin is 15, and a
        // point at x -5 lands on 10.
        const float origin = pen - static_cast<float>(g.left);
        for (const auto& s : g.strokes) {
            std::vector<std::array<float, 2>> pts;
            for (const auto& p : s) {
                const float x = origin + static_cast<float>(p[0]);
                // The first point sets both edges; comparing it with the initial 0 would count the
                // empty space before the ink.
                ink_min = ink ? std::min(ink_min, x) : x;
                ink_max = ink ? std::max(ink_max, x) : x;
                ink = true;
                pts.push_back({x, static_cast<float>(p[1])});
            }
            out.strokes.push_back(std::move(pts));
        }
        pen += static_cast<float>(g.right - g.left);
    }
    // Text without ink, such as blanks alone, is as wide as its total advance.
    if (!ink) {
        ink_min = 0;
        ink_max = pen;
    }
    for (auto& s : out.strokes)
        for (auto& p : s) {
            // Moves the first ink to x 0, so leading blanks vanish. y is not shifted, which keeps
            // the base line at 0 and lets descenders go negative.
            p[0] = (p[0] - ink_min) * sx;
            p[1] = p[1] * sy;
        }
    out.width = (ink_max - ink_min) * sx;
    out.height = height;
    out.line_height = static_cast<float>(font.line_height) * sy;
    return out;
}
