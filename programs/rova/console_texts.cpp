// SPDX-License-Identifier: Apache-2.0
#include "console_texts.h"

#include <string>

// The rows go out exactly as stored, borders included, so a changed text must keep its row's width
// or the right edge breaks. Nothing here flushes the stream.
void write_usage_box(std::ostream& out)
{
    static const char* const lines[] = {
        "       +------------------------------------------+",
        "       | You must set datafile, output, formfile  |",
        "       | Usage:> ROVA datefile output formfile    |",
        "       | Ex)  C>ROVA Input.crd lout.crd form.crd  |",
        "       |------------------------------------------|",
        "       | If you have any problem, Read your help  |",
        "       | file : ROVA092.HWP using HWP program     |",
        "       |..... The ROVA developers, ROVA suite ....|",
        "       +------------------------------------------+",
    };
    for (const char* line : lines) out << line << '\n';
}

namespace {

// Each shade is one column on the screen but three bytes in UTF-8, so widths are counted in
// glyphs, never with size().
const std::string medium = "\u2592";
const std::string dark = "\u2593";
// The parentheses matter: braces would make a string of two characters, code 18 and a blank.
const std::string indent(18, ' ');

// Two glyphs a time: 21 times gives 42 columns, the width of the WAIT! rows. Zero or less gives an
// empty string.
std::string repeat(const std::string& pair, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += pair;
    return s;
}

}  // namespace

void write_wait_box(std::ostream& out)
{
    static const char* const wait[] = {
        "******************************************",
        "*  WW    WW    AA    III TTTTTTTTT  !!   *",
        "*  WW    WW  AA  AA  III TTTTTTTTT !!!!  *",
        "*  WW W  WW AA AA AA III    TTT     !!   *",
        "*  WWW  WWW AA    AA III    TTT          *",
        "*  WW    WW AA    AA III    TTT     !!   *",
        "******************************************",
    };
    // Lines 2 to 10 of the contact box, 38 characters each.
    static const char* const contact[] = {
        "  When this program gives you trouble ",
        "  please write to the ROVA developers ",
        "  with your data, form and report.    ",
        " ------------------------------------ ",
        "  Fax       : none                    ",
        "  Telephone : none                    ",
        "  E-mail: README, Reporting problems  ",
        "                                      ",
        "                            1996. June",
    };
    for (const char* line : wait) out << indent << line << '\n';
    for (int i = 0; i < 4; ++i) out << '\n';
    out << indent << repeat(medium + dark, 21) << '\n';
    // The 9 must follow the number of contact rows: a larger bound would read past the array, a
    // smaller one drop rows.
    for (int i = 0; i < 9; ++i) {
        // Two columns a side and 38 of text make 42 again. The shades swap order from the fourth
        // row on.
        std::string border = i < 3 ? dark + medium : medium + dark;
        out << indent << border << contact[i] << border << '\n';
    }
    out << indent << repeat(dark + medium, 21) << '\n';
}
