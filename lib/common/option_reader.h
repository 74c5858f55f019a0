// SPDX-License-Identifier: Apache-2.0
// The options of a program's command line, read from a table, and the
// parsers of their values, so that every program reads a line alike and
// says one mistake in one wording.
//
// To add an option: give it a code in the program's enum, a row in its
// table ({"name", option_takes::value, code}) and a case in the program's
// function that take_options hands each word to; check the value with the
// parsers below and refuse it with option_needs(word, "what it needs").
//
// A line is read as getopt_long reads one: "--name value" or
// "--name=value", a long name shortened to any prefix that names one
// option, options and operands in any order, "--" ending the options.
// -h, --help, -V and --version win wherever they stand before a "--"
// (find_standard_request). Any other word that starts with '-' is refused
// as an unknown option; a lone "-" and an empty word are operands.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standard_options.h"

// How many words an option takes after its name: two for a pair such as
// "--x-range MIN MAX" (the first may be joined with '=').
enum class option_takes { nothing, value, two_values };

struct option_entry {
    const char* name;  // without the "--": "layers"
    option_takes takes;
    int code;          // what the program switches on
};

struct option_word {
    int code = 0;
    std::string name;     // the table's name with "--": "--layers", for messages
    std::string written;  // the option as written: "--lay" of "--lay=3"
    std::string value;    // "" for an option that takes none
    std::string second;   // the second value of option_takes::two_values
};

struct option_line {
    standard_request request = standard_request::none;  // help or version: nothing else read
    std::vector<option_word> options;   // in the order written, up to the first mistake
    std::vector<std::string> operands;  // the other words, in order
    std::string error;                  // the first mistake of the line; "" none
};

// Reads args (without the program's name). The options before a mistake
// are kept, so that a program that checks their values tells the first
// mistake of the line.
option_line read_option_line(const std::vector<std::string>& args,
                             std::span<const option_entry> table);

// Hands each option of the line to take, in order, and gives the first
// mistake: the first message take returns for a value it refuses, else the
// line's own error; "" when there is none.
std::string take_options(const option_line& line,
                         const std::function<std::string(const option_word&)>& take);

// The message for a refused value: "--layers needs WHAT, not "VALUE"".
std::string option_needs(const option_word& word, const std::string& what);

// A decimal number (the whole text, no blanks, no sign '+', no
// hexadecimal), finite.
bool parse_number(std::string_view text, double& out);

// A whole number from low to high, written in digits alone: "0x3", "1.5",
// "1e30" and "3.0" are not whole numbers.
bool parse_whole(std::string_view text, int low, int high, int& out);

// A whole number N (first = last = N) or a range A-B with A <= B, each
// from low to high: "4", "2-6".
bool parse_whole_range(std::string_view text, int low, int high, int& first, int& last);

// The items of a list split at each separator, empty items kept:
// "3,,7-9" gives "3", "", "7-9".
std::vector<std::string> split_list(std::string_view list, char separator);
