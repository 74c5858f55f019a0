// SPDX-License-Identifier: Apache-2.0
// The recovery file kept during a session and the signals around a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sstream>

#include "recovery.h"
#include "report_write.h"
#include "run_signals.h"
#include "run_test_util.h"
#include "report_values.h"

namespace {

run_store schlumberger_run(const temp_folder& tmp)
{
    run_store run;
    run.set = test_settings(2, 3, 4);
    run.data_name = tmp.file("data.crd");
    run.report_name = tmp.file("my report.crd");
    run.form_name = "form.crd";
    run.snd.n = 3;
    const float ab2[] = {2, 10, 50};
    for (int i = 1; i <= 3; ++i) {
        measurement& m = run.snd.m[static_cast<std::size_t>(i)];
        m.spacing = ab2[i - 1];
        m.inner = 0.5f;
        m.observed = 100;
    }
    run.model.nl = 4;
    run.model.d = {0, 2, 8, 30};
    run.model.r = {0, 50, 300, 20, 1000};
    return run;
}

std::string report_of(const run_store& run)
{
    sounding values = run.snd;
    float rms = 0;
    report_values(run.set, run.model, values, rms);
    return report_text(run.set.array_type, run.model, values, rms);
}

// Process ids of sessions that do not run (beyond any pid_max).
constexpr long session_a = 999999901, session_b = 999999902;

TEST(recovery, name_is_hidden_beside_the_report_with_the_session)
{
    const struct {
        const char* report;
        long session;
        const char* recovery;
    } cases[] = {
        {"r.crd", 42, ".r.crd.42.XXXXXX.recovery"},
        {"out/r.crd", 7, "out/.r.crd.7.XXXXXX.recovery"},
        {"/a/b c/report", 1234, "/a/b c/.report.1234.XXXXXX.recovery"},
    };
    for (const auto& c : cases) EXPECT_EQ(recovery_name(c.report, c.session), c.recovery);
}

// The name is not known before the file is there: each file made has a part
// of its own in place of XXXXXX, mode 0600, and a file or a link planted
// under the name of the session's id alone is neither followed nor written.
TEST(recovery, made_under_a_name_of_its_own_readable_by_the_user_only)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    write_file(tmp.file("victim.txt"), "notes\n");
    std::filesystem::create_symlink(tmp.file("victim.txt"),
                                    tmp.file(".my report.crd.999999901.recovery"));
    std::filesystem::create_symlink(tmp.file("victim.txt"),
                                    tmp.file(".my report.crd.999999901.XXXXXX.recovery"));
    recovery_state rec;
    recovery_start(run, rec, session_a);
    EXPECT_EQ(rec.name, "");
    run.model.r[2] = 700;
    std::ostringstream err;
    recovery_keep(run, rec, err);
    EXPECT_EQ(err.str(), "");
    const std::string pattern = recovery_name(run.report_name, session_a);
    ASSERT_EQ(rec.name.size(), pattern.size());
    EXPECT_EQ(rec.name.substr(0, pattern.size() - 15), pattern.substr(0, pattern.size() - 15));
    EXPECT_NE(rec.name, pattern);
    EXPECT_EQ(read_file(rec.name), report_of(run));
    struct stat st {};
    ASSERT_EQ(lstat(rec.name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(read_file(tmp.file("victim.txt")), "notes\n");
    std::string problem;
    const std::string other = recovery_create(run.report_name, session_a, problem);
    EXPECT_NE(other, "") << problem;
    EXPECT_NE(other, rec.name);
    recovery_done(rec);
    EXPECT_FALSE(std::filesystem::exists(rec.name));
}

// The session's own file is written once the model or a mask changes, at
// most once a second; a file an earlier session left (with or without its id) is never
// written over; the normal end removes the session's own file only.
TEST(recovery, saved_after_a_change_at_most_once_a_second)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    const std::string earlier[] = {tmp.file(".my report.crd.recovery"),
                                   tmp.file(".my report.crd.999999902.recovery")};
    for (const std::string& e : earlier) write_file(e, "an earlier session\r\n");
    recovery_state rec;
    recovery_start(run, rec, session_a);
    std::ostringstream err;
    for (int pass = 0; pass < 3; ++pass) recovery_keep(run, rec, err);
    EXPECT_EQ(rec.name, "");
    EXPECT_EQ(tmp.names().size(), 2u);

    run.model.r[2] = 700;
    recovery_keep(run, rec, err);
    const std::string own = rec.name;
    EXPECT_EQ(read_file(own), report_of(run));
    const std::string first = report_of(run);
    run.model.d[2] = 9;
    recovery_keep(run, rec, err);
    EXPECT_EQ(read_file(own), first);  // within the second
    rec.last -= std::chrono::milliseconds(1001);
    recovery_keep(run, rec, err);
    EXPECT_EQ(read_file(own), report_of(run));
    // A masked reading is a change too.
    run.snd.m[3].masked = true;
    rec.last -= std::chrono::milliseconds(1001);
    recovery_keep(run, rec, err);
    EXPECT_EQ(read_file(own), report_of(run));
    EXPECT_NE(read_file(own).find("  ! masked\r\n"), std::string::npos);
    // no temporary file beside them
    EXPECT_EQ(tmp.names().size(), 3u);
    EXPECT_EQ(err.str(), "");

    recovery_done(rec);
    EXPECT_FALSE(std::filesystem::exists(own));
    for (const std::string& e : earlier) EXPECT_EQ(read_file(e), "an earlier session\r\n") << e;
}

// Two sessions of one report: the end of one leaves the other's file; a
// session continued from an earlier recovery file of this report removes it
// once its report is saved, and no other.
TEST(recovery, done_removes_only_this_sessions_work)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    recovery_state a, b;
    recovery_start(run, a, session_a);
    recovery_start(run, b, session_b);
    run.model.r[1] = 5;
    std::ostringstream err;
    recovery_keep(run, a, err);
    recovery_keep(run, b, err);
    recovery_done(a);
    const std::string b_leaf = std::filesystem::path(b.name).filename().string();
    EXPECT_EQ(tmp.names(), std::vector<std::string>{b_leaf});

    run.data_name = b.name;
    run.data_source = source_report;
    write_file(tmp.file(".my report.crd.recovery"), "kept\r\n");
    recovery_state continued;
    recovery_start(run, continued, session_a);
    recovery_done(continued);
    EXPECT_EQ(tmp.names(), std::vector<std::string>{".my report.crd.recovery"});
}

// A failed save is told once and tried again a second later, never at every pass.
TEST(recovery, a_failed_save_is_told_once)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    run.report_name = tmp.file("gone/r.crd");
    recovery_state rec;
    recovery_start(run, rec, session_a);
    run.model.r[1] = 5;
    std::ostringstream err;
    for (int pass = 0; pass < 3; ++pass) {
        recovery_keep(run, rec, err);
        rec.last -= std::chrono::seconds(2);
    }
    EXPECT_NE(err.str().find("rova: the recovery file was not written ("), std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
    EXPECT_FALSE(rec.written);
}

// The files earlier sessions left, newest first: not this session's, not
// the data file, not another report's; at start-up each with its name, its
// time and the command that continues from it.
TEST(recovery, earlier_files_announced_with_name_time_and_command)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    std::ostringstream none;
    EXPECT_TRUE(recovery_earlier(run, session_a).empty());
    recovery_announce(run, {}, none);
    EXPECT_EQ(none.str(), "");

    const std::string old_form = tmp.file(".my report.crd.recovery");
    const std::string crashed = tmp.file(".my report.crd.999999902.recovery");
    const std::string random_form = tmp.file(".my report.crd.999999903.Zq81Ab.recovery");
    write_file(old_form, "x\r\n");
    write_file(crashed, "x\r\n");
    write_file(random_form, "x\r\n");
    for (const char* other : {".my report.crd.999999901.recovery", ".other.crd.5.recovery",
                              ".my report.crd.x1.recovery", ".my report.crd.5.recovery~",
                              ".my report.crd.999999901.Zq81Ab.recovery",
                              ".my report.crd.5.Zq-1Ab.recovery", ".my report.crd.Zq81Ab.recovery"})
        write_file(tmp.file(other), "x\r\n");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(old_form, now - std::chrono::hours(2));
    std::filesystem::last_write_time(random_form, now - std::chrono::hours(1));
    const std::vector<earlier_recovery> earlier = recovery_earlier(run, session_a);
    ASSERT_EQ(earlier.size(), 3u);
    EXPECT_EQ(earlier[0].name, crashed);
    EXPECT_EQ(earlier[1].name, random_form);
    EXPECT_EQ(earlier[2].name, old_form);

    std::ostringstream err;
    recovery_announce(run, earlier, err);
    const std::string text = err.str();
    EXPECT_NE(text.find("rova: an interrupted session of the report " + run.report_name +
                        " left the recovery file " + crashed + " (saved 2"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("rova: to continue from it: rova '" + old_form + "' '" + run.report_name +
                        "' form.crd\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("rova: they are kept; "), std::string::npos) << text;

    run.data_name = crashed;
    const std::vector<earlier_recovery> continuing = recovery_earlier(run, session_a);
    ASSERT_EQ(continuing.size(), 2u);
    EXPECT_EQ(continuing[0].name, random_form);
    EXPECT_EQ(continuing[1].name, old_form);
}

// The window's notice: rows no wider than the room, the newest file's name
// and the whole command (long names broken across rows), how to go on.
TEST(recovery, notice_rows_fit_the_plot)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    const std::vector<earlier_recovery> earlier = {
        {tmp.file(".my report.crd.999999902.recovery"), 0}, {tmp.file(".my report.crd.recovery"), 0}};
    for (std::size_t width : {std::size_t{48}, std::size_t{54}, std::size_t{20}}) {
        const std::vector<std::string> rows = recovery_notice(run, earlier, width);
        std::string joined;
        for (const std::string& row : rows) {
            EXPECT_LE(row.size(), width) << row;
            joined += row;
        }
        std::string command = "rova '" + earlier[0].name + "' '" + run.report_name + "' form.crd";
        command.erase(std::remove(command.begin(), command.end(), ' '), command.end());
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_NE(joined.find(command), std::string::npos) << width << ": " << joined;
        EXPECT_NE(joined.find("(1more:seetheconsole)"), std::string::npos) << joined;
        EXPECT_NE(joined.find("Pressakeyorabuttontogoon."), std::string::npos) << joined;
    }
    EXPECT_TRUE(recovery_notice(run, {}, 54).empty());
}

// Run in a child process: what it does to the process's signals.
int child_status(void (*body)())
{
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(7);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(run_signals, held_stop_signals_do_not_end_the_save)
{
    EXPECT_EQ(child_status([] {
                  hold_stop_signals();
                  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::raise(sig);
              }),
              7);
}

TEST(run_signals, a_broken_pipe_is_a_failed_write)
{
    EXPECT_EQ(child_status([] {
                  ignore_broken_pipe();
                  int fds[2];
                  if (pipe(fds) != 0) _exit(1);
                  close(fds[0]);
                  if (write(fds[1], "x", 1) != -1 || errno != EPIPE) _exit(2);
              }),
              7);
}

}  // namespace
