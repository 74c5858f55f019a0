// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <random>
#include <sstream>
#include <tuple>

#include "arrays.h"
#include "file_error.h"
#include "number_scan.h"
#include "report_read.h"
#include "report_steps.h"
#include "report_write.h"
#include "run_test_util.h"
#include "sounding_file.h"
#include "report_values.h"

namespace {

// Layers are numbered from 1, so index 0 of both arrays is never written here. The resistivities
// alone set the layer count, and the bottom layer has no depth: with 4 depths and 5 resistivities
// nl is 5, d[1] to d[4] are filled and d[5] keeps its default. Neither the order nor the number of
// the values is checked, which lets a test build a model the report reader would refuse.
layer_model make_model(std::initializer_list<float> depths, std::initializer_list<float> rho)
{
    layer_model m;
    m.nl = static_cast<int>(rho.size());
    int i = 1;
    for (float d : depths) m.d[static_cast<std::size_t>(i++)] = d;
    i = 1;
    for (float r : rho) m.r[static_cast<std::size_t>(i++)] = r;
    return m;
}

sounding read_sounding(const std::string& text, int input_type, int type_digit)
{
    const array_kind array_type = array_of_digit(type_digit);
    text_file f = text_file_from_string("data.crd", text);
    text_line tag;
    read_line(f, tag);
    sounding s;
    EXPECT_TRUE(sounding_read(f, input_type, array_type, s));
    return s;
}

// The hand-written reports and what they were written from; the data are
// apparent resistivities (input type 2).
struct golden_case {
    // Name handed to read_golden, and also the trace label that tells which case failed.
    const char* golden;
    int array_type, rms_method;
    layer_model model;
    std::string data;  // the sounding data file
};

// The order matters: other tests pick entry 0 (pole-pole, five layers) and entry 4 (the 25-reading
// Schlumberger sounding) by index, so new cases belong at the end. The first four models give all
// layers one resistivity, so the layering has no effect on the theoretical curve and the expected
// values can be worked out by hand: with 100 in each layer the apparent resistivity is 100 at any
// spacing.
std::vector<golden_case> golden_cases()
{
    return {
        {"report_pole_pole_nl5.crd", 1, 1,
         make_model({2, 5, 12, 30}, {100, 100, 100, 100, 100}),
         data_text(4, "0.5 100\r\n1.5 1000\r\n3 10\r\n10 100\r\n")},
        {"report_dipole_dipole_nl10.crd", 2, 2,
         make_model({1.5f, 3, 4.5f, 6, 8, 10, 13, 16, 20}, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}),
         data_text(4, "7.5 2.5 50\r\n10 5 100\r\n15 10 25\r\n25 20 40\r\n")},
        {"report_wenner_nl3.crd", 3, 1, make_model({3, 9}, {250, 250, 250}),
         data_text(3, "3 1 250\r\n6 2 2500\r\n15 5 25\r\n")},
        {"report_four_pole_nl5.crd", 4, 2,
         make_model({0.5f, 1.25f, 4, 10}, {0.8f, 0.8f, 0.8f, 0.8f, 0.8f}),
         data_text(4, "0 30 10 20 0.8\r\n-20 20 -5 5 0.4\r\n0 100 40 60 1.6\r\n5 -5 1 -1 0.8\r\n")},
        {"report_schlumberger_25.crd", 3, 1,
         make_model({2, 5, 12, 30}, {100, 20, 300, 50, 1000}),
         read_golden("schlumberger_25.crd")},
    };
}

// Joins a case's model and data into the state a session would hold. rms_method is set separately
// because test_settings takes only the input type, the array type and the layer count. An empty
// report name will do for a test that never saves.
run_store golden_run(const golden_case& c, const std::string& report)
{
    run_store run;
    run.set = test_settings(2, c.array_type, c.model.nl);
    run.set.rms_method = c.rms_method;
    run.model = c.model;
    run.snd = read_sounding(c.data, 2, c.array_type);
    run.report_name = report;
    return run;
}

}  // namespace

// Compares whole files, so column widths, rounding, line ends and the misfit line are all pinned
// at once. A deliberate change of the layout therefore needs new golden files, and the reader
// tests that cut and patch the same files have to follow.
TEST(report_write, golden_reports_byte_for_byte)
{
    temp_folder tmp;
    for (const golden_case& c : golden_cases()) {
        SCOPED_TRACE(c.golden);
        run_store run = golden_run(c, tmp.file("report.crd"));
        // The screen's values are stale; the report computes its own.
        for (int i = 1; i <= run.snd.n; ++i) run.snd.m[static_cast<std::size_t>(i)].calculated = 0.1f;
        std::ostringstream out, err;
        ASSERT_EQ(run_write_report(run, out, err), 0) << err.str();
        // A report that was saved prints nothing; the text goes to standard output only when
        // saving fails, as failed_rename_prints_the_report checks.
        EXPECT_EQ(out.str(), "");
        std::string written = read_file(run.report_name);
        std::string expected = read_golden(c.golden);
        EXPECT_EQ(written, expected) << "first difference at " << first_difference(written, expected);
        EXPECT_EQ(run.snd.m[1].calculated, 0.1f) << "the screen's values were changed";
    }
}

// The report computes every measurement; the SOLVE pass would take the first
// one's value for a repeated AB/2.
TEST(report_write, repeated_spacing_gets_its_own_value)
{
    golden_case c = golden_cases()[4];
    run_store run = golden_run(c, "");
    sounding values = run.snd;
    float rms = 0;
    report_values(run.set, run.model, values, rms);
    ASSERT_EQ(values.m[9].spacing, values.m[10].spacing);
    EXPECT_NE(values.m[9].calculated, values.m[10].calculated);
    EXPECT_TRUE(curve_point_rho(make_forward_model(run.model), array_kind::symmetric, values.m[9], values.m[10], values.m[9].calculated).reused);
}

TEST(report_read, golden_reports_round_trip)
{
    temp_folder tmp;
    for (const golden_case& c : golden_cases()) {
        SCOPED_TRACE(c.golden);
        std::string golden = read_golden(c.golden);
        text_file f = text_file_from_string(c.golden, golden);
        text_line tag;
        read_line(f, tag);
        layer_model model;
        sounding s;
        ASSERT_TRUE(report_read(f, array_of_digit(c.array_type), c.model.nl, model, s));

        EXPECT_EQ(model.nl, c.model.nl);
        for (int i = 1; i < model.nl; ++i) EXPECT_EQ(model.d[static_cast<std::size_t>(i)], c.model.d[static_cast<std::size_t>(i)]) << i;
        for (int i = 1; i <= model.nl; ++i) EXPECT_EQ(model.r[static_cast<std::size_t>(i)], c.model.r[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(model.d[static_cast<std::size_t>(model.nl % 10)], 0.0f);

        sounding original = read_sounding(c.data, 2, c.array_type);
        ASSERT_EQ(s.n, original.n);
        for (int i = 1; i <= s.n; ++i) {
            const measurement& a = s.m[static_cast<std::size_t>(i)];
            const measurement& b = original.m[static_cast<std::size_t>(i)];
            EXPECT_EQ(a.spacing, b.spacing) << i;
            EXPECT_EQ(a.inner, b.inner) << i;
            EXPECT_EQ(a.c_plus, b.c_plus) << i;
            EXPECT_EQ(a.c_minus, b.c_minus) << i;
            EXPECT_EQ(a.p_plus, b.p_plus) << i;
            EXPECT_EQ(a.p_minus, b.p_minus) << i;
            EXPECT_EQ(a.observed, b.observed) << i;
            EXPECT_EQ(a.plot_distance, b.plot_distance) << i;
        }

        run_store run;
        run.set = test_settings(2, c.array_type, c.model.nl);
        run.set.rms_method = c.rms_method;
        run.model = model;
        run.snd = s;
        run.report_name = tmp.file("again.crd");
        std::ostringstream out, err;
        ASSERT_EQ(run_write_report(run, out, err), 0) << err.str();
        EXPECT_EQ(read_file(run.report_name), golden);
    }
}

TEST(report_write, fields_that_do_not_fit_and_the_rms_line)
{
    sounding s;
    s.n = 2;
    s.m[1].spacing = 10, s.m[1].observed = 1000000, s.m[1].calculated = 0.004f;
    s.m[2].spacing = 0.126f, s.m[2].observed = 12345.678f, s.m[2].calculated = 1234567.0f;
    layer_model m = make_model({123456789.0f, 0.0004f}, {1, 2, 3});
    std::string text = report_text(array_kind::pole_pole, m, s, 0.0f);
    text_file f = text_file_from_string("r", text);
    EXPECT_EQ(f.lines[7], "    1  1.234568E+08         1.000");
    // Small values whose decimals would lose them keep their digits in
    // exponent form, in the same columns.
    EXPECT_EQ(f.lines[8], "    2  4.000000E-04         2.000");
    EXPECT_EQ(f.lines[16], "      10.00      1.000E+06        4.000E-03");
    EXPECT_EQ(f.lines[17], "   1.26E-01       12345.68        1.235E+06");
    EXPECT_EQ(f.lines[19], "     RMS VALUE:     0.0");
    ASSERT_EQ(f.lines.size(), 21u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // An RMS method other than 1 or 2 leaves the misfit at 0.0.
    run_store run;
    run.set = test_settings(2, 1, 3);
    run.set.rms_method = 3;
    run.model = make_model({2, 5}, {10, 100, 1000});
    run.snd = read_sounding(data_text(1, "10 50\r\n"), 2, 1);
    float rms = -1;
    report_values(run.set, run.model, run.snd, rms);
    EXPECT_EQ(rms, 0.0f);
}

// Every way an earlier report can disagree with the form file or be damaged.
// Values too large for their fixed-point fields (the far end of a long
// Schlumberger line, a very resistive basement) are written in exponent form
// and read back by the reader of an earlier report, for every array type.
TEST(report_read, values_in_exponent_form_read_back)
{
    struct row { int array_type; measurement m; } rows[] = {
        {1, {.spacing = 4000, .observed = 1.3e5f, .calculated = 1.25e6f}},
        {2, {.spacing = 300000, .inner = 20, .observed = 1.3e5f, .calculated = 9.9e7f}},
        {3, {.spacing = 4000, .inner = 40, .observed = 1.3e5f, .calculated = 1.25e5f}},
        {4, {.spacing = 150000, .c_plus = 0, .c_minus = 300000, .p_plus = 100000,
             .p_minus = 200000, .observed = 2.5e6f, .calculated = 1.0e6f}},
    };
    for (const row& r : rows) {
        sounding s;
        s.n = 1;
        s.m[1] = r.m;
        layer_model model = make_model({2, 5}, {100, 2.5e5f, 1.5e6f});
        std::string text = report_text(array_of_digit(r.array_type), model, s, 1234567.0f);
        EXPECT_EQ(text.find('*', text.find("No of data")), text.find("*****", text.find("No of data")));
        text_file f = text_file_from_string("large.crd", text);
        text_line tag;
        read_line(f, tag);
        report_contents back;
        ASSERT_TRUE(report_read_alone(f, back)) << text;
        const measurement& m = back.snd.m[1];
        EXPECT_NEAR(m.observed, r.m.observed, r.m.observed * 1e-3f) << text;
        EXPECT_NEAR(m.spacing, r.m.spacing, r.m.spacing * 1e-3f) << text;
        EXPECT_NEAR(back.model.r[3], 1.5e6f, 1.0f) << text;
        EXPECT_TRUE(back.has_rms);
        EXPECT_NEAR(back.rms, 1234567.0f, 1.0e4f) << back.rms_text;
    }
}

TEST(report_read, strict_with_file_and_line)
{
    std::string nl5 = read_golden("report_pole_pole_nl5.crd");
    std::string nl10 = read_golden("report_dipole_dipole_nl10.crd");
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct row {
        std::string text;
        int array_type, nl;
        std::string message;
    };
    const std::string mismatch5 = "the layer table of the report does not have ";
    const row rows[] = {
        {nl5, 1, 4, "r.crd, line 12: " + mismatch5 + "4 rows"},
        {nl5, 1, 6, "r.crd, line 12: " + mismatch5 + "6 rows"},
        {nl10, 2, 9, "r.crd, line 17: " + mismatch5 + "9 rows"},
        {nl5, 3, 5, "r.crd, line 2: the report is of array type 1, the form file gives array type 3"},
        {replace(nl5, "1000.00", "*******"), 1, 5,
         "r.crd, line 20: expected a number for measurement 2 of 4, found \"*******\""},
        {replace(nl5, "       3.00 ", "        3x0 "), 1, 5,
         "r.crd, line 21: expected a number for measurement 3 of 4, found \"3x0\""},
        {replace(nl5, "    3        12.000", "    7        12.000"), 1, 5,
         "r.crd, line 10: layer 3 of 5: the row is numbered 7.0, not 3"},
        {replace(nl5, "No of data =  4", "No of data =  5"), 1, 5,
         "r.crd, line 23: expected a number for measurement 5 of 5, found "
         "\"********************************\"... (50 characters)"},
        {replace(nl5, "No of data =  4", "No of data =  0"), 1, 5,
         "r.crd, line 14: the number of measurements is 0, a sounding needs at least 1"},
        {replace(nl5, " No of data", "No of data "), 1, 5,
         "r.crd, line 14: expected \"No of data =\" in columns 2-13 after the layer table"},
        {replace(nl5, "       1.50        1000.00", "       0.00        1000.00"), 1, 5,
         "r.crd, line 20: measurement 2 of 4: the distance 0.0 should be above 0"},
        {replace(nl5, "    3        12.000", "    3         4.000"), 1, 5,
         "r.crd, line 10: layer 3 of 5: the depth 4.0 should be above the depth 5.0 of the layer above"},
        {replace(nl5, "    2         5.000       100.000", "    2         5.000        -1.000"), 1, 5,
         "r.crd, line 9: layer 2 of 5: the resistivity -1.0 should be above 0"},
        {replace(nl5, "    2         5.000       100.000", "    2         5.000       3e38"), 1, 5,
         "r.crd, line 9: layer 2 of 5: the resistivity 3e+38 is outside 1e-15 to 1e+15, the range "
         "single precision can compute with"},
        {replace(nl5, "    4        30.000", "    4     1.0E20"), 1, 5,
         "r.crd, line 11: layer 4 of 5: the depth 1e+20 is outside 1e-15 to 1e+15, the range "
         "single precision can compute with"},
        {nl5.substr(0, nl5.find("\r\n      10.00") + 2), 1, 5,
         "r.crd ended at line 21 while reading measurement 4 of 4"},
    };
    for (const row& r : rows) {
        text_file f = text_file_from_string("r.crd", r.text);
        text_line tag;
        read_line(f, tag);
        layer_model model;
        sounding s;
        std::string message = "(no error)";
        try {
            report_read(f, array_of_digit(r.array_type), r.nl, model, s);
        } catch (const file_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, r.message);
    }

    // An array type outside 1 to 4 reads nothing.
    text_file f = text_file_from_string("r.crd", nl5);
    text_line tag;
    read_line(f, tag);
    layer_model model;
    sounding s;
    EXPECT_FALSE(report_read(f, array_of_digit(5), 5, model, s));
    EXPECT_EQ(f.next, 1);
}

// The rows are free-format reads, as in a sounding data file: a row may go
// on over lines, and a lowered "No of data =" reads that many rows and stops.
TEST(report_read, rows_read_free_format)
{
    std::string nl5 = read_golden("report_pole_pole_nl5.crd");
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct row {
        const char* name;
        std::string text;
        int n;
    } rows[] = {
        {"as written", nl5, 4},
        {"a data row over two lines",
         replace(nl5, "       1.50        1000.00", "       1.50\r\n        1000.00"), 4},
        {"a layer row over two lines",
         replace(nl5, "    2         5.000       100.000", "    2         5.000\r\n   100.000"), 4},
        {"a lowered count", replace(nl5, "No of data =  4", "No of data =  3"), 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        text_file f = text_file_from_string("r.crd", r.text);
        text_line tag;
        read_line(f, tag);
        layer_model model;
        sounding s;
        ASSERT_TRUE(report_read(f, array_kind::pole_pole, 5, model, s));
        EXPECT_EQ(s.n, r.n);
        EXPECT_EQ(s.m[2].spacing, 1.5f);
        EXPECT_EQ(s.m[2].observed, 1000.0f);
        EXPECT_EQ(s.m[3].spacing, 3.0f);
        EXPECT_EQ(model.d[2], 5.0f);
        EXPECT_EQ(model.r[2], 100.0f);
        EXPECT_EQ(model.d[4], 30.0f);
    }
}

// report_can_be_created only answers whether a save could work. It must leave the folder as it
// was, which is why the names in it are compared after the successful checks.
TEST(report_save, the_check_at_start_up)
{
    temp_folder tmp;
    std::string problem;
    EXPECT_TRUE(report_can_be_created(tmp.file("new.crd"), problem)) << problem;
    EXPECT_TRUE(tmp.names().empty());

    // An existing report is not touched by the check.
    write_file(tmp.file("old.crd"), "earlier report\r\n");
    EXPECT_TRUE(report_can_be_created(tmp.file("old.crd"), problem)) << problem;
    EXPECT_EQ(read_file(tmp.file("old.crd")), "earlier report\r\n");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"old.crd"});

    // The missing folder is named in the message, here no/such, so that the user sees which part
    // of the path is wrong.
    EXPECT_FALSE(report_can_be_created(tmp.file("no/such/report.crd"), problem));
    EXPECT_EQ(problem, "the report " + tmp.file("no/such/report.crd") +
                           " cannot be created: there is no folder " + tmp.file("no/such"));
    std::filesystem::create_directory(tmp.file("sub"));
    EXPECT_FALSE(report_can_be_created(tmp.file("sub"), problem));
    EXPECT_EQ(problem, "the report " + tmp.file("sub") + " is a folder, not a file");
    // A folder that takes no new file, whoever asks.
    EXPECT_FALSE(report_can_be_created("/proc/report.crd", problem));
    // rfind with position 0 is a starts-with test. The reason after the colon comes from the
    // system and is not pinned.
    EXPECT_EQ(problem.rfind("the report /proc/report.crd cannot be created in the folder /proc: ", 0), 0u)
        << problem;
    // Root is not held back by permission bits, so the folder without write permission would still
    // accept a file. The check makes sense only for an ordinary user.
    if (geteuid() != 0) {
        std::filesystem::permissions(tmp.file("sub"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
        EXPECT_FALSE(report_can_be_created(tmp.file("sub/r.crd"), problem));
    }
}

// A report saved by renaming a new file over the old one would take the new file's permissions, so
// the old mode has to be carried over explicitly.
TEST(report_save, replaces_an_earlier_report_keeping_its_mode)
{
    temp_folder tmp;
    std::string path = tmp.file("r.crd");
    write_file(path, "earlier\r\n");
    // chmod ignores the umask, so the starting mode is exactly 0640 wherever the test runs.
    chmod(path.c_str(), 0640);
    std::string problem;
    ASSERT_TRUE(report_save("new\r\n", path, problem)) << problem;
    EXPECT_EQ(read_file(path), "new\r\n");
    struct stat st {};
    stat(path.c_str(), &st);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"r.crd"});
}

// A pipe or device is never replaced by the renamed report; a symbolic link
// stays and its file gets the report.
TEST(report_save, names_that_are_not_plain_files)
{
    temp_folder tmp;
    std::string pipe = tmp.file("pipe");
    // Nothing reads from this pipe, so a plain open for writing would block. The refusal therefore
    // has to come from looking at the kind of file, before any open.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string problem;
    EXPECT_FALSE(report_can_be_created(pipe, problem));
    EXPECT_EQ(problem, "the report " + pipe + " exists and is not a plain file");
    EXPECT_FALSE(report_save("text\r\n", pipe, problem));
    EXPECT_EQ(problem, "the report " + pipe + " exists and is not a plain file");
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    // Writable by everyone, yet refused: what counts is that it is not a plain file.
    EXPECT_FALSE(report_can_be_created("/dev/null", problem));

    std::filesystem::create_directory(tmp.file("reports"));
    write_file(tmp.file("reports/r.crd"), "earlier\r\n");
    // The link's target is relative and is resolved from the folder holding the link, not from the
    // working directory. The report has to land in reports/r.crd while the link itself remains a
    // link.
    std::filesystem::create_symlink("reports/r.crd", tmp.file("link.crd"));
    EXPECT_TRUE(report_can_be_created(tmp.file("link.crd"), problem)) << problem;
    ASSERT_TRUE(report_save("new\r\n", tmp.file("link.crd"), problem)) << problem;
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.file("link.crd")));
    EXPECT_EQ(read_file(tmp.file("reports/r.crd")), "new\r\n");
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"link.crd", "pipe", "reports"}));
}

// The rename fails (a folder took the report's name after the start-up):
// the report goes to standard output, status 1, no temporary file is left.
TEST(report_save, failed_rename_prints_the_report)
{
    temp_folder tmp;
    golden_case c = golden_cases()[0];
    run_store run = golden_run(c, tmp.file("r.crd"));
    // Made after the run was set up, so the temporary file can still be written beside it and only
    // the last step fails: a file cannot be renamed over a folder.
    std::filesystem::create_directory(run.report_name);
    std::ostringstream out, err;
    EXPECT_EQ(run_quit(run, out, err), 1);
    // Standard output first carries the wait notice, then the report, so the text is split where
    // the report's banner begins. If the banner is missing, wait takes the whole output and the
    // comparison with the golden report fails.
    std::string wait = out.str().substr(0, out.str().find("******ROVAOUTP"));
    EXPECT_EQ(wait.substr(0, 18) + "*", std::string(18, ' ') + "*");
    EXPECT_EQ(out.str().substr(wait.size()), read_golden(c.golden));
    EXPECT_EQ(err.str().rfind("rova: the report " + run.report_name + " was not written (cannot rename ", 0), 0u)
        << err.str();
    EXPECT_NE(err.str().find("); it follows on standard output\n"), std::string::npos);
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"r.crd"});
    EXPECT_TRUE(std::filesystem::is_directory(run.report_name));
}

// Writing fails half-way (the file size limit stands in for a full disk):
// the earlier report stays whole.
TEST(report_save, failed_write_leaves_the_earlier_report)
{
    temp_folder tmp;
    // The longest of the golden cases, with 25 readings, so that the report is larger than the 512
    // bytes allowed below and the write is cut off part of the way.
    golden_case c = golden_cases()[4];
    run_store run = golden_run(c, tmp.file("r.crd"));
    write_file(run.report_name, "earlier report\r\n");
    // The size limit would hit every later file write of the process and its hard part cannot
    // normally be raised again, so it is set in a child. The parent then examines the folder both
    // share.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default this signal ends the process when the limit is passed. Ignored, it leaves the
        // write to fail with an error, which is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{512, 512};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::ostringstream out, err;
        int status = run_write_report(run, out, err);
        bool printed = out.str().find(" No of data = 25\r\n") != std::string::npos;
        bool told = err.str().find("was not written (cannot write ") != std::string::npos;
        // The exit status carries the verdict: 0 only if the run returned 1, the report was
        // printed and the reason was told. _exit runs no destructors, so the child's copy of
        // temp_folder does not act on the folder the parent still needs.
        _exit(status == 1 && printed && told ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(run.report_name), "earlier report\r\n");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"r.crd"});
}

// Without a form file the report gives its own array type and number of
// layers, and reads exactly as with the form file that matches it.
TEST(report_read_alone, reads_as_with_the_matching_form_file)
{
    for (const golden_case& c : golden_cases()) {
        SCOPED_TRACE(c.golden);
        std::string golden = read_golden(c.golden);
        text_file with = text_file_from_string(c.golden, golden);
        text_file alone = with;
        text_line tag;
        read_line(with, tag);
        read_line(alone, tag);
        layer_model model;
        sounding s;
        ASSERT_TRUE(report_read(with, array_of_digit(c.array_type), c.model.nl, model, s));
        report_contents r;
        ASSERT_TRUE(report_read_alone(alone, r));
        EXPECT_EQ(array_digit(r.array_type), c.array_type);
        EXPECT_EQ(r.model.nl, c.model.nl);
        EXPECT_EQ(r.model.d, model.d);
        EXPECT_EQ(r.model.r, model.r);
        ASSERT_EQ(r.snd.n, s.n);
        for (int i = 1; i <= s.n; ++i) {
            const measurement& a = r.snd.m[static_cast<std::size_t>(i)];
            const measurement& b = s.m[static_cast<std::size_t>(i)];
            EXPECT_EQ(std::tie(a.spacing, a.inner, a.c_plus, a.c_minus, a.p_plus, a.p_minus,
                               a.observed, a.plot_distance),
                      std::tie(b.spacing, b.inner, b.c_plus, b.c_minus, b.p_plus, b.p_minus,
                               b.observed, b.plot_distance))
                << i;
        }
        // The misfit as the report writes it.
        std::string rms_line = golden.substr(golden.find("RMS VALUE:") + 10, 8);
        EXPECT_TRUE(r.has_rms);
        EXPECT_EQ(r.rms_text, std::string(trim_blanks(rms_line)));
        EXPECT_FLOAT_EQ(r.rms, std::stof(rms_line));
    }
}

// Damage gives rova's message; a table rova could never have written, the
// table's own size; an unknown array type reads nothing more.
TEST(report_read_alone, refusals)
{
    std::string nl5 = read_golden("report_pole_pole_nl5.crd");
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Keeps the text up to layer row 2 and goes on at the blank line after the table, which leaves
    // a table of one row. The offset of 2 skips the line end of the last row but keeps the blank
    // line that closes the table.
    std::string rows1 = nl5.substr(0, nl5.find("    2 ")) + nl5.substr(nl5.find("\r\n\r\n") + 2);
    std::string rows11 = nl5;
    // Each pass inserts a row just before that blank line, so 5 rows become 11, one more than the
    // ten a model may have.
    for (int k = 0; k < 6; ++k) rows11.insert(rows11.find("\r\n\r\n") + 2, "    6  1.0 1.0\r\n");
    struct row {
        std::string text, message;
    };
    const row rows[] = {
        {replace(nl5, "Type of Array |   1", "Type of Array |  x1"),
         "r.crd, line 2: columns 24-25 should hold an integer, found \"x1\""},
        {replace(nl5, "1000.00", "*******"),
         "r.crd, line 20: expected a number for measurement 2 of 4, found \"*******\""},
        {replace(nl5, "    3        12.000", "    3         4.000"),
         "r.crd, line 10: layer 3 of 5: the depth 4.0 should be above the depth 5.0 of the layer above"},
        {nl5.substr(0, nl5.find("\r\n      10.00") + 2),
         "r.crd ended at line 21 while reading measurement 4 of 4"},
        {rows1, "r.crd, line 8: the layer table of the report has 1 rows, a model has 2 to 10 layers"},
        // Rows after the one with the zero depth: the table ends there.
        {rows11, "r.crd, line 13: the layer table of the report does not have 5 rows"},
    };
    for (const row& r : rows) {
        text_file f = text_file_from_string("r.crd", r.text);
        text_line tag;
        read_line(f, tag);
        report_contents contents;
        std::string message = "(no error)";
        try {
            report_read_alone(f, contents);
        } catch (const file_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, r.message);
    }

    text_file f = text_file_from_string("r.crd", replace(nl5, "Type of Array |   1", "Type of Array |   7"));
    text_line tag;
    read_line(f, tag);
    report_contents contents;
    EXPECT_FALSE(report_read_alone(f, contents));
    EXPECT_EQ(f.next, 1);

    // A row that goes on over two lines is one row.
    text_file split = text_file_from_string("r.crd", replace(nl5, "    3        12.000       100.000",
                                                             "    3        12.000\r\n      100.000"));
    read_line(split, tag);
    ASSERT_TRUE(report_read_alone(split, contents));
    EXPECT_EQ(contents.model.nl, 5);
    EXPECT_EQ(contents.model.r[3], 100.0f);
    // The readings 100, 1000, 10 and 100 against a calculated 100 have ratios whose base-10
    // logarithms are 0, 1, -1 and 0. Their root mean square is sqrt(2/4) = 0.707, which agrees
    // with the printed 70.7 when taken as a percentage.
    EXPECT_EQ(contents.rms_text, "70.7");

    // Without its RMS line the report still reads.
    text_file cut = text_file_from_string("r.crd", nl5.substr(0, nl5.find("     RMS VALUE:")));
    read_line(cut, tag);
    ASSERT_TRUE(report_read_alone(cut, contents));
    // contents is reused from the previous read, which did find a misfit line, so this also shows
    // that the flag does not carry over from one report to the next.
    EXPECT_FALSE(contents.has_rms);
    EXPECT_EQ(contents.snd.n, 4);
}

// A report whose model the reader would refuse is told apart from one it
// takes, with the reader's own message: depths that print equal in three
// decimals, and a resistivity beyond the field.
TEST(report_read, text_that_would_not_read_back)
{
    const sounding s = read_sounding(data_text(3, "3 1 250\r\n6 2 2500\r\n15 5 25\r\n"), 2, 3);
    struct text_case {
        const char* what;
        layer_model model;
        const char* says;  // "" when the report reads back
    } cases[] = {
        {"depths apart", make_model({0.146f, 0.147f}, {10, 20, 30}), ""},
        {"depths that print equal", make_model({0.1466f, 0.1474f}, {10, 20, 30}),
         "the report, line 9: layer 2 of 3: the depth 0.147 should be above the depth 0.147 of the "
         "layer above"},
    };
    for (const text_case& c : cases) {
        sounding values = s;
        float rms = 0;
        report_values(test_settings(2, 3, 3), c.model, values, rms);
        EXPECT_EQ(report_text_problem(report_text(array_kind::symmetric, c.model, values, rms), array_kind::symmetric, 3), c.says) << c.what;
    }
}

namespace {

// The report rova writes at QUIT for a run, read back as a continued run
// reads it: the model and the readings.
struct read_back {
    layer_model model;
    sounding snd;
};

read_back read_report_text(const std::string& text, array_kind array_type, int nl)
{
    text_file f = text_file_from_string("r.crd", text);
    text_line tag;
    read_line(f, tag);
    read_back r;
    EXPECT_TRUE(report_read(f, array_type, nl, r.model, r.snd));
    return r;
}

// A run of any array type with readings and a model drawn at random over
// what the readers accept: values from 1e-3 to 1e5, small ones included.
run_store random_run(std::mt19937& gen)
{
    auto value = [&gen](double lo, double hi) {
        return static_cast<float>(std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(gen)));
    };
    run_store run;
    const int digit = std::uniform_int_distribution<int>(1, 4)(gen);
    const int nl = std::uniform_int_distribution<int>(2, 10)(gen);
    run.set = test_settings(2, digit, nl);
    run.model.nl = nl;
    float depth = 0;
    for (int i = 1; i < nl; ++i) run.model.d[static_cast<std::size_t>(i)] = depth += value(0.001, 50);
    for (int i = 1; i <= nl; ++i) run.model.r[static_cast<std::size_t>(i)] = value(0.001, 1e5);
    run.snd.n = std::uniform_int_distribution<int>(1, 30)(gen);
    float spacing = 0;
    for (int i = 1; i <= run.snd.n; ++i) {
        measurement& m = run.snd.m[static_cast<std::size_t>(i)];
        m.spacing = spacing += value(0.001, 20);
        m.inner = std::min(m.spacing * 0.5f, value(0.001, 5));
        // Positions are written with two decimals: P+ and P- stay apart.
        if (run.set.array_type == array_kind::four_pole) m.inner = std::max(m.inner, 0.05f);
        m.c_plus = 0;
        m.c_minus = 2 * m.spacing;
        m.p_plus = m.spacing - m.inner;
        m.p_minus = m.spacing + m.inner;
        m.observed = value(0.001, 1e5);
        if (run.set.array_type == array_kind::dipole_dipole) m.plot_distance = (m.spacing + m.inner) * 0.5f;
    }
    return run;
}

}  // namespace

// Values the readers accept, however small, are written so that they read
// back: an MN/2 of 0.004 m, an observation of 0.005 ohm-m and a depth of
// 0.0004 m are kept in exponent form, where two or three decimals would
// print zeros that no program reads back, while values that fit keep their
// fixed-point form.
TEST(report_write, small_values_read_back)
{
    run_store run;
    run.set = test_settings(2, 3, 3);
    run.model = make_model({0.0004f, 2.5f}, {0.0123f, 20, 300});
    run.snd.n = 3;
    const float rows[][3] = {{0.0348f, 0.004f, 0.005f}, {1.5f, 0.5f, 167.06f}, {2.0f, 0.35f, 0.5f}};
    for (int i = 1; i <= 3; ++i) {
        measurement& m = run.snd.m[static_cast<std::size_t>(i)];
        m.spacing = rows[i - 1][0], m.inner = rows[i - 1][1], m.observed = rows[i - 1][2];
    }
    const std::string text = run_report_text(run);
    const read_back r = read_report_text(text, array_kind::symmetric, 3);
    EXPECT_EQ(r.model.d[1], 0.0004f);
    EXPECT_EQ(r.model.r[1], 0.0123f);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.snd.m[static_cast<std::size_t>(i)].spacing, rows[i - 1][0]);
        EXPECT_EQ(r.snd.m[static_cast<std::size_t>(i)].inner, rows[i - 1][1]);
        EXPECT_EQ(r.snd.m[static_cast<std::size_t>(i)].observed, rows[i - 1][2]);
    }
    EXPECT_NE(text.find("\r\n    2         2.500        20.000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n      1.50       0.50     167.06"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n      2.00       0.35       0.50"), std::string::npos) << text;
}

// A report written at QUIT is a fixed point: a run that continues from it
// and quits at once writes the same report, byte for byte, for runs drawn at
// random (any array, 2 to 10 layers, values down to 1e-3).
TEST(report_write, a_quit_report_is_a_fixed_point)
{
    std::mt19937 gen(36);
    for (int trial = 0; trial < 300; ++trial) {
        run_store run = random_run(gen);
        SCOPED_TRACE("trial " + std::to_string(trial) + ", array " +
                     std::to_string(array_digit(run.set.array_type)) + ", " + std::to_string(run.model.nl) + " layers");
        const std::string first = run_report_text(run);
        const read_back r = read_report_text(first, run.set.array_type, run.model.nl);
        run_store again = run;
        again.model = r.model;
        again.snd = r.snd;
        ASSERT_EQ(run_report_text(again), first);
    }
}
