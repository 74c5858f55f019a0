// SPDX-License-Identifier: Apache-2.0
// The rovacfg program itself, run with its working folder a fresh temporary
// folder: the command line, and the dialogue at a pseudo-terminal with and
// without a graphical display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include "form_file.h"
#include "pty_session.h"
#include "text_lines.h"

namespace {

// Runs rovacfg with `args`; `display` is the X display to use, "" for none.
std::function<int()> rovacfg(std::vector<std::string> args, std::string display = "")
{
    // The lambda runs in the forked child, so the environment it changes is the child's alone. It
    // captures copies, since the parameters of rovacfg are gone by the time it runs.
    return [args, display] {
        unsetenv("WAYLAND_DISPLAY");
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(ROVACFG_PATH)};
        std::vector<std::string> copies = args;
        // argv holds pointers into copies, which must not grow after this. execv wants writable
        // pointers with a null at the end, and it returns only on failure, where 127 is the
        // shell's code for a command not found.
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(ROVACFG_PATH, argv.data());
        return 127;
    };
}

const char* const usage_text =
    "\n"
    "     +-----------------------------------------------------+\n"
    "     | ROVACFG Ver 0.1 1996. 6.29   Form file configurator |\n"
    "     |   Part of the ROVA resistivity sounding suite       |\n"
    "     | ROVACFG is used for setting formfile of ROVA.       |\n"
    "     | If you can edit the file, you can use any editor    |\n"
    "     |    to modify formfile in stead of this program.     |\n"
    "     |-----------------------------------------------------|\n"
    "     |     Usage: ROVACFG <output_form_filename>           |\n"
    "     +-----------------------------------------------------+\n"
    "        Please retry again by using correct file_argument ! \n";

// Each test gets its own folder. TYPE_AFTER can leave a test midway, so the teardown first kills
// the sessions still running and only then removes the folder they work in.
struct rovacfg_e2e : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = make_temp_dir(); ASSERT_FALSE(dir.empty()); }
    void TearDown() override
    {
        pty_kill_unfinished();
        remove_temp_dir(dir);
    }
};

}  // namespace

TEST_F(rovacfg_e2e, wrong_argument_count_prints_the_usage_box_and_creates_nothing)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"a.crd", "b.crd"}}) {
        piped_result r = run_piped(dir, "n\n", rovacfg(args));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, usage_text);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
}

TEST_F(rovacfg_e2e, no_display_found_asks_no_adapter_question_and_writes_no_digit)
{
    pty_session s = pty_start(dir, rovacfg({"form.crd"}));
    ASSERT_TRUE(play(s, {
        {"(Y,n)? ", "n"},
        {"<default=1>) ? ", "2"},
        {"<default=3>)? ", "1"},
    }));
    // The console says that the adapter cannot be checked and what rova will refuse.
    TYPE_AFTER(s, "You selected 1P type\n\nrovacfg: no display could be opened, so the graphic adapter cannot be "
                  "checked; the monitor selection (line 6) stays blank and rova will refuse this form file "
                  "(\"Check Your Monitor Selection\") until line 6 holds 1 (Hercules) or 2 (VGA)\n"
                  "\nSelect your RMS method !\n(log-scale=1, linear-scale=2 <default=1>) ? ",
               "2");
    ASSERT_TRUE(play(s, {
        {"electrod ! --> ", "0.5 200\r"},
        {"(Ohm-m) ! --> ", "10\r"},
        {"(Ohm-m) ! --> ", "500\r"},
        {"<=10)? ", "6\r"},
    }));
    EXPECT_EQ(pty_finish(s), 0) << s.transcript;
    EXPECT_EQ(s.transcript.find("graphic mode"), std::string::npos) << s.transcript;

    std::string written = read_file(dir + "/form.crd");
    EXPECT_NE(written.find("\r\n* Selection of Monitor (Herc.=1, VGA=2 )                |   \r\n* Mehtod"),
              std::string::npos);
    // The file reads with monitor selection 0, which rova refuses.
    text_file f = text_file_from_string("form.crd", written);
    settings st;
    ASSERT_TRUE(form_read(f, st));
    EXPECT_EQ(st.monitor, 0);
    EXPECT_EQ(st.input_type, 2);
    EXPECT_EQ(st.array_type, array_kind::pole_pole);
    EXPECT_EQ(st.rms_method, 2);
    EXPECT_EQ(st.xmin, 0.5f);
    EXPECT_EQ(st.xmax, 200.0f);
    EXPECT_EQ(st.ymin, 10.0f);
    EXPECT_EQ(st.ymax, 500.0f);
    EXPECT_EQ(st.nlayer, 6);

#ifdef ROVA_PATH
    piped_result r = run_piped(dir, "", [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(ROVA_PATH, ROVA_PATH, ROVA_EXAMPLES_DIR "/pole_pole.crd", "report.out", "form.crd",
              static_cast<char*>(nullptr));
        return 127;
    });
    EXPECT_NE(r.out.find(" Check Your Monitor Selection"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.status, 0);
#endif
}

TEST_F(rovacfg_e2e, a_display_that_opens_is_found_as_vga)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    std::string display = ":" + std::to_string(200 + getpid() % 300);
    std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    pid_t xvfb = fork();
    if (xvfb == 0) {
        execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Stopped however the test ends.
    struct stop_xvfb {
        pid_t pid;
        ~stop_xvfb()
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } guard{xvfb};
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) usleep(50000);
    bool started = access(socket.c_str(), F_OK) == 0;

    pty_session s = pty_start(dir, rovacfg({"form.crd"}, display));
    // Ctrl-C after the display was probed still restores the terminal.
    pty_session c = pty_start(dir, rovacfg({"other.crd"}, display));
    if (started) {
        ASSERT_TRUE(play(s, {
            {"(Y,n)? ", "n"},
            {"<default=1>) ? ", "\r"},
            {"<default=3>)? ", "\r"},
            {"\nMy Program detected your graphic mode as VGA !\n Is this correct (Y/n) ? ", "\r"},
            {"<default=1>) ? ", "\r"},
            {"electrod ! --> ", "1 1000 1 10000 5\r"},
        }));

        TYPE_AFTER(c, "(Y,n)? ", "n");
        TYPE_AFTER(c, "<default=1>) ? ", "\r");
        TYPE_AFTER(c, "<default=3>)? ", "\r");
        TYPE_AFTER(c, "(Y/n) ? ", "\r");
        TYPE_AFTER(c, "<default=1>) ? ", "\x03");
        EXPECT_TRUE(pty_expect(c, "rovacfg: interrupted\n")) << c.transcript;
        struct termios t;
        ASSERT_EQ(tcgetattr(c.master, &t), 0);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << "terminal restored";
    }
    int status = pty_finish(s);
    int interrupted = pty_finish(c);
    ASSERT_TRUE(started) << "Xvfb did not start on " << display;
    EXPECT_EQ(status, 0) << s.transcript;
    EXPECT_EQ(interrupted, 1) << c.transcript;
    EXPECT_EQ(read_file(dir + "/form.crd"),
              read_file(std::string(ROVA_TEST_DIR) + "/../../../lib/common/tests/golden/form_example.crd"));
}
