#include "console_keys.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <termios.h>
#include <unistd.h>

namespace {

// The terminal settings to restore, and whether a key read has changed them.
// Both are read by the signal handler.
struct termios saved_termios;
volatile sig_atomic_t raw_active = 0;

// The line of number input being taken apart, and where the next item starts.
std::string pending_line;
std::size_t pending_pos = 0;

const char ctrl_d = 4;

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

void on_signal(int)
{
    // Only async-signal-safe calls here.
    if (raw_active) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    write_all(STDOUT_FILENO, "\n");
    write_all(STDERR_FILENO, "rovacfg: interrupted\n");
    _exit(1);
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
    struct termios raw = saved_termios;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;  // wait for one key, however long it takes
    raw.c_cc[VTIME] = 0;
    raw_active = 1;
    // TCSANOW: keys typed ahead must not be thrown away.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        raw_active = 0;
        return false;
    }
    return true;
}

void raw_off()
{
    if (!raw_active) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    raw_active = 0;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// Reads the next input line into pending_line; false at end of input with
// nothing read.
bool read_pending_line(const std::string& what)
{
    std::cout.flush();
    pending_line.clear();
    pending_pos = 0;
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
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

char console_read_key(const char* prompt, const std::string& what)
{
    // The terminal is switched before the prompt shows, so that a key typed
    // as soon as the prompt appears is not echoed by the terminal as well.
    bool terminal = raw_on();
    std::cout << prompt;
    std::cout.flush();
    char chin = 0;
    int err = 0;
    bool got = read_byte(chin, err);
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
