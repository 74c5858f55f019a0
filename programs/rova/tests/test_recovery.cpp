// The recovery file kept during a session and the signals around a run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

#include "recovery.h"
#include "report_write.h"
#include "run_signals.h"
#include "run_test_util.h"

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

TEST(recovery, name_is_hidden_beside_the_report)
{
    const struct {
        const char* report;
        const char* recovery;
    } cases[] = {
        {"r.crd", ".r.crd.recovery"},
        {"out/r.crd", "out/.r.crd.recovery"},
        {"/a/b c/report", "/a/b c/.report.recovery"},
    };
    for (const auto& c : cases) EXPECT_EQ(recovery_name(c.report), c.recovery);
}

// An existing recovery file stays until the model changes; then the report of
// the current model is saved there, at most once a second; the normal end
// removes it.
TEST(recovery, saved_after_a_change_at_most_once_a_second)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    const std::string name = tmp.file(".my report.crd.recovery");
    write_file(name, "an earlier session\r\n");
    recovery_state rec;
    recovery_start(run, rec);
    std::ostringstream err;
    for (int pass = 0; pass < 3; ++pass) recovery_keep(run, rec, err);
    EXPECT_EQ(read_file(name), "an earlier session\r\n");

    run.model.r[2] = 700;
    recovery_keep(run, rec, err);
    EXPECT_EQ(read_file(name), report_of(run));
    const std::string first = report_of(run);
    run.model.d[2] = 9;
    recovery_keep(run, rec, err);
    EXPECT_EQ(read_file(name), first);  // within the second
    rec.last -= std::chrono::milliseconds(1001);
    recovery_keep(run, rec, err);
    EXPECT_EQ(read_file(name), report_of(run));
    // no temporary file beside it
    EXPECT_EQ(tmp.names(), std::vector<std::string>{".my report.crd.recovery"});
    EXPECT_EQ(err.str(), "");

    recovery_done(rec);
    EXPECT_FALSE(tmp.has(".my report.crd.recovery"));
}

// A recovery file this run never wrote survives its end, unless the run
// continued from it.
TEST(recovery, done_removes_only_this_runs_work)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    const std::string name = tmp.file(".my report.crd.recovery");
    write_file(name, "kept\r\n");
    recovery_state untouched;
    recovery_start(run, untouched);
    recovery_done(untouched);
    EXPECT_TRUE(tmp.has(".my report.crd.recovery"));

    run.data_name = name;
    recovery_state continued;
    recovery_start(run, continued);
    recovery_done(continued);
    EXPECT_FALSE(tmp.has(".my report.crd.recovery"));
}

// A failed save is told once and tried again a second later, never at every pass.
TEST(recovery, a_failed_save_is_told_once)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    run.report_name = tmp.file("gone/r.crd");
    recovery_state rec;
    recovery_start(run, rec);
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

// At start-up: its name, its time and the command that continues from it;
// nothing when there is none or when it is the data file itself.
TEST(recovery, announced_with_name_time_and_command)
{
    temp_folder tmp;
    run_store run = schlumberger_run(tmp);
    std::ostringstream none;
    recovery_announce(run, none);
    EXPECT_EQ(none.str(), "");

    const std::string name = tmp.file(".my report.crd.recovery");
    write_file(name, "x\r\n");
    std::ostringstream err;
    recovery_announce(run, err);
    const std::string text = err.str();
    EXPECT_NE(text.find("rova: an interrupted session of the report " + run.report_name +
                        " left the recovery file " + name + " (saved 2"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("rova: to continue from it: rova '" + name + "' '" + run.report_name +
                        "' form.crd\n"),
              std::string::npos)
        << text;

    run.data_name = name;
    std::ostringstream self;
    recovery_announce(run, self);
    EXPECT_EQ(self.str(), "");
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
