// SPDX-License-Identifier: Apache-2.0
// Number answers typed on the console. A prompt leaves the cursor behind its
// text; the operator types the numbers and Enter. An answer that is not a
// number is discarded with one line on the error stream and the question is
// asked again; the end of the input ends the run (input_ended).
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The console of one run: answers from `in`, the dialogue on `out`, the
// program's own messages on `err`.
struct console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// The input ended while a question waited for its answer.
struct input_ended : std::runtime_error {
    explicit input_ended(const std::string& message) : std::runtime_error(message) {}
};

// Writes `question` and reads `count` numbers, free format: separated by
// blanks or commas, going on over further lines when the first holds fewer,
// whatever follows the last number on its line skipped. An empty first line
// gives nullopt (the caller's default). `what` names the answer in the
// end-of-input message.
std::optional<std::vector<float>> ask_numbers(console& c, const std::string& question, int count,
                                              const std::string& what);

// One number; an empty line asks again.
float ask_number(console& c, const std::string& question, const std::string& what);
