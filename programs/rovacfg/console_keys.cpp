// SPDX-License-Identifier: Apache-2.0
#include "console_keys.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal settings to restore, the one-key settings, and whether a key
// read has changed them. All are read by the signal handlers.
struct termios saved_termios;
struct termios raw_termios;
volatile sig_atomic_t raw_active = 0;

// Bytes read from a terminal but not yet used: a terminal line read whole
// may hold more than one line when keys were typed ahead of a one-key read.
std::string typed;
// How many bytes typed ahead during the last one-key read the terminal
// still held when it went back to line input: it hands them over as a line
// without its end, which is not a Ctrl-D.
int typed_ahead = 0;

// How long the bytes after the first of an escape sequence may take: a
// terminal sends them at once; Escape alone sends nothing more.
const int sequence_wait_ms = 50;

// The line of number input being taken apart, and where the next item starts.
std::string pending_line;
std::size_t pending_pos = 0;

const char ctrl_d = 4;
const char escape = 27;

void write_all(int fd, const char* s)
{
    std::size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Only async-signal-safe calls in the handlers.
void on_signal(int)
{
    if (raw_active) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    write_all(STDOUT_FILENO, "\n");
    write_all(STDERR_FILENO, "rovacfg: interrupted\n");
    _exit(1);
}

void install(int sig, void (*handler)(int))
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// Ctrl-Z: the terminal goes back to the shell as it was, then the program
// stops as it would without the handler.
void on_stop(int)
{
    int saved_errno = errno;
    if (raw_active) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    install(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued (or the stop was discarded, as for an orphaned process group).
    install(SIGTSTP, on_stop);
    errno = saved_errno;
}

// fg: a key question that waits gets its one-key input back. Only in the
// foreground: a background process may not set the terminal.
void on_continue(int)
{
    int saved_errno = errno;
    if (raw_active && tcgetpgrp(STDIN_FILENO) == getpgrp()) tcsetattr(STDIN_FILENO, TCSANOW, &raw_termios);
    errno = saved_errno;
}

[[noreturn]] void input_ended(const std::string& what, int err)
{
    std::string msg = "rovacfg: input ended at " + what;
    if (err != 0) msg += " (" + std::string(std::strerror(err)) + ")";
    throw rovacfg_stop{msg};
}

// One byte of standard input; false at end of input. err is set on a read error.
bool read_byte(char& c, int& err)
{
    err = 0;
    if (!typed.empty()) {
        c = typed.front();
        typed.erase(0, 1);
        return true;
    }
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        return false;
    }
}

// Switches the terminal to one-key input: no line editing (ICANON) so a key
// comes without Enter, no echo (ECHO) since the program echoes the key
// itself. Signals (ISIG) stay on so that Ctrl-C still interrupts. False when
// standard input is not a terminal.
bool raw_on()
{
    if (!isatty(STDIN_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &saved_termios) != 0) return false;
    raw_termios = saved_termios;
    raw_termios.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_termios.c_cc[VMIN] = 1;  // wait for one key, however long it takes
    raw_termios.c_cc[VTIME] = 0;
    raw_active = 1;
    // TCSANOW: keys typed ahead must not be thrown away.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_termios) != 0) {
        raw_active = 0;
        return false;
    }
    return true;
}

void raw_off()
{
    if (!raw_active) return;
    int pending = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0) typed_ahead = pending;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    raw_active = 0;
}

// Whether a byte comes within `ms` milliseconds.
bool byte_within(int ms)
{
    if (!typed.empty()) return true;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// The rest of an escape sequence whose ESC has been read, taken so that none
// of its bytes is read as a key of its own: ESC [ parameters final (CSI, the
// Linux console's F1-F5 as ESC [ [ letter), ESC O letter (SS3), or ESC and one
// more key (Alt and a key). A byte that does not come at once ends it (Escape
// alone).
void skip_sequence_rest()
{
    char c = 0;
    int err = 0;
    if (!byte_within(sequence_wait_ms) || !read_byte(c, err)) return;
    if (c == 'O') {
        if (byte_within(sequence_wait_ms)) read_byte(c, err);
        return;
    }
    if (c != '[') return;
    if (!byte_within(sequence_wait_ms) || !read_byte(c, err)) return;
    if (c == '[') {
        if (byte_within(sequence_wait_ms)) read_byte(c, err);
        return;
    }
    // Parameter and intermediate bytes (0x20-0x3F) up to the final byte.
    for (int length = 0; c >= 0x20 && c <= 0x3F && length < 32; ++length)
        if (!byte_within(sequence_wait_ms) || !read_byte(c, err)) return;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// A line from a terminal in line input. A read gives one line, or what was
// typed before a Ctrl-D without its line end: then the input ends there, as
// at the start of a line (unless the bytes are keys typed ahead, see
// typed_ahead). What follows the first line end is kept for the next read.
bool read_terminal_line(const std::string& what)
{
    for (;;) {
        std::size_t end = typed.find('\n');
        if (end != std::string::npos) {
            pending_line += typed.substr(0, end);
            typed.erase(0, end + 1);
            return true;
        }
        pending_line += typed;
        typed.clear();
        char buf[4096];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) input_ended(what, errno);
        if (n == 0) return false;
        typed.assign(buf, static_cast<std::size_t>(n));
        if (typed.back() == '\n') {
            typed_ahead = 0;
        } else if (typed_ahead > 0) {
            typed_ahead -= std::min(typed_ahead, static_cast<int>(n));
        } else {
            return false;
        }
    }
}

// Reads the next input line into pending_line; false at end of input with
// nothing read, and at a Ctrl-D from a terminal.
bool read_pending_line(const std::string& what)
{
    std::cout.flush();
    pending_line.clear();
    pending_pos = 0;
    if (isatty(STDIN_FILENO)) return read_terminal_line(what);
    char c;
    int err;
    bool any = false;
    while (read_byte(c, err)) {
        any = true;
        if (c == '\n') return true;
        pending_line += c;
    }
    if (err != 0) input_ended(what, err);
    return any;
}

}  // namespace

void console_install_signal_restore()
{
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) install(sig, on_signal);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
}

void console_hold_keys()
{
    raw_on();
}

char console_read_key(const char* prompt, const std::string& what)
{
    // The terminal is switched before the prompt shows, so that a key typed
    // as soon as the prompt appears is not echoed by the terminal as well.
    bool terminal = raw_active || raw_on();
    std::cout << prompt;
    std::cout.flush();
    char chin = 0;
    int err = 0;
    bool got = read_byte(chin, err);
    if (got && chin == escape) {
        skip_sequence_rest();
        chin = key_unlisted;
    }
    raw_off();
    if (!got || (terminal && chin == ctrl_d)) input_ended(what, err);
    if (terminal && chin == '\r') chin = key_enter;
    if (chin != key_enter && chin >= ' ' && chin <= '~') {
        std::cout << chin;
        std::cout.flush();
    }
    return chin;
}

std::string console_read_item(const std::string& what)
{
    for (;;) {
        while (pending_pos < pending_line.size() && is_separator(pending_line[pending_pos])) ++pending_pos;
        if (pending_pos < pending_line.size()) break;
        if (!read_pending_line(what)) input_ended(what, 0);
    }
    std::size_t start = pending_pos;
    while (pending_pos < pending_line.size() && !is_separator(pending_line[pending_pos])) ++pending_pos;
    return pending_line.substr(start, pending_pos - start);
}

void console_discard_line()
{
    pending_line.clear();
    pending_pos = 0;
}
