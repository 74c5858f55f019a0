// SPDX-License-Identifier: Apache-2.0
#include "plot_description.h"

#include <array>
#include <cmath>

#include "fortran_write.h"

// Builds the plot-description file as a sequence of text records ended by CR LF. start_description
// opens the file with the constant header and curve blocks, and write_axis_blocks adds the four
// axis blocks behind them, so it must come second on the same stream. The axis blocks combine
// constant text with the caller's ranges and the layout that ask_plot_layout gets from the
// operator. Constant records are padded to a common width, while those with computed numbers keep
// their own length.
std::string fixed_record(std::string_view text)
{
    std::string record(text);
    // The test keeps a longer record whole; resize alone would cut it.
    if (record.size() < fixed_record_width) record.resize(fixed_record_width, ' ');
    return record + "\r\n";
}

// Not padded through fixed_record: the two blanks before the line end are the record's own.
std::string range_record(float min, float max)
{
    return " " + exponent_form(min) + " " + exponent_form(max) + " " + "9.9000000e+028 2 7  " +
           "\r\n";
}

// The package's own text, written unchanged; the blanks inside are part of it.
static constexpr std::array<std::string_view, 23> curve_block_records = {
    "1243",
    "3 4 0 0 0",  // three curve blocks, four axis blocks
    "OUTP1",
    "65 66 48 5\"NO \" 0",
    "\"YES\" \"SOLID\" 1.500e-001 5",
    "\"NO\" 41 1.000e-001 1 1",
    "48 9.900e+028 9.900e+028 0.000e+000 \"DEFAULT\" 1.000e-0011",
    "\"SOLID\" 0 1.500e-001 9.9000000e+029 9.9000000e+029 200  2.000e+000 1",
    "9.9000000e+029 9.9000000e+029 9.9000000e+029            9.9000000e+029 1.500e-001",
    "OUTP2",
    "65 66 65 5\"NO \" 0",
    "\"NO\" \"SOLID\" 1.500e-001 1",
    "\"YES\" 59 1.500e-001 1 3",
    "48 9.900e+028 9.900e+028 0.000e+000 \"DEFAULT\"          1.000e-001 1",
    "\"SOLID\" 0 1.500e-001 9.9000000e+029 9.9000000e+029     200 2.000e+000 1",
    "9.9000000e+029 9.9000000e+029 9.9000000e+029           9.9000000e+029 1.500e-001",
    "OUTP3",
    "65 66 65 5\"NO \" 0",
    "\"YES\" \"SOLID\" 1.500e-001 4",
    "\"NO\" 41 1.000e-001 1 1",
    "48 9.900e+028 9.900e+028 0.000e+000 \"DEFAULT\"          1.000e-001 1",
    "\"SOLID\" 0 1.500e-001 9.9000000e+029 9.9000000e+029     200 2.000e+000 1",
    "9.9000000e+029 9.9000000e+029 9.9000000e+029           9.9000000e+029 1.500e-001",
};

// The array holds 2 leading records and 3 blocks of 7, which makes 23. Its size must follow the
// list: a larger one leaves empty entries that come out here as blank records.
void write_curve_blocks(std::ostream& out)
{
    for (std::string_view text : curve_block_records) out << fixed_record(text);
    out.flush();
}

// Returns the stream still open and placed after the curve blocks, ready for the axis blocks.
std::ofstream start_description(const std::string& path)
{
    std::ofstream file = create_output(path);
    write_curve_blocks(file);
    return file;
}

// An axis length; the far axis stands at origin + length, which single
// precision must hold, so a length that overflows that sum is asked again.
static float ask_length(console& c, const std::string& question, const std::string& what,
                        float origin, float default_length)
{
    for (;;) {
        std::optional<std::vector<float>> length = ask_numbers(c, question, 1, what);
        float v = length ? (*length)[0] : default_length;
        // The sum is tested, not the length alone: 3E38 and 1E38 each fit, but together they pass
        // 3.4E38 and become infinite. The default goes through the same test.
        if (std::isfinite(origin + v)) return v;
        c.err << "rovagrf: the origin " << free_number(origin) << " and the length "
              << free_number(v) << " add up beyond single precision; the answer is asked again\n";
    }
}

// The values a new plot_layout starts with serve as the defaults, so the figures quoted in the
// prompts have to be kept equal to them by hand.
plot_layout ask_plot_layout(console& c)
{
    plot_layout layout;
    // Both coordinates are replaced or neither: an empty first line keeps the two defaults, and a
    // lone "3" waits for a second number on a further line.
    if (auto origin = ask_numbers(c,
                                  "Input Your Physical Origin Point :\n"
                                  "<default X = 2.5, Y = 2.5 > :",
                                  2, "the physical origin point")) {
        layout.origin_x = (*origin)[0];
        layout.origin_y = (*origin)[1];
    }
    // Asked after the origin, because the overflow test needs the final origin_x. The length still
    // holds its default when it is passed in.
    layout.x_length = ask_length(c,
                                 "Input Your Physical X-axis Length :\n"
                                 "<default X-Length = 6.0 > :",
                                 "the physical X-axis length", layout.origin_x, layout.x_length);
    layout.y_length = ask_length(c,
                                 "Input Your Physical Y-axis Length :\n"
                                 "<default Y-Length = 5.0 > :",
                                 "the physical Y-axis length", layout.origin_y, layout.y_length);
    return layout;
}

// Like range_record, this ends its own line and is not padded, so it must not be wrapped in
// fixed_record.
static std::string position_record(float x, float y, float length, int axis_code)
{
    return free_record({free_number(x), free_number(y), free_number(length),
                        free_integer(axis_code)}) +
           "\r\n";
}

// The records of an axis block after its position and range records.
struct axis_tail {
    // Views only, so the text must outlive the struct; the string literals used in this file do.
    std::string_view fourth, fifth, sixth, seventh;
};

// Completes a block of eight records: name, position and range come from the caller, four from the
// tail, and the last is the same for all axes.
static void write_axis_tail(std::ostream& out, const axis_tail& tail)
{
    out << fixed_record(tail.fourth) << fixed_record(tail.fifth) << fixed_record(tail.sixth)
        << fixed_record(tail.seventh) << fixed_record("4.0000000e-002");
}

// Writes four blocks, matching the count of axis blocks in the second header record; adding or
// dropping one means changing that record too. The first two start at the origin and carry the
// data ranges, the other two close the frame on the opposite sides.
void write_axis_blocks(std::ostream& out, const axis_ranges& ranges, const plot_layout& layout)
{
    constexpr int horizontal = 88, vertical = 89;
    // Takes the place of range_record in the X2 and Y2 blocks, which carry no data range.
    constexpr std::string_view no_range = "9.9000000e+028 9.9000000e+028 9.9000000e+028 2 7";
    constexpr axis_tail top_or_right = {
        "0.0000000e+000 0.0000000e+000 1.5000000e-001 1 1",
        "10 2 1",
        "1 9.9000000e+028 0.0000000e+000 9.9000000e+028          2.5000000e-001",
        "\"DEFAULT\" \"DEFAULT\" \"\"",
    };
    const plot_layout& p = layout;

    out << fixed_record("X-AXIS") << position_record(p.origin_x, p.origin_y, p.x_length, horizontal)
        << range_record(ranges.xmin, ranges.xmax);
    write_axis_tail(out, {"0.0000000e+000 1.0000000e+000 1.5000000e-001 1 1", "5 0 1",
                          "1 9.9000000e+028 1.5000000e+000 9.9000000e+028          1.0000000e-001",
                          "\"DEFAULT\" \"DEFAULT\" \"Depth or AB/2 (m)\""});

    out << fixed_record("Y-AXIS") << position_record(p.origin_x, p.origin_y, p.y_length, vertical)
        << range_record(ranges.ymin, ranges.ymax);
    write_axis_tail(out, {"2.7000000e+002 1.0000000e+000 1.5000000e-001 1 1", "5 0 1",
                          "1 9.9000000e+028 0.0000000e+000 9.9000000e+028          1.0000000e-001",
                          "\"DEFAULT\" \"DEFAULT\" \"App. Resistivity  (ohm-m)\""});

    // With the default layout this is 2.5 + 5.0 = 7.5. ask_length has already made sure that a
    // typed layout gives a finite sum.
    float top_y = p.origin_y + p.y_length;
    out << fixed_record("X2") << position_record(p.origin_x, top_y, p.x_length, horizontal)
        << fixed_record(no_range);
    write_axis_tail(out, top_or_right);

    // By default 2.5 + 6.0 = 8.5; the vertical axis is shifted right and keeps origin_y and
    // y_length.
    float right_x = p.origin_x + p.x_length;
    out << fixed_record("Y2") << position_record(right_x, p.origin_y, p.y_length, vertical)
        << fixed_record(no_range);
    write_axis_tail(out, top_or_right);
    // Pushes the buffered records out now, so that a failed write shows in the stream's state when
    // the caller gets it back.
    out.flush();
}
