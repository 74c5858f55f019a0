// SPDX-License-Identifier: Apache-2.0
#include "figure_parts.h"

#include <utility>
#include <vector>

namespace figure_parts {

// Measures and draws text on a cairo context, in sizes relative to the layout's em. text_width
// sets the font through use_font and measures; wrap, fitted_title and put_text rest on its widths,
// so wrapping, cutting and alignment agree with what is drawn. Strings are cleaned by valid_utf8
// before cairo gets them, because invalid UTF-8 would put the context into a lasting error state.
// Measuring leaves its font set on the context.
std::string valid_utf8(const std::string& s)
{
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14, so 3. A
        // continuation byte such as 0x80 matches no case and gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
        if (ok && n > 1) {
            // No overlong forms, surrogates or values beyond U+10FFFF.
            unsigned long cp = c & (0x7f >> n);
            for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
            // Indexed by length: 0xC0 0x80 decodes to 0, below least[2] = 0x80, so it is refused
            // as overlong.
            const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[n] && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff);
        }
        // The callers pass c_str() to cairo, where a zero byte would cut off the rest.
        if (c == 0) ok = false;
        if (ok) {
            out.append(s, i, n);
            i += n;
        } else {
            out += "\ufffd";
            // One byte is skipped, not n, so a good character right after a broken start is kept.
            ++i;
        }
    }
    return out;
}

// Text metrics not rounded to the pixel grid, so a PNG and a PDF of one
// figure measure their text alike.
void use_font(cairo_t* cr, const figure_layout& l, const text_style& t)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, font_family,
                           t.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size * l.em);
}

double text_width(cairo_t* cr, const figure_layout& l, const std::string& s, const text_style& t)
{
    use_font(cr, l, t);
    cairo_text_extents_t e;
    cairo_text_extents(cr, valid_utf8(s).c_str(), &e);
    return e.x_advance;
}

void put_text(cairo_t* cr, const figure_layout& l, const std::string& s, double x, double y,
              const text_style& t, align how, double angle)
{
    double w = text_width(cr, l, s, t);
    double dx = how == align::left ? 0 : how == align::centre ? -w / 2 : -w;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // With y growing downwards cairo turns positive angles clockwise, hence the minus sign.
    cairo_rotate(cr, -angle);
    cairo_move_to(cr, dx, 0);
    set(cr, t.c);
    cairo_show_text(cr, valid_utf8(s).c_str());
    cairo_restore(cr);
}

std::vector<std::string> wrap(cairo_t* cr, const figure_layout& l, const std::string& s,
                              const text_style& t, double width)
{
    std::vector<std::string> lines;
    std::string line, word;
    auto flush_word = [&] {
        if (word.empty()) return;
        std::string longer = line.empty() ? word : line + " " + word;
        // A word wider than width is not split; it gets a line to itself.
        if (!line.empty() && text_width(cr, l, longer, t) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        word.clear();
    };
    for (char c : s) {
        if (c == ' ') flush_word();
        else word += c;
    }
    flush_word();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The cut is found by halving, so a title of any length takes a few
// measurements: first among the ends of its words, then, when not even the
// first word fits, among the ends of its characters.
std::string fitted_title(cairo_t* cr, const figure_layout& l, const std::string& text,
                         const text_style& t, double room)
{
    const std::string whole = valid_utf8(text);
    if (text_width(cr, l, whole, t) <= room) return whole;
    auto longest = [&](const std::vector<std::size_t>& ends) {
        // ends: byte lengths of the starts that may be cut to, ascending
        std::size_t fits = 0, too_wide = ends.size() + 1;  // counts of ends: fits with the ellipsis, does not
        auto cut = [&](std::size_t k) { return whole.substr(0, k ? ends[k - 1] : 0) + "\u2026"; };
        while (too_wide - fits > 1) {
            const std::size_t mid = fits + (too_wide - fits) / 2;
            if (text_width(cr, l, cut(mid), t) <= room) fits = mid;
            else too_wide = mid;
        }
        return std::pair<std::size_t, std::string>{fits, cut(fits)};
    };
    std::vector<std::size_t> words;  // before each blank that follows a word
    for (std::size_t i = 1; i < whole.size(); ++i)
        if (whole[i] == ' ' && whole[i - 1] != ' ') words.push_back(i);
    if (auto [k, cut] = longest(words); k > 0) {
        // A comma or a colon before the cut goes: "VES 7, line B…", not "VES 7,…".
        std::string start = cut.substr(0, cut.size() - 3);
        while (!start.empty() && (start.back() == ',' || start.back() == ':' || start.back() == ';'))
            start.pop_back();
        return start + "\u2026";
    }
    std::vector<std::size_t> characters;  // the byte length of each start of whole characters
    for (std::size_t i = 1; i <= whole.size(); ++i)
        if (i == whole.size() || (static_cast<unsigned char>(whole[i]) & 0xc0) != 0x80) characters.push_back(i);
    characters.pop_back();  // the whole text does not fit
    return longest(characters).second;
}

}  // namespace figure_parts
