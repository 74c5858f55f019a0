// SPDX-License-Identifier: Apache-2.0
// rovaprofile on small synthetic profiles written to a temporary folder: the
// reports, the profile table and the line per station; a station that cannot
// be fitted is named and the others go on; held values stay held when the
// stations are tied; the profile file's and the command line's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "data_input.h"
#include "file_error.h"
#include "folder_lock.h"
#include "global_fit.h"
#include "initial_model.h"
#include "form_file.h"
#include "options.h"
#include "profile_file.h"
#include "profile_run.h"
#include "profile_table.h"
#include "report_write.h"
#include "same_file.h"
#include "smooth_section_table.h"
#include "sounding_write.h"
#include "synthetic.h"
#include "test_files.h"

namespace {

// Swaps every occurrence of from for to, working from left to right. The search resumes behind the
// inserted text, so a replacement that contains from is not replaced again: "\tform\n" can become
// "\tform\tfix\n". from must not be empty, since an empty string matches everywhere and the loop
// would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// The second number cycles through 12, 16, 20 and back to 12 for i = 3, so neighbours differ. The
// first interface stays at 5 for all i, which is what the tests compare the first layer's bottom
// with.
layer_model station_truth(int i)
{
    return synthetic_model({150, 20, 400}, {5, static_cast<float>(12 + 4 * (i % 3))});
}

sounding_data data_of(const sounding& s)
{
    sounding_data d;
    d.title = "synthetic";
    d.array_type = array_kind::symmetric;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[static_cast<std::size_t>(i)];
        d.rows.push_back({m.spacing, m.inner, m.observed, 0, 0});
    }
    return d;
}

// n stations 25 m apart, S01.dat ... and form.crd, in the folder; the
// profile file's text.
std::string write_profile(const temp_folder& tmp, int n)
{
    // One form file serves all the stations; each row of the profile names it.
    write_file(tmp.file("form.crd"), form_text(synthetic_settings(3, 3)));
    std::string text = "station\tposition\televation\tdata\tform\n";
    for (int i = 0; i < n; ++i) {
        const std::string name = "S0" + std::to_string(i + 1);
        // The fifth argument is 40 for S01, 41 for S02 and so on. A test that passes
        // station_truth(1) and 41u therefore asks for the sounding of station 2 again.
        const sounding s = synthetic_sounding(3, 16, station_truth(i), 0.02, 40u + static_cast<unsigned>(i), 300.0f);
        write_file(tmp.file(name + ".dat"), sounding_text(data_of(s)));
        // For i = 2 the row reads S03, 50, 100 + 2 = 102, S03.dat, form.crd. The five fields
        // follow the order of the header above; a test that adds a column has to extend header and
        // rows alike.
        text += name + "\t" + std::to_string(25 * i) + "\t" + std::to_string(100 + i) + "\t" + name +
                ".dat\tform.crd\n";
    }
    return text;
}

// The options of a run on tmp's line.txt into tmp's out, without ranges.
profile_options apart_options(const temp_folder& tmp)
{
    profile_options o;
    o.profile = tmp.file("line.txt");
    o.outdir = tmp.file("out");
    o.no_equivalence = true;
    return o;
}

struct run_output {
    int status;
    std::string out, err;
};

// Runs the program in this process with both streams captured. The options come by value, so the
// thread count set here does not reach the caller's copy.
run_output run(profile_options o)
{
    std::ostringstream out, err;
    o.threads = 2;
    const int status = rovaprofile_run(o, out, err);
    return {status, out.str(), err.str()};
}

// Counts occurrences, overlapping ones included, because the search moves on by one character:
// "aa" is found twice in "aaa".
int count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

TEST(rovaprofile, every_station_fitted_and_a_failing_one_named)
{
    temp_folder tmp;
    std::string text = write_profile(tmp, 4);
    text += "S05\t100\t\tmissing.dat\tform.crd\n";
    write_file(tmp.file("line.txt"), text);
    profile_options o = apart_options(tmp);
    const run_output r = run(o);
    EXPECT_EQ(r.status, 1) << "one station was not fitted";
    EXPECT_EQ(count(r.out, ": RMS "), 4) << r.out;
    EXPECT_NE(r.out.find("4 of 5 stations fitted (not fitted: S05)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("station S05 (" + o.profile + ", line 6): "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing.dat"), std::string::npos) << r.err;

    const std::vector<table_station> table = read_profile_table(tmp.file("out/profile.tsv"));
    ASSERT_EQ(table.size(), 4u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const table_station& s = table[i];
        EXPECT_EQ(s.name, "S0" + std::to_string(i + 1));
        EXPECT_EQ(s.position, 25.0 * static_cast<double>(i));
        EXPECT_TRUE(s.has_elevation);
        ASSERT_EQ(s.layers.size(), 3u);
        EXPECT_LT(s.rms, 4.0);
        EXPECT_TRUE(tmp.has("out/" + s.report));
        // The shallow interface is found within 20 %.
        EXPECT_NEAR(s.layers[0].bottom, 5.0, 1.0) << s.name;
    }
}

// Readings with errors of 1 %: each station's fit is weighted with the
// error floor; the profile table and the JSON document give the same RMS,
// weighted misfit and layer count per station, and the report's RMS line
// names them too.
TEST(rovaprofile, summary_per_station_in_the_table_and_the_document)
{
    temp_folder tmp;
    write_file(tmp.file("form.crd"), form_text(synthetic_settings(3, 3)));
    std::string text = "station\tposition\televation\tdata\tform\n";
    for (int i = 0; i < 2; ++i) {
        const std::string name = "S0" + std::to_string(i + 1);
        sounding_data d = data_of(synthetic_sounding(3, 16, station_truth(i), 0.02, 60u + static_cast<unsigned>(i), 300.0f));
        d.errors.assign(d.rows.size(), 0.01f);
        write_file(tmp.file(name + ".dat"), sounding_text(d));
        text += name + "\t" + std::to_string(25 * i) + "\t\t" + name + ".dat\tform.crd\n";
    }
    write_file(tmp.file("line.txt"), text);
    profile_options o;
    o.profile = tmp.file("line.txt");
    o.outdir = tmp.file("out");
    o.json = tmp.file("line.json");
    o.error_floor = 2.5;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "(chi-square per reading, error floor 2.5 %), 3 layers"), 2) << r.out;
    const std::vector<table_station> table = read_profile_table(tmp.file("out/profile.tsv"));
    const nlohmann::json doc = nlohmann::json::parse(read_file(o.json));
    EXPECT_EQ(doc["format"], "rovaprofile");
    ASSERT_EQ(doc["stations"].size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const nlohmann::json& st = doc["stations"][i];
        EXPECT_EQ(st["name"], table[i].name);
        EXPECT_TRUE(table[i].weighted);
        EXPECT_GT(table[i].weighted_misfit, 0.0);
        EXPECT_TRUE(st["summary"]["weighted"].get<bool>());
        EXPECT_NEAR(st["summary"]["weighted_misfit"].get<double>(), table[i].weighted_misfit,
                    1e-6 * table[i].weighted_misfit);
        EXPECT_EQ(st["summary"]["error_floor"].get<double>(), 2.5);
        // (the table's numbers have seven digits)
        EXPECT_NEAR(st["summary"]["rms"].get<double>(), table[i].rms, 1e-6 * table[i].rms);
        EXPECT_EQ(st["summary"]["layers"], table[i].layers.size());
        ASSERT_EQ(st["layers"].size(), table[i].layers.size());
        EXPECT_NEAR(st["layers"][0]["resistivity"].get<double>(), table[i].layers[0].resistivity,
                    1e-6 * table[i].layers[0].resistivity);
        EXPECT_TRUE(st["layers"].back()["bottom"].is_null());
        EXPECT_TRUE(st["elevation"].is_null());
        const std::string report = read_file(tmp.file("out/" + table[i].report));
        EXPECT_NE(report.find(" chi2="), std::string::npos);
        EXPECT_NE(report.find(" floor=2.5\r"), std::string::npos);
    }
    // Without weights the table leaves the misfit empty.
    o.no_weights = true;
    o.outdir = tmp.file("plain");
    o.json.clear();
    ASSERT_EQ(run(o).status, 0);
    for (const table_station& st : read_profile_table(tmp.file("plain/profile.tsv"))) EXPECT_FALSE(st.weighted);
}

// A station is fitted in the box rovafit takes, the physical bounds of its
// readings (a basement far above its readings is found, not the form's
// range); --plot-bounds takes the form's ranges instead.
TEST(rovaprofile, the_default_box_is_rovafit_s)
{
    temp_folder tmp;
    settings form = synthetic_settings(3, 2);
    form.ymax = 1000;
    write_file(tmp.file("form.crd"), form_text(form));
    const sounding s = synthetic_sounding(3, 16, synthetic_model({50, 4000}, {20}), 0.0, 1u, 300.0f);
    write_file(tmp.file("S01.dat"), sounding_text(data_of(s)));
    write_file(tmp.file("line.txt"), "station\tposition\televation\tdata\tform\nS01\t0\t\tS01.dat\tform.crd\n");
    profile_options o;
    o.profile = tmp.file("line.txt");
    o.outdir = tmp.file("out");
    o.no_equivalence = true;
    ASSERT_EQ(run(o).status, 0);
    const std::vector<table_station> table = read_profile_table(tmp.file("out/profile.tsv"));

    fit_request r;
    r.set = read_form_file(tmp.file("form.crd"));
    bool from_report = false;
    ASSERT_EQ(read_data_file(tmp.file("S01.dat"), r.set, r.snd, r.start, from_report), "");
    initial_model(r.set, r.start);
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    const global_fit_result g = global_fit(r);
    ASSERT_EQ(table[0].layers.size(), 2u);
    EXPECT_NEAR(table[0].layers[1].resistivity / g.best.model.r[2], 1.0, 1e-4);
    EXPECT_GT(table[0].layers[1].resistivity, 1500);  // beyond the form's 1000

    o.plot_bounds = true;
    o.outdir = tmp.file("plot");
    ASSERT_EQ(run(o).status, 0);
    EXPECT_LE(read_profile_table(tmp.file("plot/profile.tsv"))[0].layers[1].resistivity, 1000.001);
}

// A station whose fitted model would make a report that reads back
// otherwise (two held depths that print alike with three decimals) is named
// with the reason, not dropped unsaid, and no such report is written.
TEST(rovaprofile, a_station_failing_after_its_fit_is_named)
{
    temp_folder tmp;
    write_file(tmp.file("form.crd"), form_text(synthetic_settings(3, 3)));
    const sounding s = synthetic_sounding(3, 16, station_truth(0), 0.02, 40u, 300.0f);
    std::string report = report_text(array_kind::symmetric, synthetic_model({100, 40, 200}, {5, 6}), s, 0.0f);
    report = replace_all(report, "         5.000", "        5.0001");
    report = replace_all(report, "         6.000", "        5.0004");
    write_file(tmp.file("S01.crd"), report);
    write_file(tmp.file("line.txt"), "station\tposition\tdata\tform\tfix\nS01\t0\tS01.crd\tform.crd\td1;d2\n");
    const run_output r = run(apart_options(tmp));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("0 of 1 stations fitted (not fitted: S01)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("rovaprofile: station S01: the report was not written (its report would not "
                         "read back: "),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(tmp.has("out/S01.crd"));
}

// An output stream that raises the stop flag once a station's line has
// been written: a signal that comes after the first station is done.
struct stop_after_first_line : std::stringbuf {
    std::atomic<bool>* flag = nullptr;
    int sync() override
    {
        if (str().find(": RMS ") != std::string::npos) flag->store(true);
        return 0;
    }
};

// A stop keeps the stations written, with a table of exactly those (the
// earlier run's table gone first), names the stations left out and leaves
// no temporary file, in each way of fitting.
TEST(rovaprofile, a_stop_keeps_the_stations_written)
{
    const struct {
        const char* what;
        bool neighbour;
        bool ranges;
        bool at_once;  // the flag raised before the run
        int written;
    } cases[] = {
        {"apart", false, false, false, 1},
        {"apart, with ranges", false, true, false, 1},
        // Every station is fitted before the first report is written.
        {"from the neighbour", true, false, false, 4},
        {"stopped at once", false, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_folder tmp;
        write_file(tmp.file("line.txt"), write_profile(tmp, 4));
        std::filesystem::create_directory(tmp.file("out"));
        write_file(tmp.file("out/profile.tsv"), "an earlier run's table\n");
        profile_options o;
        o.profile = tmp.file("line.txt");
        o.outdir = tmp.file("out");
        o.no_equivalence = !c.ranges;
        o.start_from_neighbour = c.neighbour;
        o.threads = 1;
        std::atomic<bool> stop{c.at_once};
        stop_after_first_line buffer;
        buffer.flag = &stop;
        std::ostream out(&buffer);
        std::ostringstream err;
        EXPECT_EQ(rovaprofile_run(o, out, err, &stop), 1);
        const std::string names[] = {"S01", "S02", "S03", "S04"};
        std::string said = "rovaprofile: stopped by a signal: " + std::to_string(c.written) +
                           " of 4 stations written";
        for (int i = c.written; i < 4; ++i) said += (i == c.written ? "; not fitted: " : " ") + names[i];
        EXPECT_NE(err.str().find(said + "\n"), std::string::npos) << err.str();
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(tmp.file("out")))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        if (c.at_once) {
            EXPECT_TRUE(files.empty()) << files.front();
            continue;
        }
        std::vector<std::string> expected;
        for (int i = 0; i < c.written; ++i) expected.push_back(names[i] + ".crd");
        expected.push_back("profile.tsv");
        EXPECT_EQ(files, expected);
        const std::vector<table_station> table = read_profile_table(tmp.file("out/profile.tsv"));
        ASSERT_EQ(table.size(), static_cast<std::size_t>(c.written));
        for (int i = 0; i < c.written; ++i) EXPECT_EQ(table[static_cast<std::size_t>(i)].name, names[i]);
    }
}

// One run at a time into a folder, and the table never replaces a file
// the run reads, the form files included.
TEST(rovaprofile, a_second_run_and_a_form_file_as_the_table_refused)
{
    temp_folder tmp;
    write_file(tmp.file("line.txt"), write_profile(tmp, 2));
    std::filesystem::create_directory(tmp.file("out"));
    profile_options o = apart_options(tmp);
    {
        folder_lock held;
        std::string problem;
        ASSERT_TRUE(lock_folder(o.outdir, held, problem)) << problem;
        const run_output r = run(o);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "rovaprofile: another rovaprofile is writing into the output folder " +
                             o.outdir + "; wait for it to end or give another OUTDIR\n");
        EXPECT_TRUE(std::filesystem::is_empty(o.outdir));
    }
    write_file(tmp.file("out/profile.tsv"), read_file(tmp.file("form.crd")));
    write_file(tmp.file("line.txt"), replace_all(read_file(tmp.file("line.txt")), "\tform.crd",
                                                  "\tout/profile.tsv"));
    const run_output r = run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the profile table " + tmp.file("out/profile.tsv") + " is the form file"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(tmp.file("out/profile.tsv")), read_file(tmp.file("form.crd")));
    o.form = tmp.file("out/profile.tsv");
    write_file(tmp.file("line.txt"), write_profile(tmp, 2));
    EXPECT_NE(run(o).err.find("the profile table " + o.form + " is the form file " + o.form),
              std::string::npos);
    EXPECT_EQ(read_file(tmp.file("out/profile.tsv")), read_file(tmp.file("form.crd")));
}

TEST(rovaprofile, tied_stations_keep_a_borehole_depth_and_give_ranges)
{
    temp_folder tmp;
    std::string text = write_profile(tmp, 4);
    // Station 2 continues a report whose first interface, at 5.5 m, a
    // borehole found: held.
    layer_model start = synthetic_model({100, 40, 200}, {5.5f, 25});
    sounding s = synthetic_sounding(3, 16, station_truth(1), 0.02, 41u, 300.0f);
    write_file(tmp.file("S02.crd"), report_text(array_kind::symmetric, start, s, 0.0f));
    text = replace_all(text, "S02.dat\tform.crd", "S02.crd\tform.crd");
    text = replace_all(text, "\tform\n", "\tform\tfix\n");
    for (const char* row : {"S01.dat\tform.crd\n", "S02.crd\tform.crd\n", "S03.dat\tform.crd\n", "S04.dat\tform.crd\n"})
        text = replace_all(text, row, std::string(row).substr(0, std::string(row).size() - 1) +
                                          (std::string(row).starts_with("S02") ? "\td1\n" : "\t\n"));
    write_file(tmp.file("line.txt"), text);
    profile_options o;
    o.profile = tmp.file("line.txt");
    o.outdir = tmp.file("out");
    o.lateral = 0.3;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<table_station> table = read_profile_table(tmp.file("out/profile.tsv"));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(static_cast<float>(table[1].layers[0].bottom), 5.5f);
    for (const table_station& st : table)
        for (const table_layer& l : st.layers) {
            EXPECT_TRUE(l.has_range);
            EXPECT_LE(l.resistivity_low, l.resistivity + 1e-3 * l.resistivity);
            EXPECT_GE(l.resistivity_high, l.resistivity - 1e-3 * l.resistivity);
        }
}

// The stations share the pool with the work inside each station (its
// starts, evaluations and range sides): reports and table are the same on
// one thread and on many.
TEST(rovaprofile, the_same_results_on_any_number_of_threads)
{
    temp_folder tmp;
    write_file(tmp.file("line.txt"), write_profile(tmp, 3));
    std::string first;
    for (int threads : {1, 3, 8}) {
        profile_options o;
        o.profile = tmp.file("line.txt");
        o.outdir = tmp.file("out" + std::to_string(threads));
        o.quiet = true;
        std::ostringstream out, err;
        o.threads = threads;
        ASSERT_EQ(rovaprofile_run(o, out, err), 0) << err.str();
        std::string all = read_file(o.outdir + "/profile.tsv");
        for (const char* name : {"S01", "S02", "S03"}) all += read_file(o.outdir + "/" + name + ".crd");
        if (first.empty())
            first = all;
        else
            EXPECT_EQ(first_difference(all, first), "") << threads << " threads";
    }
}

// No report replaces a file that is read, however it is named; a report
// may replace only the earlier report its own station continues.
TEST(rovaprofile, reports_never_replace_an_input)
{
    temp_folder tmp;
    const std::string text = write_profile(tmp, 4);
    std::filesystem::create_directory(tmp.file("out"));
    // S02 reads its data from where S01's report goes, S03 its form from
    // where its own report goes (by a link), and S04 continues its report.
    std::filesystem::rename(tmp.file("S02.dat"), tmp.file("out/S01.crd"));
    std::filesystem::rename(tmp.file("form.crd"), tmp.file("out/S03.crd"));
    std::filesystem::create_symlink("out/S03.crd", tmp.file("form.crd"));
    write_file(tmp.file("out/S04.crd"),
               report_text(array_kind::symmetric, station_truth(3), synthetic_sounding(3, 16, station_truth(3), 0.02, 43u, 300.0f),
                           0.0f));
    std::string line = replace_all(text, "S02.dat", "out/../out/S01.crd");
    line = replace_all(line, "S03.dat\tform.crd", "S03.dat\tout/S03.crd");
    line = replace_all(line, "S04.dat", "out/S04.crd");
    write_file(tmp.file("line.txt"), line);
    profile_options o;
    o.profile = tmp.file("line.txt");
    o.outdir = tmp.file("out");
    o.no_equivalence = true;
    const run_output r = run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("station S01 (" + o.profile + ", line 2): its report " + tmp.file("out/S01.crd") +
                         " would replace the data file of station S02"),
              std::string::npos)
        << r.err;
    // The first station whose file it is names it: S01's form file (the
    // link) comes before S03's own.
    EXPECT_NE(r.err.find("station S03 (" + o.profile + ", line 4): its report " + tmp.file("out/S03.crd") +
                         " would replace the form file " + tmp.file("form.crd")),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("2 of 4 stations fitted (not fitted: S01 S03)"), std::string::npos) << r.out;

    // The table is a data file: nothing is fitted.
    write_file(tmp.file("line.txt"), replace_all(text, "S01.dat", "out/profile.tsv"));
    write_file(tmp.file("out/profile.tsv"), read_file(tmp.file("S04.dat")));
    const run_output t = run(o);
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.err.find("the profile table " + tmp.file("out/profile.tsv") + " is the data file of station S01"),
              std::string::npos)
        << t.err;
}

TEST(rovaprofile, each_station_from_its_neighbour)
{
    temp_folder tmp;
    write_file(tmp.file("line.txt"), write_profile(tmp, 4));
    profile_options o = apart_options(tmp);
    o.start_from_neighbour = true;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("4 of 4 stations fitted"), std::string::npos) << r.out;
    for (const table_station& s : read_profile_table(tmp.file("out/profile.tsv"))) {
        EXPECT_LT(s.rms, 4.0) << s.name;
        EXPECT_NEAR(s.layers[0].bottom, 5.0, 1.0) << s.name;
    }
}

TEST(rovaprofile, one_layer_count_for_the_profile)
{
    temp_folder tmp;
    write_file(tmp.file("line.txt"), write_profile(tmp, 3));
    profile_options o = apart_options(tmp);
    o.layers_low = 2;
    o.layers_high = 3;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("layer count of the profile: 3 "), std::string::npos) << r.out;
    for (const table_station& s : read_profile_table(tmp.file("out/profile.tsv")))
        EXPECT_EQ(s.layers.size(), 3u) << s.name;
}

// With --layers-each a station over a two-layer earth (a conductive base
// at 5 m) keeps two layers
// while its neighbours over three layers take three. (The noise of seed 77
// on its 16 readings draws a thin conductor at 5 m that three layers fit
// with an RMS a third lower, which the information criterion then rightly
// takes; seed 78 draws none.)
TEST(rovaprofile, each_station_its_own_layer_count)
{
    temp_folder tmp;
    std::string text = write_profile(tmp, 3);
    const sounding two = synthetic_sounding(3, 16, synthetic_model({100, 10}, {5}), 0.02, 78u, 300.0f);
    write_file(tmp.file("S04.dat"), sounding_text(data_of(two)));
    text += "S04\t75\t103\tS04.dat\tform.crd\n";
    write_file(tmp.file("line.txt"), text);
    profile_options o = apart_options(tmp);
    o.layers_low = 2;
    o.layers_high = 3;
    o.layers_each = true;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("layer counts of the stations: each the least information criterion of its own"),
              std::string::npos)
        << r.out;
    for (const table_station& s : read_profile_table(tmp.file("out/profile.tsv")))
        EXPECT_EQ(s.layers.size(), s.name == "S04" ? 2u : 3u) << s.name;

    // One count for the profile is the default.
    o.layers_each = false;
    o.outdir = tmp.file("one");
    ASSERT_EQ(run(o).status, 0);
    for (const table_station& s : read_profile_table(tmp.file("one/profile.tsv")))
        EXPECT_EQ(s.layers.size(), 3u) << s.name;
}

// --smooth: every station's smooth table and the smooth section table, a
// line per station; apart each station reaches its own target, tied the
// profile reaches it as a whole; a station that cannot be fitted is named.
TEST(rovaprofile, smooth_models_apart_and_tied)
{
    temp_folder tmp;
    std::string text = write_profile(tmp, 4);
    text += "S05\t100\t\tmissing.dat\tform.crd\n";
    write_file(tmp.file("line.txt"), text);
    for (const double tie : {0.0, 0.3}) {
        profile_options o;
        o.profile = tmp.file("line.txt");
        o.outdir = tmp.file(tie > 0 ? "tied" : "apart");
        o.smooth = true;
        o.lateral = tie;
        o.json = o.outdir + ".json";
        const run_output r = run(o);
        const std::string doc = read_file(o.json);
        EXPECT_EQ(count(doc, "\"smooth\": {"), 4) << doc;
        EXPECT_EQ(r.status, 1) << "one station was not fitted";
        EXPECT_EQ(count(r.out, ", chi-square per reading "), 4 + (tie > 0)) << r.out;
        EXPECT_NE(r.out.find("4 of 5 stations fitted smoothly (not fitted: S05)"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("station S05 (" + o.profile + ", line 6): "), std::string::npos) << r.err;
        const std::vector<smooth_section_station> section = read_smooth_section(o.outdir + "/smooth.tsv");
        ASSERT_EQ(section.size(), 4u);
        double chi = 0;
        for (std::size_t i = 0; i < section.size(); ++i) {
            const smooth_section_station& s = section[i];
            EXPECT_EQ(s.name, "S0" + std::to_string(i + 1));
            EXPECT_EQ(s.elevation, 100.0 + static_cast<double>(i));
            EXPECT_EQ(s.index.size(), s.top.size());
            EXPECT_TRUE(s.has_investigation);
            EXPECT_TRUE(tmp.has((tie > 0 ? "tied/" : "apart/") + s.name + ".smooth.txt"));
            if (tie == 0) {
                EXPECT_LE(s.chi_square, 1.01) << s.name;
            } else {
                EXPECT_EQ(s.top, section[0].top);  // the profile's thin layers
            }
            chi += s.chi_square / 4;
        }
        EXPECT_LE(chi, 1.01);  // every station has 16 readings
    }
}

TEST(profile_file, refusals_name_the_line)
{
    struct refusal {
        const char* text;
        const char* message;
    };
    const refusal cases[] = {
        {"station,position\nA,0\n", "line 1: the header names no data column"},
        {"station,position,data,depth\n", "line 1: the column \"depth\" is not known"},
        {"# a line\nstation,position,data\nA,0\n", "line 3: the row holds 2 fields, the header 3"},
        {"station,position,data\nA,0,a.dat\nA,10,b.dat\n", "line 3: the station A is named twice"},
        {"station,position,data\nA,10,a.dat\nB,10,b.dat\n", "line 3: the position of B does not increase"},
        {"station,position,data\n../up,0,a.dat\n", "holds a path separator"},
        {"station,position,data\n..,0,a.dat\n", "the station name \"..\" cannot be a file name"},
        {"station,position,data\n-x,0,a.dat\n", "starts with '-'"},
        {"station,position,data\nA,ten,a.dat\n", "line 2: the position \"ten\" is not a number"},
        {"station,position,data\n", "the profile file holds no station"},
        {"station,position,data,form\nA,0,a.dat,f\t.crd\n", "line 2: the form file's name holds a control character"},
    };
    temp_folder tmp;
    for (const refusal& c : cases) {
        write_file(tmp.file("p.csv"), c.text);
        try {
            read_profile(tmp.file("p.csv"));
            ADD_FAILURE() << "read: " << c.text;
        } catch (const file_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Tabs, blanks around fields, held lists with semicolons, files beside the profile.
    write_file(tmp.file("p.tsv"), "Station\tPosition\tData\tFix\n A 1 \t 0.5 \t a.dat\tr2; d1\n");
    const profile p = read_profile(tmp.file("p.tsv"));
    ASSERT_EQ(p.stations.size(), 1u);
    EXPECT_EQ(p.stations[0].name, "A 1");
    EXPECT_EQ(p.stations[0].fix, "r2,d1");
    EXPECT_EQ(profile_path(p, "a.dat"), tmp.file("a.dat"));
    EXPECT_EQ(read_profile(tmp.file("p.tsv")).stations[0].position, 0.5);
}

// Station names that a profile file would read otherwise are refused where
// they are made, a comment row among the stations is said, and names that
// differ only in case are found (the folders here tell case apart).
TEST(profile_file, names_that_would_not_read_back)
{
    for (const char* name : {"#2", "A ", "-x", " A"})
        EXPECT_NE(station_name_problem(name), "") << name;
    for (const char* name : {"A#2", "A 2", "M\xfchle", "P,1"})
        EXPECT_EQ(station_name_problem(name), "") << name;
    EXPECT_NE(station_name_problem("#2").find("starts with '#'; a profile file would take its row for a comment"),
              std::string::npos);

    temp_folder tmp;
    write_file(tmp.file("p.tsv"), "station\tposition\tdata\nA\t0\ta.crd\n#2\t25\t#2.crd\nB\t50\tb.crd\n");
    const profile p = read_profile(tmp.file("p.tsv"));
    EXPECT_EQ(p.stations.size(), 2u);
    EXPECT_EQ(profile_skipped_text(p), tmp.file("p.tsv") + ": 2 stations read; line 3 skipped as a comment, "
                                       "the first: \"#2\\x0925\\x09#2.crd\"");
    write_file(tmp.file("p.tsv"), "# made by hand\nstation\tposition\tdata\nA\t0\ta.crd\n\n");
    EXPECT_EQ(profile_skipped_text(read_profile(tmp.file("p.tsv"))), "") << "comments above the header";

    std::string a, b;
    EXPECT_TRUE(names_equal_but_case({"P1", "p2", "p1"}, a, b));
    EXPECT_EQ(a + " " + b, "P1 p1");
    EXPECT_FALSE(names_equal_but_case({"P1", "P2", "P1"}, a, b));
    EXPECT_FALSE(folder_ignores_case(tmp.path));
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"p.tsv"});
}

// The layer field of a profile table is a layer number, 1 to 10, written
// as an integer: anything else names the line rather than being cut to an
// integer.
TEST(profile_table, layer_fields_that_are_no_layer_number)
{
    table_station st;
    st.name = "A";
    st.report = "A.crd";
    table_layer top, bottom;
    top.bottom = 4;
    top.resistivity = 100;
    bottom.top = 4;
    bottom.resistivity = 10;
    st.layers = {top, bottom};
    const std::string good = profile_table_text({st});
    temp_folder tmp;
    write_file(tmp.file("t.tsv"), good);
    EXPECT_EQ(read_profile_table(tmp.file("t.tsv")).size(), 1u);
    for (const char* bad : {"1.5", "1e30", "0x1", "11", "0", "-1", ""}) {
        std::string text = good;
        const std::size_t row = text.find('\n') + 1;
        const std::size_t field = text.find("\t1\t", row);
        ASSERT_NE(field, std::string::npos);
        text.replace(field + 1, 1, bad);
        write_file(tmp.file("t.tsv"), text);
        try {
            read_profile_table(tmp.file("t.tsv"));
            ADD_FAILURE() << "read a layer " << bad;
        } catch (const file_error& e) {
            EXPECT_EQ(std::string(e.what()), tmp.file("t.tsv") + ", line 2: expected a layer number from 1 to 10 "
                                             "as the layer, found \"" + bad + "\"");
        }
    }
}

// Each station's posterior sampled apart: its report (the earth of highest
// posterior, whose count the table gives), its posterior table beside it,
// the shallow interface in a good share of the earths; the same seed gives
// the same files on another number of threads.
TEST(rovaprofile, posterior_of_each_station)
{
    temp_folder tmp;
    write_file(tmp.file("line.txt"), write_profile(tmp, 2));
    profile_options o;
    o.profile = tmp.file("line.txt");
    o.outdir = tmp.file("out");
    o.posterior = true;
#ifdef ROVA_SANITIZED
    o.posterior_samples = 4000;
    const bool check_depth = false;
#else
    o.posterior_samples = 40000;
    const bool check_depth = true;
#endif
    o.layers_low = 2;
    o.layers_high = 5;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<table_station> table = read_profile_table(tmp.file("out/profile.tsv"));
    ASSERT_EQ(table.size(), 2u);
    std::vector<std::string> tables;
    for (const table_station& s : table) {
        EXPECT_GE(s.layers.size(), 2u);
        EXPECT_LE(s.layers.size(), 5u);
        ASSERT_TRUE(tmp.has("out/" + s.name + ".posterior.tsv")) << s.name;
        tables.push_back(read_file(tmp.file("out/" + s.name + ".posterior.tsv")));
        // a good share of the earths have an interface within a factor 1.5 of 5 m
        std::istringstream in(tables.back());
        std::string line;
        std::getline(in, line);
        double near = 0;
        while (std::getline(in, line) && !line.empty()) {
            std::istringstream row(line);
            double top, bottom, p5, p50, p95, p;
            row >> top >> bottom >> p5 >> p50 >> p95 >> p;
            if (top >= 5 / 1.5 && bottom <= 5 * 1.5) near += p;
        }
        if (check_depth) {
            EXPECT_GT(near, 0.3) << s.name << "\n" << tables.back();
        }
    }
    o.threads = 1;
    std::ostringstream out, err;
    ASSERT_EQ(rovaprofile_run(o, out, err), 0) << err.str();
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(read_file(tmp.file("out/" + table[i].name + ".posterior.tsv")), tables[i]);
}

TEST(rovaprofile_options, lines)
{
    struct line_case {
        std::vector<std::string> args;
        profile_command want;
        const char* problem;
    };
    const line_case cases[] = {
        {{"p.txt", "out", "--lateral", "0.3", "--threads", "4"}, profile_command::run, ""},
        {{"p.txt", "--lateral", "-1", "out"}, profile_command::bad, "--lateral needs a relative standard deviation from 0 to 10"},
        {{"p.txt"}, profile_command::bad, "PROFILE and OUTDIR are needed"},
        {{"p.txt", "out", "x"}, profile_command::bad, "too many names: \"x\""},
        {{"p.txt", "out", "--layers", "2-5"}, profile_command::run, ""},
        {{"p.txt", "out", "--layers", "5-2"}, profile_command::bad, "--layers needs a layer count or a range"},
        {{"p.txt", "out", "--layers", "11"}, profile_command::bad, "--layers needs a layer count or a range"},
        {{"p.txt", "out", "--layers", "2-4", "--layers-each"}, profile_command::run, ""},
        {{"p.txt", "out", "--layers-each", "--layers", "3"}, profile_command::bad,
         "--layers-each lets each station choose its count from a range"},
        {{"p.txt", "out", "--layers", "2-4", "--layers-each", "--lateral", "0.3"}, profile_command::bad,
         "--layers-each gives the stations counts of their own"},
        {{"p.txt", "out", "--bogus"}, profile_command::bad, "unknown option '--bogus'"},
        {{"p.txt", "out", "--posterior", "--posterior-samples", "5000", "--seed", "3"}, profile_command::run, ""},
        {{"p.txt", "out", "--posterior", "--lateral", "0.3"}, profile_command::bad,
         "--posterior samples each station apart"},
        {{"p.txt", "out", "--posterior-samples", "10"}, profile_command::bad,
         "--posterior-samples needs a whole number from 1000"},
        {{"--bogus", "--help"}, profile_command::help, ""},
        {{"--", "--version", "out"}, profile_command::run, ""},
        {{"-", "out"}, profile_command::bad, "'-' (standard input or output) cannot be the profile file"},
        {{"p.txt", "-"}, profile_command::bad, "'-' (standard input or output) cannot be the output folder"},
        {{"p.txt", "out", "--smooth", "--lateral", "0.3", "--smooth-layers", "24", "--smooth-depth", "500"},
         profile_command::run, ""},
        {{"p.txt", "out", "--smooth", "--layers", "3"}, profile_command::bad,
         "--smooth fits thin layers of fixed thickness; --layers is of the layered fit"},
        {{"p.txt", "out", "--smooth-layers", "24"}, profile_command::bad, "--smooth-layers goes with --smooth"},
        {{"p.txt", "out", "--smooth", "--gis", "s.gpkg"}, profile_command::bad,
         "--gis writes the stations' layer models; --smooth makes none"},
        {{"p.txt", "out", "--smooth", "--smooth-layers", "70"}, profile_command::bad,
         "--smooth-layers needs a whole number from 5 to 60"},
    };
    for (const line_case& c : cases) {
        profile_options o;
        std::string problem;
        EXPECT_EQ(parse_profile_options(c.args, o, problem), c.want) << c.args[0];
        EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem);
    }
}

}  // namespace
