// SPDX-License-Identifier: Apache-2.0
#include "pty_session.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a callable in a forked child and gives the test what it wrote, either over a
// pseudo-terminal or through a pipe and two capture files. A terminal session goes from pty_start
// through alternating pty_expect and pty_send to pty_finish, and the session's transcript and
// match position carry its state between them. The list below holds the children started but not
// yet reaped, so that pty_kill_unfinished can end those of a test that stopped midway.
std::vector<pid_t> unfinished;

[[noreturn]] void run_child(const std::string& dir, const std::function<int()>& child)
{
    if (chdir(dir.c_str()) != 0) _exit(120);
    int rc = child();
    // _exit skips the exit handlers and buffers copied from the test process, so the child's own
    // output must be flushed by hand.
    std::cout.flush();
    std::fflush(nullptr);
    _exit(rc);
}

// Appends what the child wrote within `timeout_ms`; false when nothing more
// can come (child gone) or the time ran out.
bool read_some(pty_session& s, int timeout_ms)
{
    pollfd p{s.master, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r <= 0) return false;
    char buf[4096];
    ssize_t n = read(s.master, buf, sizeof buf);
    // On Linux a read from the master fails with EIO once the child's side is closed, so an error
    // here is the ordinary end.
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i)
        if (buf[i] != '\r') s.transcript += buf[i];
    return true;
}

int decode_status(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

pty_session pty_start(const std::string& dir, const std::function<int()>& child)
{
    std::cout.flush();
    std::fflush(nullptr);
    pty_session s;
    s.pid = forkpty(&s.master, nullptr, nullptr, nullptr);
    if (s.pid == 0) run_child(dir, child);
    // A failed fork leaves pid at -1, which must stay out of the list: kill with -1 signals every
    // process it may reach.
    if (s.pid > 0) unfinished.push_back(s.pid);
    return s;
}

bool pty_expect(pty_session& s, const std::string& text)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Searching from seen makes a repeated prompt match only a new occurrence: in "a? b? ",
        // two calls for "? " leave seen at 3, then 6.
        std::size_t at = s.transcript.find(text, s.seen);
        if (at != std::string::npos) {
            s.seen = at + text.size();
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_some(s, static_cast<int>(left.count()))) return false;
    }
}

void pty_send(pty_session& s, const std::string& keys)
{
    std::size_t done = 0;
    while (done < keys.size()) {
        ssize_t n = write(s.master, keys.data() + done, keys.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

int pty_finish(pty_session& s)
{
    while (read_some(s, 10000)) {
    }
    int status = 0;
    pid_t r = waitpid(s.pid, &status, WNOHANG);
    if (r == 0) {  // still running after 10 s of silence: it hangs
        kill(s.pid, SIGKILL);
        waitpid(s.pid, &status, 0);
    }
    close(s.master);
    s.master = -1;
    // The system may reuse a reaped pid, so one left in the list could later get an unrelated
    // process killed.
    std::erase(unfinished, s.pid);
    return decode_status(status);
}

void pty_kill_unfinished()
{
    for (pid_t pid : unfinished) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    unfinished.clear();
}

piped_result run_piped(const std::string& dir, const std::string& input, const std::function<int()>& child)
{
    // The capture files lie beside dir, not in it, so a test can still check that the child left
    // dir empty.
    std::string out_path = dir + ".out", err_path = dir + ".err";
    std::cout.flush();
    std::fflush(nullptr);
    int in_pipe[2];
    if (pipe(in_pipe) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        // Without this the child's own copy of the write end would keep its input from ever
        // ending.
        close(in_pipe[1]);
        dup2(in_pipe[0], STDIN_FILENO);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        run_child(dir, child);
    }
    close(in_pipe[0]);
    // The input is small enough for the pipe; a child that stops reading
    // early must not block the test.
    signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < input.size()) {
        ssize_t n = write(in_pipe[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(in_pipe[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    piped_result r;
    r.status = decode_status(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return r;
}

std::string make_temp_dir()
{
    char name[] = "/tmp/rovacfg_test_XXXXXX";
    if (mkdtemp(name) == nullptr) return "";
    return name;
}

void remove_temp_dir(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_script(const std::string& path, const std::string& body)
{
    {
        // The inner scope closes the file before it can be used, since Linux refuses to execute a
        // file still open for writing.
        std::ofstream f(path, std::ios::binary);
        f << "#!/bin/sh\n" << body << "\n";
    }
    chmod(path.c_str(), 0755);
}
