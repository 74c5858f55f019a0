// SPDX-License-Identifier: Apache-2.0
// Text from a file or from the console, shown inside a message. A message is
// one short line on a terminal: the text is cut to a short prefix, and every
// byte that a terminal could take as a control (and every byte outside
// printable ASCII) is shown as an escape, so a NUL cannot cut the message and
// an escape sequence in a file cannot reach the terminal.
#pragma once

#include <string>
#include <string_view>

// How many characters of the text a message shows at most.
inline constexpr std::size_t quoted_prefix_length = 32;

// The text in double quotes, escaped: \xHH for control and non-ASCII bytes,
// \" and \\ for the quote and the backslash. A longer text shows its first
// quoted_prefix_length characters followed by "... (N characters)".
std::string quoted_text(std::string_view text);

// A number for a message: free format when finite, "infinity", "-infinity"
// or "not a number" otherwise (never the 0.0 a file would get).
std::string message_number(float v);
