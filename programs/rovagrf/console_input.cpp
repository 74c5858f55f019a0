// SPDX-License-Identifier: Apache-2.0
#include "console_input.h"

#include "free_format.h"
#include "message_quote.h"
#include "number_scan.h"

// Turns typed lines into float answers. A question is written, then lines are read, cut into items
// and scanned into one vector until it holds enough numbers. A bad item empties the vector and
// repeats the question, while an empty first line hands the choice back to the caller. The end of
// the input leaves these loops by an exception, so none can spin on a closed stream.
enum class line_kind { numbers, empty, not_number };

// The numbers of one typed line, up to `count` of them, added to `values`.
static line_kind take_numbers(const std::string& line, int count, std::vector<float>& values,
                              std::string& bad_item, scan_result& why)
{
    std::vector<std::string_view> items = free_items(line);
    if (items.empty()) return line_kind::empty;
    for (std::string_view item : items) {
        // Tested before the scan, so text after the last wanted number is not looked at: with
        // count 1, "5 abc" gives 5.
        if (static_cast<int>(values.size()) == count) break;
        float v = 0;
        why = scan_real_checked(item, 0, v);
        if (why != scan_result::number) {
            bad_item = std::string(item);
            return line_kind::not_number;
        }
        values.push_back(v);
    }
    return line_kind::numbers;
}

static std::string next_line(console& c, const std::string& what)
{
    std::string line;
    if (!std::getline(c.in, line))
        throw input_ended("input ended before " + what + " was given");
    // getline removes only the line feed; a line ended by CR LF would pass its '\r' on to the item
    // split.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::vector<float>> ask_numbers(console& c, const std::string& question, int count,
                                              const std::string& what)
{
    for (;;) {
        c.out << question << std::flush;
        // Fresh for each asking: after "2.5 x" the 2.5 is dropped together with the bad item.
        std::vector<float> values;
        std::string bad_item;
        scan_result why = scan_result::number;
        line_kind kind = take_numbers(next_line(c, what), count, values, bad_item, why);
        if (kind == line_kind::empty) return std::nullopt;
        // Further lines complete a short answer; empty ones are passed over.
        while (kind != line_kind::not_number && static_cast<int>(values.size()) < count)
            kind = take_numbers(next_line(c, what), count, values, bad_item, why);
        if (kind != line_kind::not_number) return values;
        c.err << "rovagrf: "
              << (why == scan_result::too_large
                      ? quoted_text(bad_item) + " is too large for single precision (at most 3.4E38)"
                      : quoted_text(bad_item) + " is not a number")
              << "; the answer is asked again\n";
    }
}

float ask_number(console& c, const std::string& question, const std::string& what)
{
    for (;;) {
        std::optional<std::vector<float>> answer = ask_numbers(c, question, 1, what);
        // With count 1, an answer that is present holds exactly one number, so the index is valid.
        if (answer) return (*answer)[0];
    }
}
