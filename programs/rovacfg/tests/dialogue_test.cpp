// SPDX-License-Identifier: Apache-2.0
// The dialogue run in a forked child, as a user would answer it: at a
// pseudo-terminal (one key at a time, after each prompt) or with piped input,
// with a stand-in for adapter detection.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console_keys.h"
#include "dialogue.h"
#include "form_file.h"
#include "outside_program.h"
#include "pty_session.h"
#include "text_lines.h"

namespace {

// Runs the dialogue in a child process inside a temporary folder and compares what it printed, its
// exit status and the form.crd it left. The found_ functions set fixed adapter codes, so no result
// depends on the machine's display. Terminal tests start a session, answer prompt after prompt and
// then collect the status with pty_finish; piped tests hand over their whole input at once. The
// fixture supplies the folder and cleans up after each test. Two further tests look at the lookup
// of outside programs and at the usage box.
void found_vga(std::int16_t& g_drv, std::int16_t& g_mode) { g_drv = adapter_vga, g_mode = 0; }
void found_hercules(std::int16_t& g_drv, std::int16_t& g_mode) { g_drv = adapter_hercules, g_mode = 0; }
void found_other(std::int16_t& g_drv, std::int16_t& g_mode) { g_drv = adapter_other, g_mode = 0; }
// A display check that takes its time, as opening a display may; the file
// "checking" in the current folder says that it has begun.
void found_vga_slowly(std::int16_t& g_drv, std::int16_t& g_mode)
{
    // The temporary stream creates the empty file and closes it at the end of the statement, so
    // the file is there before the wait begins.
    std::ofstream("checking") << "";
    // 0.7 s is long against the 10 ms steps in which the test polls for the file, so its key
    // arrives while the detector is still running.
    usleep(700000);
    found_vga(g_drv, g_mode);
}

// Whether the terminal of a session reads one key at a time without echo.
bool one_key_mode(const pty_session& s)
{
    struct termios t;
    // On Linux the master side reports the settings of the terminal the child uses. A failed query
    // gives false, the same answer as ordinary line input.
    if (tcgetattr(s.master, &t) != 0) return false;
    // Both bits must be clear; a terminal that reads single keys but still echoes them does not
    // count.
    return (t.c_lflag & (ICANON | ECHO)) == 0;
}

// Waits (at most 2 s) until the terminal of a session is in or out of one-key mode.
bool wait_for_mode(const pty_session& s, bool one_key)
{
    // Polled because the child runs on its own: a prompt already seen does not tell whether the
    // mode has been switched yet.
    for (int i = 0; i < 200; ++i) {
        if (one_key_mode(s) == one_key) return true;
        usleep(10000);
    }
    return false;
}

std::string example_form()
{
    // The expected form belongs to the tests of lib/common, so a change of that file also moves
    // the results and the byte offsets expected here.
    return read_file(std::string(ROVA_TEST_DIR) + "/../../../lib/common/tests/golden/form_example.crd");
}

// The lines of a written form file, without their CR LF.
std::vector<std::string> form_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find("\r\n", start);
        // The text after the last CR LF is stored too: "a\r\nb\r\n" gives a, b and an empty
        // element. The counts of 19 in the tests include that last element.
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

// The label is 60 characters long, so the monitor digit stands at index 60 of its line.
const std::string line6_label = "* Selection of Monitor (Herc.=1, VGA=2 )                |   ";

const std::string no_display_notice =
    "\nrovacfg: no display could be opened, so the graphic adapter cannot be checked; the monitor selection "
    "(line 6) stays blank and rova will refuse this form file (\"Check Your Monitor Selection\") until line 6 "
    "holds 1 (Hercules) or 2 (VGA)\n";

struct dialogue_test : ::testing::Test {
    std::string dir;
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no dialogue runs without a
    // folder of its own.
    void SetUp() override { dir = make_temp_dir(); ASSERT_FALSE(dir.empty()); }
    void TearDown() override
    {
        // An ASSERT that fails returns from the test at once and can leave its child running. Such
        // children must be gone before the folder is removed, or they could still write into it.
        pty_kill_unfinished();
        remove_temp_dir(dir);
    }
    std::string form() const { return read_file(dir + "/form.crd"); }

    pty_session start(adapter_detector detect)
    {
        // The lambda runs in the child, and its return value becomes the status that pty_finish
        // reports. The signal handling is installed first, as main does it; the piped variant
        // below runs without it.
        return pty_start(dir, [detect] {
            console_install_signal_restore();
            return run_dialogue("form.crd", detect);
        });
    }
    piped_result piped(adapter_detector detect, const std::string& input)
    {
        return run_piped(dir, input, [detect] { return run_dialogue("form.crd", detect); });
    }
};

}  // namespace

// A VGA machine's answers up to the ranges: no mouse, each default taken.
const std::vector<pty_step> vga_to_the_ranges = {
    {"(Y,n)? ", "n"},
    {"<default=1>) ? ", "\r"},
    {"<default=3>)? ", "\r"},
    {"(Y/n) ? ", "\r"},
    {"<default=1>) ? ", "\r"},
};

TEST_F(dialogue_test, every_default_with_vga_gives_the_example_file_and_texts)
{
    // The n answers the mouse question without Enter. The four line ends that follow take the
    // defaults for data type, array, adapter and RMS method; a further one after the n would shift
    // every later answer by one question.
    piped_result r = piped(found_vga, "n\n\n\n\n1\n1000\n1\n10000\n5\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(form(), example_form());
    // The one-key answer n is echoed by the dialogue, while Enter leaves nothing before the next
    // line end. The numbers are not echoed on a pipe, so their prompts follow each other on one
    // line.
    EXPECT_EQ(r.out,
              "\nDo you want to loading MOUSE Driver (Y,n)? n"
              "\nInput your resistivity data type !\n(Ohm = 1, Ohm-m = 2 <default=1>) ? "
              "\n        You selected Ohm type\n"
              "\nInput your Array type !\n(1P=1, 2P=2, GP=3, 4P=4) <default=3>)? "
              "\n        You selected GP type\n"
              "\nMy Program detected your graphic mode as VGA !\n Is this correct (Y/n) ? "
              "\nYour graphic mode is VGA\n"
              "\nSelect your RMS method !\n(log-scale=1, linear-scale=2 <default=1>) ? "
              "\nYou selected log-scale !\n"
              "\nInput Minimum distance of electrod ! --> Input Maximum distance of electrod ! --> "
              "Input Minimum Resistivity (Ohm-m) ! --> Input Maximum Resistivity (Ohm-m) ! --> "
              "Input Number of Layers ( 4<= Nlayer <=10)? ");
}

TEST_F(dialogue_test, the_same_typed_at_a_terminal)
{
    pty_session s = start(found_vga);
    ASSERT_TRUE(play(s, vga_to_the_ranges));
    ASSERT_TRUE(play(s, {
        {"electrod ! --> ", "1\r"},
        {"electrod ! --> ", "1000\r"},
        {"(Ohm-m) ! --> ", "1\r"},
        {"(Ohm-m) ! --> ", "10000\r"},
        {"<=10)? ", "5\r"},
    }));
    EXPECT_EQ(pty_finish(s), 0) << s.transcript;
    EXPECT_EQ(form(), example_form());
    // The terminal echoes the numbers; the one-key answers are echoed once.
    EXPECT_NE(s.transcript.find("(Y,n)? n\nInput your"), std::string::npos) << s.transcript;
    EXPECT_NE(s.transcript.find("electrod ! --> 1000\nInput Minimum Resistivity"), std::string::npos) << s.transcript;
}

TEST_F(dialogue_test, a_key_not_accepted_is_echoed_and_asked_again_with_only_a_new_prompt)
{
    pty_session s = start(found_vga);
    ASSERT_TRUE(play(s, {
        {"(Y,n)? ", "x"},
        {"x? ", "\r"},  // Enter means yes here
        {"= 2)? ", "\r"},  // no default: refused
        {"? ", "Y"},          // upper case not listed
        {"Y? ", "2"},
        {"You selected PC Mouse or MS compatable Mouse\n", ""},  // no MSCMOUSE here: ignored
        {"<default=1>) ? ", "3"},
        {"3? ", "2"},
    }));
    ASSERT_TRUE(pty_expect(s, "You selected Ohm-m type")) << s.transcript;
    kill(s.pid, SIGTERM);
    pty_finish(s);
    const std::string& t = s.transcript;
    EXPECT_NE(t.find("(Y,n)? x? \n        You selected yes! What kind of your mouse "
                     "\n(MS Mouse = 1,PC Mouse or MS compatable Mouse = 2)? ? Y? 2"
                     "\n You selected PC Mouse or MS compatable Mouse\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("Do you want to loading"), t.rfind("Do you want to loading")) << t;
    EXPECT_FALSE(std::filesystem::exists(dir + "/form.crd")) << "an interrupted dialogue writes no form";
}

// An interrupt, a quit, a hang-up or a termination at any question leaves an
// earlier form file byte for byte and no temporary file beside it; the
// dialogue that ends normally replaces it.
TEST_F(dialogue_test, interrupted_at_every_question_the_form_file_stays)
{
    // The shortened text with its own last line differs from the form a full run writes, so an
    // untouched file and a replaced one can be told apart.
    const std::string earlier = example_form().substr(0, 700) + "an earlier form\r\n";
    // In the order the dialogue asks. The minimum and maximum prompts are given in full because
    // their endings are alike.
    struct question { const char* prompt; const char* answer; } questions[] = {
        {"(Y,n)? ", "n"},
        {"<default=1>) ? ", "\r"},
        {"<default=3>)? ", "\r"},
        {"(Y/n) ? ", "y"},
        {"<default=1>) ? ", "\r"},
        {"Input Minimum distance of electrod ! --> ", "1\r"},
        {"Input Maximum distance of electrod ! --> ", "1000\r"},
        {"Input Minimum Resistivity (Ohm-m) ! --> ", "1\r"},
        {"Input Maximum Resistivity (Ohm-m) ! --> ", "10000\r"},
        {"<=10)? ", "5\r"},
    };
    const int count = static_cast<int>(std::size(questions));
    // With ten questions this makes eleven runs: stop 0 to 9 interrupts at that question, and stop
    // 10 answers them all.
    for (int stop = 0; stop <= count; ++stop) {
        SCOPED_TRACE(stop);
        // Closed at the end of the statement, so the earlier form is complete on disk before the
        // child starts.
        std::ofstream(dir + "/form.crd", std::ios::binary) << earlier;
        pty_session s = start(found_vga);
        for (int q = 0; q < stop; ++q) TYPE_AFTER(s, questions[q].prompt, questions[q].answer);
        if (stop < count) {
            // The signal may come only once the question is on the screen; sent sooner it would
            // hit an earlier step than the one under test.
            ASSERT_TRUE(pty_expect(s, questions[stop].prompt)) << s.transcript;
            // Questions 0 to 4 take one key and 5 to 9 a number, so each way of stopping meets
            // both kinds: Ctrl-C at 0, 4 and 8, Ctrl-backslash at 1, 5 and 9, the hang-up at 2 and
            // 6, the termination at 3 and 7.
            switch (stop % 4) {
            case 0: pty_send(s, "\x03"); break;  // Ctrl-C
            case 1: pty_send(s, "\x1c"); break;  // Ctrl-backslash
            case 2: kill(s.pid, SIGHUP); break;
            default: kill(s.pid, SIGTERM); break;
            }
            // Status 1 means that the dialogue ended by its own exit after the signal.
            EXPECT_EQ(pty_finish(s), 1) << s.transcript;
            EXPECT_EQ(form(), earlier);
        } else {
            EXPECT_EQ(pty_finish(s), 0) << s.transcript;
            EXPECT_EQ(form(), example_form());
        }
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // The whole folder is compared, so a temporary file left under whatever name makes the
        // test fail. With one entry expected, the order of the listing does not matter.
        EXPECT_EQ(names, std::vector<std::string>{"form.crd"});
    }
}

TEST_F(dialogue_test, mouse_type_one_starts_MOUSE_from_the_current_folder)
{
    write_script(dir + "/MOUSE", "echo \"started $#\" > mouse_ran");
    pty_session s = start(found_vga);
    ASSERT_TRUE(play(s, {
        {"(Y,n)? ", "y"},
        {"= 2)? ", "1"},
    }));
    ASSERT_TRUE(pty_expect(s, "\n        You selected MS Mouse\n\nInput your resistivity data type !")) << s.transcript;
    EXPECT_EQ(read_file(dir + "/mouse_ran"), "started 0\n");
    kill(s.pid, SIGTERM);
    pty_finish(s);
}

TEST_F(dialogue_test, confirmed_hercules_writes_1_once_asks_for_the_driver_and_goes_on_to_rms)
{
    write_script(dir + "/hgc", "echo \"$@\" > hgc_ran");
    pty_session s = start(found_hercules);
    ASSERT_TRUE(play(s, {
        {"(Y,n)? ", "n"},
        {"<default=1>) ? ", "\r"},
        {"<default=3>)? ", "\r"},
        {"\nMy Program detected your graphic mode as Hercules !\n Is this correct (Y/n) ? ", "y"},
        {"y\nYour graphic mode is Hercules\n\n Do you want to load HGC graphic mode driver (Y/n) ? ", "\r"},
    }));
    ASSERT_TRUE(pty_expect(s, "\nLoading... HGC Driver....\n\nSelect your RMS method !")) << s.transcript;
    EXPECT_EQ(read_file(dir + "/hgc_ran"), "full\n");
    pty_send(s, "2");
    ASSERT_TRUE(play(s, {
        {"electrod ! --> ", "1 1000\r"},
        {"(Ohm-m) ! --> ", "1 10000\r"},
        {"<=10)? ", "4\r"},
    }));
    EXPECT_EQ(pty_finish(s), 0) << s.transcript;
    std::vector<std::string> lines = form_lines(form());
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[5], line6_label + "1        *");
    EXPECT_EQ(lines[6], "* Mehtod of RMS Value (Log. = 1, Other =2)              |   2        *");
    EXPECT_EQ(lines[17].substr(60, 2), " 4");
}

TEST_F(dialogue_test, number_of_layers_asked_again_until_4_to_10)
{
    pty_session s = start(found_vga);
    ASSERT_TRUE(play(s, vga_to_the_ranges));
    ASSERT_TRUE(play(s, {
        {"electrod ! --> ", "1 1000\r"},
    }));
    // Both numbers on one line: the maximum prompt shows but does not wait.
    ASSERT_TRUE(pty_expect(s, "1 1000\nInput Maximum distance of electrod ! --> "
                              "Input Minimum Resistivity (Ohm-m) ! --> "))
        << s.transcript;
    pty_send(s, "1\r");
    ASSERT_TRUE(play(s, {
        {"(Ohm-m) ! --> ", "10000\r"},
        {"<=10)? ", "3\r"},
        {"\n? ", "11\r"},
        {"\n? ", "10\r"},
    }));
    EXPECT_EQ(pty_finish(s), 0) << s.transcript;
    EXPECT_NE(s.transcript.find("Nlayer <=10)? 3\n? 11\n? 10\n"), std::string::npos) << s.transcript;
    std::string expected = example_form();
    expected.replace(17 * 72 + 59, 3, " 10");
    EXPECT_EQ(form(), expected);
}

TEST_F(dialogue_test, ctrl_c_restores_the_terminal_and_ends_with_status_1)
{
    pty_session s = start(found_vga);
    TYPE_AFTER(s, "(Y,n)? ", "n");
    ASSERT_TRUE(pty_expect(s, "<default=1>) ? ")) << s.transcript;
    struct termios t;
    ASSERT_EQ(tcgetattr(s.master, &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "a key is being read: one-key input";
    pty_send(s, "\x03");
    // The message is the cue to look at the terminal again: by the time it shows, the mode must
    // already be restored.
    ASSERT_TRUE(pty_expect(s, "rovacfg: interrupted\n")) << s.transcript;
    ASSERT_EQ(tcgetattr(s.master, &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << "terminal restored";
    EXPECT_EQ(pty_finish(s), 1);
}

TEST_F(dialogue_test, ctrl_d_at_a_key_ends_the_input)
{
    pty_session s = start(found_vga);
    // In one-key mode the terminal does not interpret Ctrl-D but passes it on as byte 4, so it is
    // the dialogue that has to treat this key as the end of input.
    TYPE_AFTER(s, "(Y,n)? ", "\x04");
    EXPECT_EQ(pty_finish(s), 1);
    EXPECT_NE(s.transcript.find("rovacfg: input ended at the mouse question"), std::string::npos) << s.transcript;
}

// A function or editing key sends an escape sequence: it is one key, refused
// as any other key outside the list, and none of its bytes reaches the next
// question.
TEST_F(dialogue_test, an_escape_sequence_is_one_key_refused)
{
    const char* const sequences[] = {
        "\x1b[2~",     // Insert
        "\x1b[4~",     // End
        "\x1b[15~",    // F5
        "\x1b[1;5A",   // Ctrl-Up
        "\x1bOP",      // F1
        "\x1b[[A",     // F1 at the Linux console
        "\x1b",        // Escape alone
        "\x1b\x33",    // Alt-3 (Escape, then the digit 3)
    };
    for (const char* seq : sequences) {
        SCOPED_TRACE(testing::PrintToString(std::string(seq)));
        pty_session s = start(found_other);
        ASSERT_TRUE(play(s, {
            {"(Y,n)? ", "n"},
            {"<default=1>) ? ", "\r"},
            {"<default=3>)? ", seq},
            {"? ", "2"},
            {"You selected 2P type\n", ""},
            {"<default=1>) ? ", "\r"},
        }));
        ASSERT_TRUE(pty_expect(s, "You selected log-scale !")) << s.transcript;
        EXPECT_NE(s.transcript.find("<default=3>)? ? 2\n"), std::string::npos) << s.transcript;
        kill(s.pid, SIGTERM);
        pty_finish(s);
    }
}

// Ctrl-Z stops the dialogue with the terminal as it was; fg gives the one-key
// mode back to the question that waits. The dialogue runs as a job of a small
// shell, as it would from a terminal: a process group of its own in the
// foreground, so that the terminal's Ctrl-Z stops it.
TEST_F(dialogue_test, ctrl_z_restores_the_terminal_and_fg_sets_one_key_input_again)
{
    pty_session s = pty_start(dir, [] {
        pid_t job = fork();
        if (job == 0) {
            // Set here and again by the parent below: whichever process runs first, the group
            // exists before either of them relies on it.
            setpgid(0, 0);
            // A background process that calls tcsetpgrp is stopped by SIGTTOU unless it ignores or
            // blocks the signal. The default is put back before the dialogue starts.
            signal(SIGTTOU, SIG_IGN);  // to take the terminal from the background
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            console_install_signal_restore();
            // _exit keeps the job from returning into the code of the small shell it was forked
            // from.
            _exit(run_dialogue("form.crd", found_other));
        }
        setpgid(job, job);
        // The shell is in the background while the job holds the terminal, so it needs the same
        // protection to take the terminal back.
        signal(SIGTTOU, SIG_IGN);
        for (;;) {
            int status = 0;
            // WUNTRACED makes waitpid return for a stopped job as well as for an ended one.
            if (waitpid(job, &status, WUNTRACED) < 0) return 2;
            // An ended job passes its own status on. The values 2, 3 and 4 stand for a failed
            // wait, a job killed by a signal and a failed write, so they cannot be taken for the
            // dialogue's 0 or 1.
            if (!WIFSTOPPED(status)) return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
            // As a shell: take the terminal, say so, and on a line continue the job.
            tcsetpgrp(STDIN_FILENO, getpgrp());
            if (write(STDOUT_FILENO, "[stopped]\n", 10) != 10) return 4;
            char c = 0;
            // The restored terminal turns the typed CR into a line feed, which ends this loop. The
            // shell consumes the Enter, so it never becomes an answer to the waiting question.
            while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
            }
            // The job gets the terminal before it is continued; reading from the background would
            // stop it again. The negative number sends SIGCONT to the whole group.
            tcsetpgrp(STDIN_FILENO, job);
            kill(-job, SIGCONT);
        }
    });
    TYPE_AFTER(s, "(Y,n)? ", "n");
    ASSERT_TRUE(pty_expect(s, "<default=1>) ? ")) << s.transcript;
    ASSERT_TRUE(wait_for_mode(s, true));
    pty_send(s, "\x1a");
    ASSERT_TRUE(pty_expect(s, "[stopped]\n")) << s.transcript;
    // One look is enough here: the shell writes its line only after the job has really stopped.
    EXPECT_FALSE(one_key_mode(s)) << "the stopped dialogue left the terminal without echo";
    pty_send(s, "\r");
    EXPECT_TRUE(wait_for_mode(s, true)) << "no one-key input after fg";
    // No prompt is awaited, because the question was asked before the stop and is still open.
    pty_send(s, "2");
    ASSERT_TRUE(pty_expect(s, "You selected Ohm-m type\n")) << s.transcript;
    TYPE_AFTER(s, "<default=3>)? ", "\x03");
    EXPECT_EQ(pty_finish(s), 1) << s.transcript;
}

TEST_F(dialogue_test, quit_and_hangup_restore_the_terminal_and_end_with_status_1)
{
    for (int sig : {SIGQUIT, SIGHUP}) {
        SCOPED_TRACE(sig);
        pty_session s = start(found_vga);
        TYPE_AFTER(s, "(Y,n)? ", "n");
        ASSERT_TRUE(pty_expect(s, "<default=1>) ? ")) << s.transcript;
        // The signal must find the terminal in one-key mode, or the test would not show that the
        // mode is put back.
        ASSERT_TRUE(wait_for_mode(s, true));
        kill(s.pid, sig);
        ASSERT_TRUE(pty_expect(s, "rovacfg: interrupted\n")) << s.transcript;
        EXPECT_FALSE(one_key_mode(s)) << "terminal left without echo";
        EXPECT_EQ(pty_finish(s), 1);
    }
}

TEST_F(dialogue_test, ctrl_d_after_a_partly_typed_number_ends_the_input)
{
    pty_session s = start(found_other);
    ASSERT_TRUE(play(s, {
        {"(Y,n)? ", "n"},
        {"<default=1>) ? ", "\r"},
        {"<default=3>)? ", "\r"},
        {"<default=1>) ? ", "\r"},
        {"electrod ! --> ", "12\x04"},
    }));
    ASSERT_TRUE(pty_expect(s, "rovacfg: input ended at the minimum distance\n")) << s.transcript;
    EXPECT_EQ(pty_finish(s), 1);
    EXPECT_EQ(s.transcript.find("Input Maximum distance"), std::string::npos) << s.transcript;
}

// Keys typed ahead of a one-key answer reach the number question as part of
// its line, not as a Ctrl-D.
TEST_F(dialogue_test, part_of_a_number_typed_ahead_is_kept)
{
    pty_session s = start(found_other);
    ASSERT_TRUE(play(s, {
        {"(Y,n)? ", "n"},
        {"<default=1>) ? ", "\r"},
        {"<default=3>)? ", "\r"},
        {"<default=1>) ? ", "20.5 2"},
        {"electrod ! --> ", "00\r"},
        {"(Ohm-m) ! --> ", "1 10000 5\r"},
    }));
    EXPECT_EQ(pty_finish(s), 0) << s.transcript;
    std::vector<std::string> lines = form_lines(form());
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[12], "* Dist.of Current Pole (CC'/2) |        0.50000000       200.00000000*");
    EXPECT_EQ(lines[6].substr(60, 1), "2");
}

TEST_F(dialogue_test, a_key_typed_during_the_display_check_is_echoed_once)
{
    pty_session s = pty_start(dir, [] {
        // Standard output at a terminal is line-buffered (the test's own was not).
        setvbuf(stdout, nullptr, _IOLBF, 0);
        console_install_signal_restore();
        return run_dialogue("form.crd", found_vga_slowly);
    });
    ASSERT_TRUE(play(s, {
        {"(Y,n)? ", "n"},
        {"<default=1>) ? ", "\r"},
        {"<default=3>)? ", "\r"},
    }));
    ASSERT_TRUE(pty_expect(s, "You selected GP type\n")) << s.transcript;
    for (int i = 0; i < 500 && access((dir + "/checking").c_str(), F_OK) != 0; ++i) usleep(10000);
    pty_send(s, "y");  // while the display check is under way
    ASSERT_TRUE(pty_expect(s, "Your graphic mode is VGA\n")) << s.transcript;
    EXPECT_NE(s.transcript.find("You selected GP type\n\nMy Program detected your graphic mode as VGA !"
                                "\n Is this correct (Y/n) ? y\nYour graphic mode is VGA\n"),
              std::string::npos)
        << s.transcript;
    kill(s.pid, SIGTERM);
    pty_finish(s);
}

// The adapter question and line 6, answered through piped keys.
TEST_F(dialogue_test, adapter_choices)
{
    // "N2" rejects VGA and then picks it by number, "n1n" picks Hercules and declines its driver,
    // and in "n\n2" the Enter is refused because that question has no default.
    struct row {
        adapter_detector detect;
        const char* keys;    // answers from the adapter question on, up to RMS
        int status;
        const char* line6;   // the text of line 6 after its label, "" for none
        const char* after;   // text expected on standard output
    } rows[] = {
        {found_vga, "y", 0, "2        *", "Your graphic mode is VGA\n"},
        {found_vga, "N2", 0, "2        *", "\nInput Your Graphic Mode\n(Hercules=1, VGA=2, Other=3) ? 2\nYour graphic mode is VGA\n"},
        {found_vga, "n1n", 0, "1        *", "Your graphic mode is Hercules\n\n Do you want to load HGC graphic mode driver (Y/n) ? n\nSelect"},
        {found_hercules, "n\n2", 0, "2        *", "(Hercules=1, VGA=2, Other=3) ? ? 2"},
        {found_other, "", 0, "", "You selected GP type\n\nSelect your RMS method !"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        // The first three keys settle mouse, data type and array. The line end after the row's
        // keys takes the default RMS method, and the last line holds all five numbers.
        piped_result p = piped(r.detect, std::string("n\n\n") + r.keys + "\n1 1000 1 10000 5\n");
        // The two sides must agree: the notice is the whole error output for found_other and does
        // not appear alone for the other detectors.
        EXPECT_EQ(p.status, r.status) << p.err;
        // Without a display the check is impossible, and the console says what rova will refuse.
        EXPECT_EQ(p.err == no_display_notice, r.detect == found_other) << p.err;
        EXPECT_NE(p.out.find(r.after), std::string::npos) << p.out;
        std::vector<std::string> lines = form_lines(form());
        ASSERT_EQ(lines.size(), 19u);
        EXPECT_EQ(lines[5], line6_label + r.line6);
        // The form is also read back with form_read, so the columns must suit the reader and not
        // just the expected text.
        text_file f = text_file_from_string("form.crd", form());
        settings st;
        ASSERT_TRUE(form_read(f, st));
        // A blank monitor field reads as 0; otherwise the digit's character is turned into its
        // value, '2' into 2.
        EXPECT_EQ(st.monitor, r.line6[0] == 0 ? 0 : r.line6[0] - '0');
        EXPECT_EQ(st.rms_method, 1);
        EXPECT_EQ(st.nlayer, 5);
    }
}

TEST_F(dialogue_test, other_adapter_declared_stops_with_line_6_label_only)
{
    piped_result p = piped(found_vga, "n\n\nn3\n1\n");
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(p.out.ends_with("(Hercules=1, VGA=2, Other=3) ? 3\nSorry this program supports only Hercules and VGA"))
        << p.out;
    // Five whole lines and the 60 characters of the label make 5 * 72 + 60 = 420 bytes. Unlike an
    // interrupt, this refusal leaves the unfinished form under its final name.
    std::string expected = example_form().substr(0, 5 * 72 + 60);
    EXPECT_EQ(form(), expected);
    EXPECT_TRUE(form().ends_with(line6_label));
}

TEST_F(dialogue_test, number_entries_refused_and_asked_again)
{
    // "abc" drops the rest of its line (the 7); 1e9 does not fit 18 columns
    // with 8 decimals; -12345678 does; a real is not a number of layers.
    piped_result p = piped(found_vga, "n\n\n\n\nabc 7\n1\n1e9\n-12345678\n1,10000\n5.0\n5\n");
    EXPECT_EQ(p.status, 0) << p.err;
    // 1e9 would print as 1000000000.00000000, 19 characters, while -12345678.00000000 takes
    // exactly 18. The comma in "1,10000" separates two numbers, so that line brings no message.
    EXPECT_EQ(p.err,
              "rovacfg: \"abc\" is not a number; type the minimum distance again\n"
              "rovacfg: 1e9 does not fit the form file's 18 columns with 8 decimals (it must be below 999999968 "
              "and above -99999996); type the maximum distance again\n"
              "rovacfg: \"5.0\" is not a whole number; type the number of layers again\n");
    EXPECT_NE(p.out.find("\nInput Minimum distance of electrod ! --> Input Minimum distance of electrod ! --> "
                         "Input Maximum distance of electrod ! --> Input Maximum distance of electrod ! --> "
                         "Input Minimum Resistivity"),
              std::string::npos)
        << p.out;
    // A refused number of layers is followed by the short prompt only, whereas the distance
    // questions above repeat their full text.
    EXPECT_NE(p.out.find("<=10)? ? "), std::string::npos) << p.out;
    std::vector<std::string> lines = form_lines(form());
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[12], "* Dist.of Current Pole (CC'/2) |        1.00000000 -12345678.00000000*");
}

// The limits the refusal names are the ones checked: a value below them in
// single precision fits the form file's columns, one at them does not.
TEST_F(dialogue_test, range_limits_as_the_refusal_names_them)
{
    // Near 1e9 single-precision values are 64 apart, so 999999967 becomes 999999936, while
    // 999999968 lies halfway and rounds to 1000000000, one character too wide. Near -1e8 the step
    // is 8: -99999995 becomes -99999992, and -99999996 rounds to -100000000, which with its sign
    // is also too wide.
    struct row {
        const char* typed;
        bool accepted;
        const char* field;  // the form file's field when accepted
    } rows[] = {
        {"999999967", true, "999999936.00000000"},
        {"999999968", false, ""},
        {"999999999", false, ""},
        {"-99999995", true, "-99999992.00000000"},
        {"-99999996", false, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        // After a refusal, 200 is the new maximum distance. After an acceptance the same input
        // moves up one question: 200 and 1 become the resistivity limits, 10000 is refused as a
        // number of layers, and 5 is taken.
        piped_result p = piped(found_other, std::string("n\n\n\n1\n") + r.typed + "\n200\n1 10000 5\n");
        EXPECT_EQ(p.status, 0) << p.err;
        std::vector<std::string> lines = form_lines(form());
        ASSERT_EQ(lines.size(), 19u);
        if (r.accepted) {
            EXPECT_EQ(p.err, no_display_notice);
            EXPECT_EQ(lines[12].substr(51, 18), std::string(18 - std::strlen(r.field), ' ') + r.field);
        } else {
            EXPECT_EQ(p.err, no_display_notice + "rovacfg: " + r.typed +
                                 " does not fit the form file's 18 columns with 8 decimals (it must be below "
                                 "999999968 and above -99999996); type the maximum distance again\n");
            EXPECT_EQ(lines[12].substr(51, 18), "      200.00000000");
        }
    }
}

TEST_F(dialogue_test, end_of_input_at_any_question_ends_with_status_1)
{
    // The x in "nx" and the final 3 are refused answers, and the blank lines are no answer at all;
    // in each case the question is still open when the input ends.
    struct row {
        const char* input;
        const char* message;
    } rows[] = {
        {"", "rovacfg: input ended at the mouse question\n"},
        {"y", "rovacfg: input ended at the mouse type question\n"},
        {"nx", "rovacfg: input ended at the data type question\n"},
        {"n\n\n\n\n1 1000\n", "rovacfg: input ended at the minimum resistivity\n"},
        {"n\n\n\n\n1 1000 1 10000\n   \n\n", "rovacfg: input ended at the number of layers\n"},
        {"n\n\n\n\n1 1000 1 10000 3", "rovacfg: input ended at the number of layers\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input);
        piped_result p = piped(found_vga, r.input);
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.err, r.message);
    }
}

TEST_F(dialogue_test, a_form_file_that_cannot_be_created)
{
    // With n as the only key, the expected message also shows that the file is tried before the
    // data type question, which would otherwise report the end of input.
    piped_result p = run_piped(dir, "n", [] { return run_dialogue("no_such_folder/form.crd", found_vga); });
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "rovacfg: the form file no_such_folder/form.crd cannot be created: there is no folder "
                     "no_such_folder\n");
}

TEST_F(dialogue_test, outside_programs_are_looked_up_in_the_current_folder_only)
{
    // Covers the order of the endings, a plain file passed over in favour of a later executable
    // one, and a name that differs only in case.
    struct row {
        std::vector<std::string> executable, plain;  // files made executable, or not
        const char* found;
    } rows[] = {
        {{"MOUSE", "MOUSE.COM"}, {}, "./MOUSE"},
        {{"MOUSE.EXE", "MOUSE.COM"}, {}, "./MOUSE.COM"},
        {{"MOUSE.EXE"}, {"MOUSE"}, "./MOUSE.EXE"},
        {{}, {"MOUSE"}, ""},
        {{"mouse"}, {}, ""},
        {{}, {}, ""},
    };
    for (const row& r : rows) {
        std::string sub = make_temp_dir();
        for (const std::string& f : r.executable) write_script(sub + "/" + f, "true");
        // Mode 0644 takes the execute permission away, so the file exists but fails the access
        // check of the lookup.
        for (const std::string& f : r.plain) write_script(sub + "/" + f, "true"), chmod((sub + "/" + f).c_str(), 0644);
        piped_result p = run_piped(sub, "", [] {
            std::cout << find_outside_program("MOUSE") << '|' << find_outside_program("sh");
            return 0;
        });
        EXPECT_EQ(p.out, std::string(r.found) + "|") << r.found;  // sh is on the PATH, never used
        remove_temp_dir(sub);
    }
}

TEST(usage_box, eleven_lines_in_a_frame_of_53)
{
    EXPECT_EQ(std::string(usage_box[0]), "");
    // Five blanks, two border characters and the 53 columns between them make 60.
    for (int i = 1; i < 11; ++i) EXPECT_EQ(std::string(usage_box[i]).size(), 60u) << usage_box[i];
    EXPECT_TRUE(std::string(usage_box[2]).starts_with("     | ROVACFG Ver 0.1 1996. 6.29"));
    for (int i : {2, 3}) EXPECT_TRUE(std::string(usage_box[i]).ends_with("|"));
}
