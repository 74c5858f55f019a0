// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "console_texts.h"
#include "report_read.h"
#include "report_steps.h"
#include "report_write.h"
#include "run_test_util.h"
#include "startup.h"

namespace {

// Tests the start-up of a run, from its three file names to the point where the run may go on, and
// the boxes of console text. The start-up tests write their input files to a temporary folder,
// call run_startup with a fresh run_store, and check the step result, the printed text and what is
// left in the store and on disk. A sounding data file is loaded by run_startup itself, while an
// earlier report needs run_read_earlier_report afterwards and is written again by run_quit. The
// console tests catch a box in a string stream and check its lines and their widths.
const char* const usage_box =
    "       +------------------------------------------+\n"
    "       | You must set datafile, output, formfile  |\n"
    "       | Usage:> ROVA datefile output formfile    |\n"
    "       | Ex)  C>ROVA Input.crd lout.crd form.crd  |\n"
    "       |------------------------------------------|\n"
    "       | If you have any problem, Read your help  |\n"
    "       | file : ROVA092.HWP using HWP program     |\n"
    "       |..... The ROVA developers, ROVA suite ....|\n"
    "       +------------------------------------------+\n";

// A sounding that start-up accepts, so a case using it is refused for its form file or its names.
// With input type 2 the second number of a row is taken as ohm-m, so the last row gives spacing 10
// and observed value 80.
const std::string pole_pole_data = data_text(3, "1 100\r\n3 120\r\n10 80\r\n");

// Swaps the first match only, working on its own copy of the text, so the caller's string stays as
// it was.
std::string replace(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = text.find(from);
    // A missing pattern is recorded here with its text; the replace below then throws
    // std::out_of_range, because npos lies past the end. A case can therefore not run on with
    // unchanged text.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Keeps the two streams apart because the refusals differ in where they go: the fixed console
// lines are expected on out, the messages starting with "rova:" on err.
struct run_output {
    step_result result;
    std::string out, err;
};

// Runs the start-up with the files of a folder: data.crd, form.crd and the
// report report.crd, which no case creates.
run_output start(const temp_folder& tmp, const std::vector<std::string>& names, run_store& run)
{
    std::vector<std::string> args;
    // A name starting with '/' is used as it stands, and any other is placed in the temporary
    // folder. The count of names is kept, so the cases with none, two or four arguments reach
    // run_startup as such.
    for (const std::string& n : names) args.push_back(n.find('/') == 0 ? n : tmp.file(n));
    std::ostringstream out, err;
    step_result r = run_startup(args, run, out, err);
    return {r, out.str(), err.str()};
}

}  // namespace

// Every refusal of the start-up: its exact console lines, status 1 and no
// report file.
TEST(startup, refusals)
{
    const std::vector<std::string> three = {"data.crd", "report.crd", "form.crd"};
    std::string form = form_text(test_settings(2, 1));
    std::string earlier = read_golden("report_pole_pole_nl5.crd");
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string form, data;
        std::string out, err;
    };
    auto form_with = [](auto change) {
        settings s = test_settings(2, 1);
        change(s);
        return form_text(s);
    };
    const row rows[] = {
        {"no arguments", {}, form, pole_pole_data, usage_box, ""},
        {"two arguments", {"data.crd", "report.crd"}, form, pole_pole_data, usage_box, ""},
        {"four arguments", {"data.crd", "report.crd", "form.crd", "x"}, form, pole_pole_data, usage_box, ""},
        {"lower-case form tag", three, replace(form, "ROVAFORM", "rovaform"), pole_pole_data,
         " It may be some error to set your FORMFILE \n You must check your Form parameter File   \n", ""},
        {"foreign data tag", three, form, replace(pole_pole_data, "ROVAINPT", "ROVADATA"),
         "It may be in some errors in your Input Data File\n", ""},
        {"input type 3", three, form_with([](settings& s) { s.input_type = 3; }), pole_pole_data,
         "There is Error in Input Type or Array Type\n", ""},
        {"array type 5", three, form_with([](settings& s) { s.array_type = array_of_digit(5); }), pole_pole_data,
         "There is Error in Input Type or Array Type\n", ""},
        {"earlier report, array type 5", three, form_with([](settings& s) { s.array_type = array_of_digit(5); }),
         earlier, "There is Error in Input Type or Array Type\n", ""},
        {"monitor 0", three, form_with([](settings& s) { s.monitor = 0; }), pole_pole_data,
         " Check Your Monitor Selection\n", ""},
        {"monitor 3, earlier report", three, form_with([](settings& s) { s.monitor = 3; }), earlier,
         " Check Your Monitor Selection\n", ""},
        // The run's own checks, after those above.
        {"12 layers", three, form_with([](settings& s) { s.nlayer = 12; }), pole_pole_data, "",
         "rova: TMP/form.crd, line 18: the number of layers is 12, it should be 2 to 10\n"},
        {"1 layer", three, form_with([](settings& s) { s.nlayer = 1; }), pole_pole_data, "",
         "rova: TMP/form.crd, line 18: the number of layers is 1, it should be 2 to 10\n"},
        {"distance minimum 0", three, form_with([](settings& s) { s.xmin = 0; }), pole_pole_data, "",
         "rova: TMP/form.crd, line 13: the distance range 0.0 to 1000.0 cannot be used; its minimum "
         "should be above 0 and below its maximum\n"},
        {"resistivity range upside down", three,
         form_with([](settings& s) { s.ymin = 100, s.ymax = 10; }), pole_pole_data, "",
         "rova: TMP/form.crd, line 14: the resistivity range 100.0 to 10.0 cannot be used; its "
         "minimum should be above 0 and below its maximum\n"},
        // Ranges that pass 0 < min < max but that the plot mapping cannot
        // represent: a ratio beyond single precision, a range so narrow that
        // positions overflow.
        {"resistivity range from 1e-37", three,
         replace(form_with([](settings& s) { s.ymin = 2; }), "        2.00000000", "           1.0e-37"),
         pole_pole_data, "",
         "rova: TMP/form.crd, line 14: the resistivity range 1e-37 to 10000.0 cannot be plotted; "
         "its ends should lie from 1e-15 to 1e+15 and its maximum should be at least 1.1 times its "
         "minimum\n"},
        {"distance range 1 to 1.00000012", three,
         form_with([](settings& s) { s.xmax = 1.00000012f; }), pole_pole_data, "",
         "rova: TMP/form.crd, line 13: the distance range 1.0 to 1.0000001 cannot be plotted; "
         "its ends should lie from 1e-15 to 1e+15 and its maximum should be at least 1.1 times its "
         "minimum\n"},
        {"report is the form file", {"data.crd", "form.crd", "form.crd"}, form, pole_pole_data, "",
         "rova: the report TMP/form.crd is the form file TMP/form.crd; writing it would replace "
         "the form file\n"},
        {"report is the sounding data file", {"data.crd", "data.crd", "form.crd"}, form,
         pole_pole_data, "",
         "rova: the report TMP/data.crd is the sounding data file TMP/data.crd; writing it would "
         "replace the field data\n"},
        {"empty sounding", three, form, data_text(0, ""), "",
         "rova: TMP/data.crd, line 2: the number of measurements is 0, a sounding needs at least 1\n"},
        {"251 measurements", three, form, data_text(251, ""), "",
         "rova: TMP/data.crd, line 2: the number of measurements is 251, at most 250 can be read\n"},
        {"unusable measurement", three, form, data_text(2, "1 100\r\n0 100\r\n"), "",
         "rova: TMP/data.crd, line 9: measurement 2 of 2: the distance 0.0 should be above 0\n"},
        {"report folder missing", {"data.crd", "no/report.crd", "form.crd"}, form, pole_pole_data, "",
         "rova: the report TMP/no/report.crd cannot be created: there is no folder TMP/no\n"},
        {"no form file", {"data.crd", "report.crd", "missing.crd"}, form, pole_pole_data, "",
         "rova: TMP/missing.crd: cannot be opened: No such file or directory\n"},
        {"no data file", {"missing.crd", "report.crd", "form.crd"}, form, pole_pole_data, "",
         "rova: TMP/missing.crd: cannot be opened: No such file or directory\n"},
        {"empty data file", three, form, "", "",
         "rova: TMP/data.crd: is empty\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        temp_folder tmp;
        write_file(tmp.file("form.crd"), r.form);
        write_file(tmp.file("data.crd"), r.data);
        run_store run;
        run_output o = start(tmp, r.args, run);
        EXPECT_FALSE(o.result.go_on);
        EXPECT_EQ(o.result.status, 1);
        EXPECT_EQ(o.out, r.out);
        std::string err = r.err;
        for (std::size_t at; (at = err.find("TMP")) != std::string::npos;)
            err.replace(at, 3, tmp.path);
        EXPECT_EQ(o.err, err);
        EXPECT_EQ(tmp.names(), (std::vector<std::string>{"data.crd", "form.crd"}));
    }
}

// Fixes the order of the checks: a bad monitor is refused only once the sounding is in the store,
// unlike a bad array type, which stops sounding_read before its first measurement.
TEST(startup, monitor_0_after_the_measurements_were_read)
{
    temp_folder tmp;
    settings s = test_settings(2, 1);
    s.monitor = 0;
    write_file(tmp.file("form.crd"), form_text(s));
    write_file(tmp.file("data.crd"), pole_pole_data);
    run_store run;
    run_output o = start(tmp, {"data.crd", "report.crd", "form.crd"}, run);
    EXPECT_EQ(o.out, " Check Your Monitor Selection\n");
    // The refused run still holds all three measurements. The last row, "10 80", gives 80
    // unchanged because input type 2 needs no conversion.
    EXPECT_EQ(run.snd.n, 3);
    EXPECT_EQ(run.snd.m[3].observed, 80.0f);
}

// A sounding data file is read at start-up; long names are used whole.
TEST(startup, sounding_data_file)
{
    temp_folder tmp;
    settings s = test_settings(1, 3);
    s.monitor = 1;
    write_file(tmp.file("form_of_this_survey.crd"), form_text(s));
    write_file(tmp.file("sounding_of_this_survey.crd"), data_text(2, "10 1 1\r\n20 1 0.5\r\n"));
    write_file(tmp.file("report_of_this"), "earlier");
    run_store run;
    run_output o = start(tmp, {"sounding_of_this_survey.crd", "report_of_this_survey.crd", "form_of_this_survey.crd"}, run);
    EXPECT_TRUE(o.result.go_on);
    EXPECT_EQ(o.result.status, 0);
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(run.data_source, source_sounding);
    EXPECT_EQ(run.report_name, tmp.file("report_of_this_survey.crd"));
    EXPECT_EQ(run.set.array_type, array_kind::symmetric);
    EXPECT_EQ(run.snd.n, 2);
    EXPECT_NEAR(run.snd.m[1].observed, 155.5088f, 1e-4f);
    EXPECT_EQ(read_file(tmp.file("report_of_this")), "earlier");
    display_choice d = display_for_monitor(run.set.monitor);
    EXPECT_EQ(std::string(d.device) + " " + std::to_string(d.mode) + " " + std::to_string(d.credits_column),
              "HERC.DEV 0 65");
    d = display_for_monitor(2);
    EXPECT_EQ(std::string(d.device) + " " + std::to_string(d.mode) + " " + std::to_string(d.credits_column),
              "IBMV.DEV 7 60");
}

// A name that is empty or a folder is said to be so.
TEST(startup, empty_names_and_folders)
{
    temp_folder tmp;
    write_file(tmp.file("form.crd"), form_text(test_settings(2, 1)));
    write_file(tmp.file("data.crd"), pole_pole_data);
    // Full paths are built here because the rows go to run_startup directly: start would pass an
    // empty name through tmp.file, and the empty name is what is being tested.
    const std::string data = tmp.file("data.crd"), form = tmp.file("form.crd"),
                      report = tmp.file("r.crd");
    // Arguments stand in the order data file, report, form file. Each row spoils one position and
    // leaves the other two good, first with an empty name and then with the folder itself.
    struct row { std::vector<std::string> args; std::string err; } rows[] = {
        {{"", report, form}, "rova: the data file name is empty\n"},
        {{data, report, ""}, "rova: the form file name is empty\n"},
        {{data, "", form}, "rova: the file name of the report is empty\n"},
        {{tmp.path, report, form}, "rova: " + tmp.path + ": is a folder, not a file\n"},
        {{data, report, tmp.path}, "rova: " + tmp.path + ": is a folder, not a file\n"},
        {{data, tmp.path, form}, "rova: the report " + tmp.path + " is a folder, not a file\n"},
    };
    for (const row& r : rows) {
        run_store run;
        std::ostringstream out, err;
        step_result result = run_startup(r.args, run, out, err);
        EXPECT_FALSE(result.go_on);
        EXPECT_EQ(result.status, 1);
        // Joining the streams checks that the message is printed once and nothing else with it,
        // whichever stream it went to.
        EXPECT_EQ(out.str() + err.str(), r.err);
    }
}

// Report names that would cost a file are refused at start-up, through any
// link; a link whose file does not exist yet is a good report name.
TEST(startup, report_names_that_would_replace_a_file)
{
    // An empty err marks a name that must be accepted; the check of go_on below relies on this.
    struct row { const char* name; const char* report; std::string err; } rows[] = {
        {"read-only report", "old.crd", "rova: the report TMP/old.crd exists and is read-only\n"},
        {"hard link of the data file", "hard.crd",
         "rova: the report TMP/hard.crd is the sounding data file TMP/data.crd; writing it would "
         "replace the field data\n"},
        {"symbolic link to the form file", "sym.crd",
         "rova: the report TMP/sym.crd is the form file TMP/form.crd; writing it would replace "
         "the form file\n"},
        {"dangling symbolic link", "dangling.crd", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        temp_folder tmp;
        write_file(tmp.file("form.crd"), form_text(test_settings(2, 1)));
        write_file(tmp.file("data.crd"), pole_pole_data);
        write_file(tmp.file("old.crd"), "earlier");
        // Mode 0444 takes the write permission from owner, group and others.
        std::filesystem::permissions(tmp.file("old.crd"), std::filesystem::perms(0444));
        // A hard link shares the file but not the path, so comparing names cannot find this case;
        // the files themselves have to be compared.
        std::filesystem::create_hard_link(tmp.file("data.crd"), tmp.file("hard.crd"));
        // A relative link target is resolved from the folder of the link, not from the working
        // directory, so the bare name finds the form file beside it.
        std::filesystem::create_symlink("form.crd", tmp.file("sym.crd"));
        // Nothing creates new.crd, so this link points to no file.
        std::filesystem::create_symlink("new.crd", tmp.file("dangling.crd"));
        run_store run;
        run_output o = start(tmp, {"data.crd", r.report, "form.crd"}, run);
        std::string err = r.err;
        for (std::size_t at; (at = err.find("TMP")) != std::string::npos;) err.replace(at, 3, tmp.path);
        EXPECT_EQ(o.err, err);
        EXPECT_EQ(o.result.go_on, err.empty());
        EXPECT_EQ(read_file(tmp.file("old.crd")), "earlier");
        // Even the accepted link must not bring its target into being: start-up only judges the
        // report name, and the file is written at the end of a run.
        EXPECT_FALSE(tmp.has("new.crd"));
    }
}

// An earlier report is checked at start-up but read into the run only by its
// own call, after the screen is built; the report may be written over itself.
// An earlier report is continued with its own number of layers, whatever
// the form file's (which is the number for a new sounding).
TEST(startup, earlier_report_as_data_file)
{
    // The report holds 5 layers; the form file says the same number, then fewer, then more, and
    // the result must be 5 each time.
    for (int form_layers : {5, 4, 7}) {
        temp_folder tmp;
        settings s = test_settings(3, 3, form_layers);  // the input type is not used for a report
        write_file(tmp.file("form.crd"), form_text(s));
        std::string earlier = read_golden("report_schlumberger_25.crd");
        write_file(tmp.file("r.crd"), earlier);
        run_store run;
        // The same file serves as data and report. This is accepted for an earlier report, while a
        // sounding data file named as the report is refused.
        run_output o = start(tmp, {"r.crd", "r.crd", "form.crd"}, run);
        ASSERT_TRUE(o.result.go_on) << o.err;
        EXPECT_EQ(run.data_source, source_report);
        // Only the tag line has been taken from the file, and measurements and model are still
        // empty. The next call goes on reading from this position, so start-up must not read
        // further.
        EXPECT_EQ(run.data_file.next, 1);
        EXPECT_EQ(run.snd.n, 0);
        EXPECT_EQ(run.model.nl, 0);

        std::ostringstream out, err;
        step_result r = run_read_earlier_report(run, out, err);
        EXPECT_TRUE(r.go_on);
        EXPECT_EQ(out.str() + err.str(), "");
        EXPECT_EQ(run.snd.n, 25);
        EXPECT_EQ(run.snd.m[25].spacing, 400.0f);
        // Layers count from 1, so the last resistivity is r[5]. The last d is d[4], as the bottom
        // layer has none.
        EXPECT_EQ(run.model.nl, 5) << form_layers;
        EXPECT_EQ(run.model.r[5], 1000.0f);
        EXPECT_EQ(run.model.d[4], 30.0f);

        // Continuing without a change writes the same report again.
        EXPECT_EQ(run_quit(run, out, err), 0);
        // The comparison is of the whole text, so reading and writing must agree in every value
        // and in the layout; a number rounded on the way would show here.
        EXPECT_EQ(read_file(tmp.file("r.crd")), earlier) << form_layers;
        // Writing over the file that was read leaves no further file beside it.
        EXPECT_EQ(tmp.names(), (std::vector<std::string>{"form.crd", "r.crd"}));
    }
}

TEST(console_texts, usage_box)
{
    std::ostringstream out;
    write_usage_box(out);
    EXPECT_EQ(out.str(), usage_box);
    std::istringstream lines(out.str());
    // 7 spaces of indent and a box 44 wide make 51, and getline has already taken off the line
    // end. A changed text line must be padded to keep the right edge straight.
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.size(), 51u) << line;
}

TEST(console_texts, wait_box)
{
    std::ostringstream out;
    write_wait_box(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u + 4u + 11u);
    const std::string indent(18, ' ');
    EXPECT_EQ(lines[0], indent + std::string(42, '*'));
    EXPECT_EQ(lines[1], indent + "*  WW    WW    AA    III TTTTTTTTT  !!   *");
    EXPECT_EQ(lines[5], indent + "*  WW    WW AA    AA III    TTT     !!   *");
    EXPECT_EQ(lines[6], indent + std::string(42, '*'));
    for (int i = 7; i < 11; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "");

    const std::string m = "\u2592", d = "\u2593";
    std::string top, bottom;
    // 21 pairs make 42 shades, as wide as the 42 stars above. The bottom row starts with the other
    // shade, so it is the top row shifted by one.
    for (int i = 0; i < 21; ++i) top += m + d, bottom += d + m;
    EXPECT_EQ(lines[11], indent + top);
    EXPECT_EQ(lines[21], indent + bottom);
    for (std::size_t i = 12; i <= 20; ++i) {
        const std::string& l = lines[i];
        std::string border = i <= 14 ? d + m : m + d;
        // Sizes are in bytes: two shades at 3 bytes make 6 on each side, around 38 bytes of text.
        // The 42 columns of the frame, 2 + 38 + 2, hold only while the text between is plain
        // ASCII.
        ASSERT_EQ(l.size(), 18u + 6u + 38u + 6u) << i;  // each shade is 3 bytes
        EXPECT_EQ(l.substr(0, 18), indent);
        EXPECT_EQ(l.substr(18, 6), border) << i;
        EXPECT_EQ(l.substr(l.size() - 6), border) << i;
    }
    EXPECT_NE(lines[20].find("1996. June"), std::string::npos);
    // The way to the developers is the README's section on reporting problems.
    EXPECT_NE(lines[18].find("README, Reporting problems"), std::string::npos);
}
