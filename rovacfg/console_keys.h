// The configurator's console input: one-key answers read without Enter, and
// number items read from lines. Both read standard input, one byte at a time,
// so that nothing typed ahead is lost between the two kinds of question.
//
// A one-key read switches a terminal to non-canonical, no-echo input for that
// key only and echoes the key itself. The terminal is restored right after the
// key, and also when SIGINT or SIGTERM ends the program. When standard input
// is not a terminal, keys are plain bytes of it, so answers can be piped.
#pragma once

#include <string>

// Thrown when the dialogue cannot go on (end of input, a form file that does
// not write); `message` is the whole line for standard error.
struct rovacfg_stop {
    std::string message;
};

// Installs the SIGINT and SIGTERM handlers: they restore the terminal, say
// that the run was interrupted and end the program with status 1.
void console_install_signal_restore();

// The key returned for Enter.
constexpr char key_enter = '\n';

// Prints `prompt`, reads one key and echoes it (printable keys only). Enter,
// also as CR from a terminal that delivers it raw, is returned as key_enter.
// End of input (Ctrl-D at a terminal) throws rovacfg_stop naming `what`.
char console_read_key(const char* prompt, const std::string& what);

// The next item of number input: leading blanks, tabs, commas and line ends
// are skipped, reading new lines as needed; the item ends at a blank, tab,
// comma or the line end. What follows it on the line stays for the next
// call. End of input throws rovacfg_stop naming `what`.
std::string console_read_item(const std::string& what);

// Drops what is left of the current input line.
void console_discard_line();
