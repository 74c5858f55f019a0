// SPDX-License-Identifier: Apache-2.0
// Running a child process as a user at a terminal would: its standard input,
// output and error are a new pseudo-terminal, and the test waits for a prompt
// before it types. Also a piped run for input that is not a terminal, and a
// fresh temporary folder for the child to work in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

struct pty_session {
    pid_t pid = -1;
    int master = -1;
    std::string transcript;  // everything the child wrote, CRs of the terminal removed
    std::size_t seen = 0;    // where the next pty_expect starts looking
};

// Forks; the child changes to `dir`, runs `child` and ends with its result.
pty_session pty_start(const std::string& dir, const std::function<int()>& child);
// Waits (at most 10 s) until `text` appears after what was already matched.
bool pty_expect(pty_session& s, const std::string& text);
// Types `keys` (a real terminal sends CR for Enter: use "\r").
void pty_send(pty_session& s, const std::string& keys);
// Reads until the child has ended; its exit status, or 128 + signal.
int pty_finish(pty_session& s);
// Kills the children of pty_start that were never finished (a test that
// stopped early), so that none is left waiting for a key.
void pty_kill_unfinished();

struct piped_result {
    int status = -1;
    std::string out, err;
};
// Runs `child` in `dir` with `input` as its standard input (a pipe that ends
// after it) and standard output and error captured.
piped_result run_piped(const std::string& dir, const std::string& input, const std::function<int()>& child);

// A fresh folder under /tmp, removed by remove_temp_dir.
std::string make_temp_dir();
void remove_temp_dir(const std::string& dir);

std::string read_file(const std::string& path);
// Writes an executable shell script.
void write_script(const std::string& path, const std::string& body);

// One step of a scripted user: the prompt waited for, then the keys typed.
struct pty_step {
    const char* prompt;
    const char* keys;
};

// Plays the steps in turn; the first prompt that does not come fails, with
// the step and what the session has shown so far.
inline ::testing::AssertionResult play(pty_session& s, const std::vector<pty_step>& steps)
{
    int n = 0;
    for (const pty_step& step : steps) {
        ++n;
        if (!pty_expect(s, step.prompt))
            return ::testing::AssertionFailure() << "step " << n << ": no \"" << step.prompt
                                                 << "\" in:\n" << s.transcript;
        pty_send(s, step.keys);
    }
    return ::testing::AssertionSuccess();
}

// Waits for `prompt`, then types `keys`; a missing prompt fails the test with
// what the session has shown so far.
#define TYPE_AFTER(s, prompt, keys)                                                            \
    do {                                                                                       \
        ASSERT_TRUE(pty_expect(s, prompt)) << "no \"" << prompt << "\" in:\n" << s.transcript; \
        pty_send(s, keys);                                                                     \
    } while (0)
