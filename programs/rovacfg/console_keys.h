// SPDX-License-Identifier: Apache-2.0
// The configurator's console input: one-key answers read without Enter, and
// number items read from lines. Both read standard input, one byte at a time,
// so that nothing typed ahead is lost between the two kinds of question.
//
// A one-key read switches a terminal to non-canonical, no-echo input for that
// key only and echoes the key itself. The terminal is restored right after the
// key, when SIGINT, SIGTERM, SIGQUIT or SIGHUP ends the program, and while
// Ctrl-Z has stopped it (fg sets the one-key input again). When standard input
// is not a terminal, keys are plain bytes of it, so answers can be piped.
#pragma once

#include <string>

// Thrown when the dialogue cannot go on (end of input, a form file that does
// not write); `message` is the whole line for standard error.
struct rovacfg_stop {
    std::string message;
};

// Installs the signal handlers: SIGINT, SIGTERM, SIGQUIT and SIGHUP restore
// the terminal, say that the run was interrupted and end the program with
// status 1; SIGTSTP restores the terminal before the program stops, SIGCONT
// sets the one-key input again.
void console_install_signal_restore();

// Switches a terminal to one-key input ahead of the next console_read_key,
// so that a key typed during a slow step before the question (the display
// check) is not echoed by the terminal as well as by the question.
void console_hold_keys();

// The key returned for Enter.
constexpr char key_enter = '\n';
// The key returned for a function or editing key (an escape sequence, read
// whole), which no question lists.
constexpr char key_unlisted = 0;

// Prints `prompt`, reads one key and echoes it (printable keys only). Enter,
// also as CR from a terminal that delivers it raw, is returned as key_enter.
// End of input (Ctrl-D at a terminal) throws rovacfg_stop naming `what`.
char console_read_key(const char* prompt, const std::string& what);

// The next item of number input: leading blanks, tabs, commas and line ends
// are skipped, reading new lines as needed; the item ends at a blank, tab,
// comma or the line end. What follows it on the line stays for the next
// call. End of input, also a Ctrl-D after part of a line at a terminal,
// throws rovacfg_stop naming `what`.
std::string console_read_item(const std::string& what);

// Drops what is left of the current input line.
void console_discard_line();
