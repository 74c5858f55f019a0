// SPDX-License-Identifier: Apache-2.0
// The real rovagrf executable, run with its working directory set to a fresh
// temporary folder and its answers piped in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "test_util.h"

struct exe_result {
    int status = -1;
    std::string out, err;
};

// Runs rovagrf with `args` (a shell word list) in `folder`, answers on its input.
static exe_result run_exe(const temp_folder& folder, const std::string& args,
                          const std::string& answers)
{
    write_file(folder.file("answers.txt"), answers);
    std::string command = "cd '" + folder.path + "' && '" + ROVAGRF_EXE + "' " + args +
                          " < answers.txt > stdout.txt 2> stderr.txt";
    int raw = std::system(command.c_str());
    exe_result r;
    if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    r.out = read_file(folder.file("stdout.txt"));
    r.err = read_file(folder.file("stderr.txt"));
    return r;
}

TEST(rovagrf_e2e, full_run_writes_the_tables_and_the_description_in_the_working_folder)
{
    temp_folder folder;
    std::filesystem::copy_file(golden_path("type3_5layers.crd"), folder.file("lout.crd"));
    exe_result r = run_exe(folder, "lout.crd rova.grf", "0\n1\n1000\n10\n1000\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Sorry you must input value lower than : 1.5\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(read_file(folder.file("outp1.dat")), read_file(golden_path("type3_5layers_outp1.dat")));
    EXPECT_EQ(first_difference(read_file(folder.file("rova.grf")),
                               read_file(golden_path("empty_answers.grf"))),
              "");
    EXPECT_EQ(lines_of(read_file(folder.file("outp2.dat"))).size(), 8u);
    EXPECT_EQ(lines_of(read_file(folder.file("outp3.dat"))).size(), 8u);
}

TEST(rovagrf_e2e, failures_end_with_status_1)
{
    struct row { const char* args; const char* answers; const char* err_part; } rows[] = {
        {"", "", nullptr},                       // usage box
        {"lout.crd", "", nullptr},               // usage box
        {"lout.crd rova.grf", "1\n1000\n", "input ended before the Y-axis minimum value"},
        {"nothing.crd rova.grf", "", "nothing.crd: cannot be opened"},
        {"/dev/zero rova.grf", "", "/dev/zero: is not a plain file"},
        {"lout.crd lout.crd", "", "is the report lout.crd"},
        {"outp2.dat rova.grf", "", "outp2.dat: the plot table outp2.dat is the report outp2.dat"},
        {"outp2.dat outp2.dat", "", "is the report outp2.dat"},
    };
    for (const row& r : rows) {
        temp_folder folder;
        std::filesystem::copy_file(golden_path("type3_5layers.crd"), folder.file("lout.crd"));
        std::filesystem::copy_file(golden_path("type3_5layers.crd"), folder.file("outp2.dat"));
        exe_result result = run_exe(folder, r.args, r.answers);
        EXPECT_EQ(result.status, 1) << r.args;
        if (r.err_part)
            EXPECT_NE(result.err.find(r.err_part), std::string::npos) << result.err;
        else
            EXPECT_EQ(lines_of(result.out).size(), 9u) << result.out;
        // The report is never replaced by an output.
        EXPECT_EQ(read_file(folder.file("lout.crd")), read_file(golden_path("type3_5layers.crd")));
    }
}

// An allocation that fails (here under a small address-space limit, reading
// the largest report the reader takes) ends the run with a message and
// status 1, not with an abort.
TEST(rovagrf_e2e, running_out_of_memory_ends_with_a_message)
{
    temp_folder folder;
    std::string text = "******ROVAOUTP*****\r\n";
    text.append(14u << 20, '1').append("\r\n");
    write_file(folder.file("huge.crd"), text);
    std::string command = "cd '" + folder.path + "' && (ulimit -v 20000 && exec '" + ROVAGRF_EXE +
                          "' huge.crd rova.grf < /dev/null > stdout.txt 2> stderr.txt)";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(raw != -1 && WIFEXITED(raw)) << raw;
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(read_file(folder.file("stderr.txt")), "rovagrf: out of memory\n");
}
