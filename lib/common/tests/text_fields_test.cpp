// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "failure_message.h"
#include "file_error.h"
#include "message_quote.h"
#include "test_files.h"
#include "file_tags.h"
#include "fixed_field.h"
#include "free_format.h"
#include "number_scan.h"
#include "text_lines.h"

static text_line line_of(const std::string& text)
{
    static const std::string name = "test.crd";
    return text_line{&name, 7, text};
}

static std::string error_of(auto&& f)
{
    try {
        f();
    } catch (const file_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Lines end in CR LF or LF, the last may lack its end; a CR is never a column.
TEST(text_lines, line_ends)
{
    text_file f = text_file_from_string("a.crd", "one\r\ntwo\nthree\r\n\r\nlast");
    ASSERT_EQ(f.lines.size(), 5u);
    EXPECT_EQ(f.lines[0], "one");
    EXPECT_EQ(f.lines[1], "two");
    EXPECT_EQ(f.lines[2], "three");
    EXPECT_EQ(f.lines[3], "");
    EXPECT_EQ(f.lines[4], "last");
    text_line l;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(read_line(f, l));
    EXPECT_EQ(l.number, 5);
    EXPECT_FALSE(read_line(f, l));
    EXPECT_EQ(error_of([&] { require_line(f, "the count"); }),
              "a.crd ended at line 5 while reading the count");
}

TEST(text_lines, missing_file_is_named)
{
    std::string msg = error_of([] { open_text_file("no/such/file.crd"); });
    EXPECT_EQ(msg.rfind("no/such/file.crd: cannot be opened", 0), 0u) << msg;
}

// Only plain files of a size a sounding could have are read; every refusal
// says what the name is instead of reading without end or running out of
// memory.
TEST(text_lines, only_plain_files_of_a_bounded_size)
{
    temp_folder tmp;
    ASSERT_EQ(mkfifo(tmp.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(tmp.file("folder"));
    {
        std::ofstream big(tmp.file("big.crd"));
    }
    std::filesystem::resize_file(tmp.file("big.crd"), max_text_file_size + 1);
    write_file(tmp.file("limit.crd"), std::string(max_text_file_size, ' '));
    write_file(tmp.file("empty.crd"), "");
    struct row { std::string name, expected; } rows[] = {
        {tmp.file("folder"), tmp.file("folder") + ": is a folder, not a file"},
        {tmp.file("pipe"), tmp.file("pipe") + ": is not a plain file (a device, pipe or socket)"},
        {"/dev/zero", "/dev/zero: is not a plain file (a device, pipe or socket)"},
        {tmp.file("big.crd"), tmp.file("big.crd") + ": is larger than 16 MiB, more than any "
                                                    "file of the suite can hold"},
        {tmp.file("empty.crd"), tmp.file("empty.crd") + ": is empty"},
        {"", "an empty file name was given"},
    };
    for (const row& r : rows)
        EXPECT_EQ(error_of([&] {
                      text_file f = open_text_file(r.name);
                      require_line(f, "the tag");
                  }),
                  r.expected)
            << r.name;
    EXPECT_EQ(open_text_file(tmp.file("limit.crd")).lines.size(), 1u);
}

// A DOS end-of-file mark as the last byte ends the file; anywhere else it is
// a stray character like any other.
TEST(text_lines, dos_end_of_file_mark)
{
    text_file f = text_file_from_string("a.crd", "one\r\ntwo\r\n\x1a");
    EXPECT_EQ(f.lines, (std::vector<std::string>{"one", "two"}));
    text_file g = text_file_from_string("a.crd", "one\r\nlast\x1a");
    EXPECT_EQ(g.lines, (std::vector<std::string>{"one", "last"}));
    text_file h = text_file_from_string("a.crd", "1\x1a 2\r\n");
    EXPECT_EQ(error_of([&] { read_free(h, 2, "measurement 1 of 1"); }),
              "a.crd, line 1: expected a number for measurement 1 of 1, found \"1\\x1a\"");
    EXPECT_EQ(error_of([] {
                  text_file e = text_file_from_string("e.crd", "\x1a");
                  require_line(e, "the tag");
              }),
              "e.crd: is empty");
}

// Offending text is shown short and escaped, so a message stays one line
// and nothing in a file reaches the terminal as a control.
TEST(message_quote, short_and_escaped)
{
    struct row { std::string text, expected; } rows[] = {
        {"1.0x", "\"1.0x\""},
        {std::string("1\0" "2", 3), "\"1\\x002\""},
        {"\x1b]0;owned\x07", "\"\\x1b]0;owned\\x07\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\xc3\xa9\x9b", "\"\\xc3\\xa9\\x9b\""},
        {std::string(10000000, '7'), "\"" + std::string(32, '7') + "\"... (10000000 characters)"},
        {"", "\"\""},
    };
    for (const row& r : rows) EXPECT_EQ(quoted_text(r.text), r.expected);
    EXPECT_EQ(message_number(std::numeric_limits<float>::infinity()), "infinity");
    EXPECT_EQ(message_number(-std::numeric_limits<float>::infinity()), "-infinity");
    EXPECT_EQ(message_number(std::nan("")), "not a number");
    EXPECT_EQ(message_number(2.5f), "2.5");
}

// Integer fields: right-justified, blank reads 0, beyond the line end blank.
TEST(fixed_field, integers)
{
    struct row { const char* text; int first, last, expected; } rows[] = {
        {"                                         25", 41, 43, 25},   // count in 42-43
        {"                                        250", 41, 43, 250},
        {"                                           25", 41, 43, 0},  // beyond 43 not seen
        {"short", 41, 43, 0},                                          // past the line end
        {"                                                            3", 61, 61, 3},
        {"                                                           3 ", 61, 61, 0},  // moved to 60
        {"                                                            10", 61, 62, 10},
        {"                                                             4", 61, 62, 4},
        {"                                        -12", 41, 43, -12},
    };
    for (const row& r : rows)
        EXPECT_EQ(int_field(line_of(r.text), r.first, r.last), r.expected) << '"' << r.text << '"';
}

// Real fields: a number anywhere in the columns; without a point the declared
// decimals are implied; sign and exponent accepted.
TEST(fixed_field, reals_with_implied_decimals)
{
    struct row { const char* field; int decimals; float expected; } rows[] = {
        {"        1.00000000", 8, 1.0f},
        {"              1000", 8, 0.00001f},
        {"1000              ", 8, 0.00001f},
        {"     1234.56701660", 8, 1234.567f},
        {"       -5.00000000", 8, -5.0f},
        {"   1.5E2          ", 8, 150.0f},
        {"   15E2           ", 8, 15e-6f},  // implied decimals apply to the mantissa
        {"  +.5             ", 8, 0.5f},
        {"                  ", 8, 0.0f},
    };
    for (const row& r : rows) {
        std::string text = std::string(32, ' ') + r.field;
        EXPECT_EQ(real_field(line_of(text), 33, 50, r.decimals), r.expected) << '"' << r.field << '"';
    }
}

TEST(fixed_field, not_a_number_names_file_line_and_columns)
{
    std::string text = std::string(32, ' ') + "              1.0x";
    EXPECT_EQ(error_of([&] { real_field(line_of(text), 33, 50, 8); }),
              "test.crd, line 7: columns 33-50 should hold a number, found \"1.0x\"");
    EXPECT_EQ(error_of([&] { int_field(line_of(std::string(60, ' ') + "x"), 61, 61); }),
              "test.crd, line 7: column 61 should hold an integer, found \"x\"");
    EXPECT_EQ(error_of([&] { real_field(line_of(std::string(32, ' ') + "1 2"), 33, 50, 8); }),
              "test.crd, line 7: columns 33-50 should hold a number, found \"1 2\"");
}

// Every message that shows a field or an item shows it quoted; a number
// beyond single precision is called so, not "not a number".
TEST(number_scan, messages_quote_and_tell_a_number_too_large)
{
    std::string long_item(100000, '9');
    long_item += "x";
    text_file f = text_file_from_string("data.crd", "1.0E39 2\n1 \x1b[2J\n1 " + long_item + "\n");
    EXPECT_EQ(error_of([&] { read_free(f, 2, "measurement 1 of 3"); }),
              "data.crd, line 1: expected a number for measurement 1 of 3, found \"1.0E39\", "
              "a number too large for single precision (at most 3.4E38)");
    EXPECT_EQ(error_of([&] { read_free(f, 2, "measurement 2 of 3"); }),
              "data.crd, line 2: expected a number for measurement 2 of 3, found \"\\x1b[2J\"");
    EXPECT_EQ(error_of([&] { read_free(f, 2, "measurement 3 of 3"); }),
              "data.crd, line 3: expected a number for measurement 3 of 3, found \"" +
                  std::string(32, '9') + "\"... (100001 characters)");
    EXPECT_EQ(error_of([&] { real_field(line_of(std::string(32, ' ') + "-1.0E39"), 33, 50, 8); }),
              "test.crd, line 7: columns 33-50 should hold a number, found \"-1.0E39\", "
              "a number too large for single precision (at most 3.4E38)");
    EXPECT_EQ(error_of([&] { int_field(line_of(std::string(60, ' ') + "\x07"), 61, 61); }),
              "test.crd, line 7: column 61 should hold an integer, found \"\\x07\"");
    float v = 0;
    EXPECT_EQ(scan_real_checked("3.4E38", 0, v), scan_result::number);
    EXPECT_EQ(scan_real_checked("3.5E38", 0, v), scan_result::too_large);
    EXPECT_EQ(scan_real_checked("-1e99", 0, v), scan_result::too_large);
    EXPECT_EQ(scan_real_checked("1e-50", 0, v), scan_result::number);
    EXPECT_EQ(scan_real_checked("1.0x", 0, v), scan_result::not_a_number);
}

TEST(number_scan, refuses_what_is_not_a_plain_number)
{
    float v = 42;
    for (const char* s : {"", "-", ".", "1e", "1e+", "inf", "nan", "0x10", "1.2.3", "1e99", "--1", "1,5"})
        EXPECT_FALSE(scan_real(s, 0, v)) << '"' << s << '"';
    EXPECT_EQ(v, 42);
    int i = 7;
    for (const char* s : {"", "+", "1.0", "99999999999", "1 2"})
        EXPECT_FALSE(scan_int(s, i)) << '"' << s << '"';
    EXPECT_EQ(i, 7);
}

TEST(file_tags, exact_eight_characters)
{
    EXPECT_TRUE(has_tag("******ROVAFORM*****", form_tag));
    EXPECT_FALSE(has_tag("******rovaform*****", form_tag));   // case counts
    EXPECT_FALSE(has_tag("*****ROVAFORM******", form_tag));   // moved by a column
    EXPECT_FALSE(has_tag("******ROVAFOR", form_tag));          // short line reads blanks
    EXPECT_TRUE(has_tag("      ROVAINPT", input_tag));
}

// Free-format reads: each read starts on a new line, goes on over lines as
// needed and skips the rest of its last line.
TEST(free_format, reads_over_lines_and_skips_the_rest)
{
    text_file f = text_file_from_string("data.crd",
                                        "10.0 2.5 99\n"    // a third number ignored
                                        "20\n"             // spacing on one line ...
                                        "  3.5E1\r\n"      // ... the value on the next
                                        "1.5e2,-2 ,+.25\n" // commas
                                        "\n"
                                        "7 8\n");
    EXPECT_EQ(read_free(f, 2, "measurement 1"), (std::vector<float>{10.0f, 2.5f}));
    EXPECT_EQ(read_free(f, 2, "measurement 2"), (std::vector<float>{20.0f, 35.0f}));
    EXPECT_EQ(read_free(f, 3, "measurement 3"), (std::vector<float>{150.0f, -2.0f, 0.25f}));
    EXPECT_TRUE(read_free(f, 0, "the empty line").empty());  // a read of nothing skips a line
    EXPECT_EQ(read_free(f, 1, "measurement 4"), (std::vector<float>{7.0f}));
    EXPECT_EQ(f.next, 6);
}

TEST(free_format, errors_name_the_file_line_and_item)
{
    text_file f = text_file_from_string("data.crd", "1 2\n3 abc\n");
    read_free(f, 1, "measurement 1 of 3");
    EXPECT_EQ(error_of([&] { read_free(f, 2, "measurement 2 of 3"); }),
              "data.crd, line 2: expected a number for measurement 2 of 3, found \"abc\"");
    text_file g = text_file_from_string("data.crd", "1 2\n3\n");
    read_free(g, 1, "measurement 1 of 3");
    EXPECT_EQ(error_of([&] { read_free(g, 2, "measurement 2 of 3"); }),
              "data.crd ended at line 2 while reading measurement 2 of 3");
}

// Whatever reaches a program's main becomes one message line.
TEST(failure_message, every_kind_of_failure)
{
    auto message_of = [](auto&& f) {
        try {
            f();
        } catch (...) {
            return failure_message(std::current_exception());
        }
        return std::string("(no failure)");
    };
    EXPECT_EQ(message_of([] { throw std::bad_alloc(); }), "out of memory");
    EXPECT_EQ(message_of([] { throw file_error("a.crd: is empty"); }), "a.crd: is empty");
    EXPECT_EQ(message_of([] { throw std::out_of_range("vector::at"); }), "vector::at");
    EXPECT_EQ(message_of([] { throw 42; }), "an unexpected failure");
}
