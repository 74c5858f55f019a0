// SPDX-License-Identifier: Apache-2.0
// rovafit in-process: the command line, the run on the bundled Schlumberger
// example, the report as a fixed point of rova's own reading and writing,
// and the refusals, after which nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fit_parameters.h"
#include "global_fit.h"
#include "guidance.h"
#include "arrays.h"
#include "resistivity_transform.h"
#include "options.h"
#include "report_steps.h"
#include "run.h"
#include "startup.h"
#include "test_files.h"

namespace {

const std::string examples = ROVA_SOURCE_DIR "/examples/";
const std::string data = examples + "schlumberger.crd";
const std::string form = examples + "form_schlumberger.crd";

TEST(rovafit_options, command_lines)
{
    struct row {
        std::vector<std::string> args;
        command expect;
        const char* problem;
    };
    const row rows[] = {
        {{"d", "r", "f"}, command::run, ""},
        {{"--quiet", "d", "--fix", "r2,d3", "r", "f", "--no-equivalence", "--verbose"}, command::run, ""},
        {{"d", "r", "f", "--equivalence=10", "--max-iterations", "20", "--table", "t",
          "--start", "s"}, command::run, ""},
        {{"d", "--bogus", "r", "f", "--help"}, command::help, ""},
        {{"--version", "x"}, command::version, ""},
        {{"d", "r", "f", "--", "--help"}, command::bad, "three files are needed (DATA REPORT FORM), 4 were given"},
        {{"d", "r", "f", "--bogus"}, command::bad, "unknown option '--bogus'"},
        {{"d", "r", "f", "-x"}, command::bad, "unknown option '-x'"},
        {{"d", "r", "f", "--fix"}, command::bad, "the option --fix needs a value"},
        {{"d", "r", "f", "--equivalence", "0"}, command::bad,
         "--equivalence needs a percentage above 0, not \"0\""},
        {{"d", "r", "f", "--max-iterations", "2.5"}, command::bad,
         "--max-iterations needs a whole number from 1 to 100000, not \"2.5\""},
        {{"d", "r"}, command::bad, "three files are needed (DATA REPORT FORM), 2 were given"},
        {{"d", "r", "f", "--layers", "2-6", "--mask", "3,7-9", "--bounds", "rho=1:100",
          "--segments", "shift", "--reference", "5", "--shifted-report", "--single-start"},
         command::run, ""},
        {{"d", "r", "f", "--layers", "1"}, command::bad,
         "--layers needs a layer count or a range of them within 2-10 (such as 4 or 2-6), not \"1\""},
        {{"d", "r", "f", "--layers", "6-3"}, command::bad,
         "--layers needs a layer count or a range of them within 2-10 (such as 4 or 2-6), not \"6-3\""},
        {{"d", "r", "f", "--segments", "merge"}, command::bad, "--segments needs shift, not \"merge\""},
        {{"d", "r", "f", "--error-floor", "2.5", "--no-weights", "--residuals", "x", "--json", "y"},
         command::run, ""},
        {{"d", "r", "f", "--error-floor", "-1"}, command::bad,
         "--error-floor needs a percentage from 0 to below 100, not \"-1\""},
        {{"d", "r", "f", "--reference", "-1"}, command::bad,
         "--reference needs the MN/2 of a segment, above 0, not \"-1\""},
        {{"d", "r", "f", "--smooth", "--smooth-layers", "30", "--smooth-depth", "250",
          "--smooth-table", "s.txt", "--start-smooth"}, command::run, ""},
        {{"d", "r", "f", "--smooth-layers", "4"}, command::bad,
         "--smooth-layers needs a whole number from 5 to 60, not \"4\""},
        {{"d", "r", "f", "--smooth-depth", "0"}, command::bad,
         "--smooth-depth needs a depth in metres above 0, not \"0\""},
    };
    for (const row& r : rows) {
        fit_options o;
        std::string problem;
        EXPECT_EQ(parse_options(r.args, o, problem), r.expect) << r.args[0] << " " << problem;
        EXPECT_EQ(problem, r.problem);
    }
    fit_options o;
    std::string problem;
    ASSERT_EQ(parse_options({"--fix", "r2", "a", "b", "c", "--equivalence", "7.5", "--quiet",
                             "--max-iterations", "12", "--table", "t.tsv", "--start", "s.crd"},
                            o, problem),
              command::run);
    EXPECT_EQ(o.data, "a");
    EXPECT_EQ(o.report, "b");
    EXPECT_EQ(o.form, "c");
    EXPECT_EQ(o.fix, "r2");
    EXPECT_EQ(o.equivalence, 7.5);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.max_iterations, 12);
    EXPECT_EQ(o.table, "t.tsv");
    EXPECT_EQ(o.start, "s.crd");
}

struct run_output {
    int status;
    std::string out, err;
};

run_output run(const fit_options& o)
{
    std::ostringstream out, err;
    const int status = rovafit_run(o, out, err);
    return {status, out.str(), err.str()};
}

fit_options options(const temp_folder& dir)
{
    fit_options o;
    o.data = data;
    o.report = dir.file("fit.crd");
    o.form = form;
    o.no_equivalence = true;
    o.quiet = true;
    return o;
}

// What rova writes at QUIT when it continues from report and quits at once:
// its own start-up, its read of the earlier report and its report step.
std::string rova_continues(const std::string& report, const std::string& next)
{
    run_store store;
    std::ostringstream out, err;
    EXPECT_TRUE(run_startup({report, next, form}, store, out, err).go_on) << err.str();
    EXPECT_TRUE(run_read_earlier_report(store, out, err).go_on) << err.str();
    EXPECT_EQ(run_write_report(store, out, err), 0) << err.str();
    return read_file(next);
}

// The report as rova writes it again: the words of the fit's misfit
// (how it was weighted) are rovafit's, left off the RMS line by rova, which
// computes its own.
std::string as_rova_writes(std::string report)
{
    for (const char* word : {" unweighted", " chi2="}) {
        const std::size_t at = report.find(word, report.find("RMS VALUE:"));
        if (at == std::string::npos) continue;
        report.erase(at, report.find('\r', at) - at);
    }
    const std::size_t bare = report.find("  !\r");
    if (bare != std::string::npos) report.erase(bare, 3);
    return report;
}

// The fitted report: rova continuing from it and quitting writes it again
// byte for byte; its RMS beats the initial model's; held values are kept;
// the table file holds every parameter.
// Mask lists and bounds lists: what they set, and what they refuse.
TEST(rovafit_options, mask_and_bounds_lists)
{
    sounding snd;
    snd.n = 10;
    EXPECT_EQ(mask_readings("3,7-9", snd), "");
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(snd.m[static_cast<std::size_t>(i)].masked, i == 3 || (i >= 7 && i <= 9)) << i;
    EXPECT_EQ(mask_readings("11", snd), "--mask 11: \"11\" is not a reading number or range of 1 to 10");
    EXPECT_EQ(mask_readings("5-2", snd), "--mask 5-2: \"5-2\" is not a reading number or range of 1 to 10");
    EXPECT_EQ(mask_readings("2,,4", snd), "--mask 2,,4: \"\" is not a reading number or range of 1 to 10");

    fit_bounds b{0.5, 5000, 0.05, 400};
    EXPECT_EQ(narrow_bounds("rho=5:2000", b), "");
    EXPECT_EQ(b.rho_low, 5);
    EXPECT_EQ(b.rho_high, 2000);
    EXPECT_EQ(narrow_bounds("depth=:150", b), "");
    EXPECT_EQ(b.depth_low, 0.05);
    EXPECT_EQ(b.depth_high, 150);
    EXPECT_EQ(narrow_bounds("rho=10:1", b), "--bounds rho=10:1: the rho bounds 10:1 leave nothing between them");
    EXPECT_EQ(narrow_bounds("z=1:2", b), "--bounds z=1:2: \"z=1:2\" should be rho=LOW:HIGH or depth=LOW:HIGH");
    EXPECT_EQ(narrow_bounds("rho=a:2", b), "--bounds rho=a:2: \"a\" is not a number above 0");
}

// The layer counts 3-5 with a reading masked and the segments shifted: the
// table of counts recommends four, the report is of four layers with the
// shifted observations saying so, and rova continues it as it is: the
// shifted values with their factors.
TEST(rovafit_run, layer_counts_masks_and_segments)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.layers_low = 3;
    o.layers_high = 5;
    o.mask = "12";
    o.shift_segments = true;
    o.shifted_report = true;
    o.residuals = dir.file("residuals.tsv");
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("     4   "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("<- recommended"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("segment MN/2 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 24 readings used of 25"), std::string::npos) << r.out;
    const std::string report = read_file(o.report);
    EXPECT_NE(report.find("\n    4         0.000 "), std::string::npos) << report;
    EXPECT_NE(report.find("  ! shifted="), std::string::npos) << report;
    EXPECT_NE(report.find("  ! used=24"), std::string::npos) << report;
    EXPECT_EQ(rova_continues(o.report, dir.file("next.crd")), as_rova_writes(report));
    const std::string table = read_file(o.residuals);
    EXPECT_NE(table.find("\n12\t15.0\t46.97\t"), std::string::npos) << table;
    EXPECT_NE(table.find("\tmasked\n"), std::string::npos) << table;
}

// The time in the console table is the whole run's, also from one start
// (whose fit kept no time of its own); with --verbose each stage's time
// comes as the stage ends, and the stages add up to the whole.
TEST(rovafit_run, times_of_the_run_and_of_its_stages)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.single_start = true;
    o.no_equivalence = false;
    o.verbose = true;
    const auto t0 = std::chrono::steady_clock::now();
    const run_output r = run(o);
    const double outside = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(r.status, 0) << r.err;
    double stages = 0;
    std::vector<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("time: ")) {
            const std::size_t end = line.rfind(" s");
            const std::size_t number = line.rfind(' ', end - 1);
            ASSERT_EQ(end, line.size() - 2) << line;
            stages += std::stod(line.substr(number + 1, end - number - 1));
            names.push_back(line.substr(6, number - 6));
        }
    EXPECT_EQ(names, (std::vector<std::string>{"files read and checked", "fit", "report written", "ranges", "guidance"}));
    const std::size_t iterations = r.out.rfind(" iterations, ");
    ASSERT_NE(iterations, std::string::npos) << r.out;
    const double whole = std::stod(r.out.substr(iterations + 13));
    EXPECT_NEAR(whole, stages, 0.01) << r.out;
    EXPECT_LE(whole, outside + 0.005);
    EXPECT_GE(whole, outside - 0.05) << "the printed time leaves out part of the run";
}

TEST(rovafit_run, report_is_a_fixed_point_of_rova)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.table = dir.file("fit.tsv");
    o.residuals = dir.file("residuals.tsv");
    o.fix = "d1";
    o.quiet = false;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("iteration   0   RMS"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("layer      depth"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   held"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 25 readings used of 25, "), std::string::npos) << r.out;

    const std::string report = read_file(o.report);
    EXPECT_EQ(rova_continues(o.report, dir.file("next.crd")), as_rova_writes(report))
        << first_difference(rova_continues(o.report, dir.file("next.crd")), as_rova_writes(report));

    // The held depth is the initial model's d1: 1000^(1*0.2) = 3.981 m.
    EXPECT_EQ(report.substr(report.find("\n    1 ") + 1, 19), "    1         3.981");
    const std::string rms_line = report.substr(report.find("RMS VALUE:"), 18);
    EXPECT_LT(std::stod(rms_line.substr(10)), 10.0) << rms_line;

    // The table: one rectangular table, the header, r1-r5, d1-d4 (no
    // ranges, so no S and T), each row of the header's eight fields; the
    // residuals: the header and the 25 readings.
    const std::string table = read_file(o.table);
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "parameter\tvalue\tlow\thigh\theld\tvalue at bound\tlow at bound\thigh at bound");
    EXPECT_NE(table.find("\nd1\t3.981\t3.981\t3.981\tyes\tno\tno\tno\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\nr5\t"), std::string::npos) << table;
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 10);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\t'), 10 * 7);
    const std::string residuals = read_file(o.residuals);
    EXPECT_EQ(residuals.substr(0, residuals.find('\n')), "reading\tspacing\tobserved\tresidual\tflag");
    EXPECT_EQ(std::count(residuals.begin(), residuals.end(), '\n'), 26);
    EXPECT_EQ(std::count(residuals.begin(), residuals.end(), '\t'), 26 * 4);
}

// Errors of 0.5 % on every reading (repeats that agree by chance): the
// floor, not the spread, sets the weighted misfit, and the console and the
// report name the same figures; without weights both say unweighted.
TEST(rovafit_run, error_floor_and_weights_in_console_and_report)
{
    temp_folder dir;
    std::string text = read_file(data);
    for (std::size_t at = text.find("\r\n", text.find("(ohm-m)")); ; ) {
        at = text.find("\r\n", at + 2);
        if (at == std::string::npos || at + 2 >= text.size() || text[at + 2] == '\r') break;
        text.insert(at, "  ! err=0.005");
        at += 13;
    }
    fit_options o = options(dir);
    o.data = dir.file("errors.crd");
    write_file(o.data, text);
    struct row {
        double floor;
        bool no_weights;
        const char* console;
        const char* report;
    };
    const row rows[] = {
        {3, false, "(chi-square per reading, error floor 3 %), 25 readings used", "! chi2="},
        {0, false, "(chi-square per reading, error floor 0 %), 25 readings used", " floor=0\r"},
        {3, true, " % (unweighted), 25 readings used", "! unweighted\r"},
    };
    double chi2[2] = {0, 0};
    for (const row& c : rows) {
        o.error_floor = c.floor;
        o.no_weights = c.no_weights;
        const run_output r = run(o);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.console), std::string::npos) << r.out;
        const std::string report = read_file(o.report);
        const std::string rms_line = report.substr(report.find("RMS VALUE:"));
        EXPECT_NE(rms_line.find(c.report), std::string::npos) << rms_line;
        if (c.no_weights) continue;
        const std::size_t at = r.out.find("weighted misfit ");
        ASSERT_NE(at, std::string::npos) << r.out;
        chi2[c.floor > 0 ? 0 : 1] = std::stod(r.out.substr(at + 16));
        EXPECT_NE(rms_line.find("chi2="), std::string::npos);
    }
    // The spread alone (0.5 %) makes the misfit 36 times what the 3 % floor gives.
    EXPECT_NEAR(chi2[1] / chi2[0], 36.0, 3.0) << chi2[0] << " " << chi2[1];
}

// A fit of segments writes the shifted observations by default, every row
// saying its factor (the reference segment's 1), so that the report's RMS
// is the fit's; --original-report keeps the observations as read.
TEST(rovafit_run, shifted_report_by_default)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.layers_low = o.layers_high = 4;
    o.shift_segments = true;
    run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string report = read_file(o.report);
    EXPECT_EQ(std::count(report.begin(), report.end(), '!'), 25 + 1) << report;  // every row and the RMS line
    EXPECT_NE(report.find("      1.00       0.50     122.77 "), std::string::npos) << report;
    EXPECT_NE(report.find("  ! shifted=1\r\n"), std::string::npos) << report;
    const std::size_t at = r.out.find("\nRMS ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double console_rms = std::stod(r.out.substr(at + 5));
    const double report_rms = std::stod(report.substr(report.find("RMS VALUE:") + 10, 8));
    EXPECT_NEAR(report_rms, console_rms, 0.05);
    EXPECT_LT(report_rms, 1.5);

    o.original_report = true;
    r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    report = read_file(o.report);
    EXPECT_EQ(report.find("shifted="), std::string::npos);
}

// The guide lines after the fit: none on the bundled Schlumberger example
// (its segments join within what the noise explains) nor once its segments
// are shifted; a reading spoiled by half its value, --mask with its number;
// the clean Wenner example, none; the dipole-dipole example's near tie of
// three and four layers, both counts.
TEST(rovafit_run, guide_lines_where_they_should_be_and_nowhere_else)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.layers_low = o.layers_high = 4;
    run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("guide:"), std::string::npos) << r.out;

    o.shift_segments = true;
    r = run(o);
    EXPECT_EQ(r.out.find("guide:"), std::string::npos) << r.out;
    o.shift_segments = false;

    std::string text = read_file(data);
    const std::size_t row = text.find("     6.00     0.50");
    ASSERT_NE(row, std::string::npos);
    text.replace(text.find("49.59", row), 5, "74.39");
    o.data = dir.file("spoiled.crd");
    write_file(o.data, text);
    r = run(o);
    EXPECT_NE(r.out.find("guide: reading 8 is beyond 5 times the RMS of the others off the curve; if the "
                         "field notes doubt it, fit again with --mask 8\n"),
              std::string::npos)
        << r.out;

    o = options(dir);
    o.data = examples + "wenner.crd";
    o.form = examples + "form_wenner.crd";
    r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("guide:"), std::string::npos) << r.out;

    // The dipole-dipole example's three and four layers are a near tie.
    o.data = examples + "dipole_dipole.crd";
    o.form = examples + "form_dipole_dipole.crd";
    o.layers_low = 2;
    o.layers_high = 6;
    r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("guide: 3 and 4 layers fit nearly alike (a near tie); look at both with --layers N\n"),
              std::string::npos)
        << r.out;
}

// Messy synthetic Schlumberger soundings (2 % noise): three MN/2 segments
// that overlap at two spacings each. A second segment 10 % high gets the
// --segments shift line (five noise draws); segments that agree get none
// over twenty draws; a spoiled reading gets --mask.
TEST(rovafit_guide, segments_and_outliers_on_noisy_soundings)
{
    layer_model truth;
    truth.nl = 3;
    truth.r[1] = 100;
    truth.r[2] = 15;
    truth.r[3] = 300;
    truth.d[1] = 4;
    truth.d[2] = 15;
    const forward_model fm = make_forward_model(truth);
    auto sounding_of = [&](double offset, unsigned seed) {
        std::mt19937 gen(seed);
        std::normal_distribution<double> gauss(0.0, 0.02);
        sounding snd;
        const float ab2[] = {1, 1.5f, 2, 3, 4, 6, 8, 10, 8, 10, 15, 20, 30, 40, 60, 80, 60, 80, 100, 150, 200, 300};
        for (int i = 0; i < 22; ++i) {
            measurement& m = snd.m[static_cast<std::size_t>(++snd.n)];
            m.spacing = ab2[i];
            m.inner = i < 8 ? 0.5f : (i < 16 ? 5.0f : 25.0f);
            const double shift = i >= 8 && i < 16 ? offset : 1.0;
            m.observed = static_cast<float>(calculated_rho(fm, array_kind::symmetric, m) * shift *
                                            std::exp(gauss(gen)));
        }
        return snd;
    };
    auto guide_of = [&](const sounding& snd) {
        fit_request r;
        r.set.array_type = array_kind::symmetric;
        r.set.rms_method = 1;
        r.set.xmin = 1;
        r.set.xmax = 1000;
        r.set.ymin = 1;
        r.set.ymax = 10000;
        r.set.nlayer = 3;
        r.snd = snd;
        r.start = data_start(r.set, r.snd, 3);
        r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
        const global_fit_result g = global_fit(r);
        fit_summary s;
        s.model = g.best.model;
        s.fit = &g.best;
        s.snd = &r.snd;
        s.array_type = array_kind::symmetric;
        s.rms_method = 1;
        return guidance_lines({&s, false, &r});
    };
    for (unsigned seed = 1; seed <= 5; ++seed)
        EXPECT_NE(guide_of(sounding_of(1.10, seed)).find("fit them with --segments shift"), std::string::npos)
            << seed;
    int false_alarms = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) false_alarms += !guide_of(sounding_of(1.0, seed)).empty();
    EXPECT_EQ(false_alarms, 0);
    sounding spoiled = sounding_of(1.0, 4);
    spoiled.m[5].observed *= 1.4f;
    EXPECT_EQ(guide_of(spoiled), "guide: reading 5 is beyond 5 times the RMS of the others off the curve; if "
                                 "the field notes doubt it, fit again with --mask 5\n");
}

// A sounding whose far end reads 1.3e5 ohm-m, too wide for the report's F8.2
// fields: the fit reaches its report, which rova continues byte for byte.
TEST(rovafit_run, values_too_wide_for_the_report_fields)
{
    temp_folder dir;
    std::string text = "******ROVAINPT******\r\nfar end" + std::string(33, ' ') + "  8\r\n\r\n\r\n\r\n\r\n\r\n";
    const char* rows[] = {"10 1 120", "30 1 200", "100 5 900", "300 5 4000", "600 20 11000",
                          "1000 20 25000", "2000 50 60000", "4000 50 130000"};
    for (const char* row : rows) text += std::string(row) + "\r\n";
    fit_options o = options(dir);
    o.data = dir.file("far.crd");
    write_file(o.data, text);
    o.max_iterations = 5;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = read_file(o.report);
    EXPECT_NE(report.find("  4000.00      50.00   1.30E+05"), std::string::npos) << report;
    EXPECT_EQ(rova_continues(o.report, dir.file("next.crd")), as_rova_writes(report));
}

// Console output that asks the run to stop once a text has been written to
// it, as a Ctrl-C at that moment would.
struct stopping_buffer : std::stringbuf {
    std::string marker;
    std::atomic<bool>* stop = nullptr;
    int sync() override
    {
        if (str().find(marker) != std::string::npos) stop->store(true);
        return 0;
    }
};

// A stop during the fit writes the best model reached; a stop during the
// ranges keeps the finished fit: the report of a full run and the table
// without ranges. Both say that the ranges are missing.
TEST(rovafit_run, a_stop_keeps_the_finished_work)
{
    temp_folder dir;
    fit_options whole = options(dir);
    whole.report = dir.file("whole.crd");
    whole.table = dir.file("whole.tsv");
    whole.no_equivalence = false;
    ASSERT_EQ(run(whole).status, 0);

    struct stop_case {
        const char* marker;
        const char* says;
        bool whole_report;
    } cases[] = {
        {"iteration   1", "rovafit: stopped during the fit after ", false},
        {"computing the ranges", "rovafit: stopped while computing the ranges; the report holds the "
                                 "fitted model and the ranges are missing", true},
    };
    for (const stop_case& c : cases) {
        fit_options o = whole;
        o.quiet = false;
        o.report = dir.file("stopped.crd");
        o.table = dir.file("stopped.tsv");
        std::atomic<bool> stop{false};
        stopping_buffer buffer;
        buffer.marker = c.marker;
        buffer.stop = &stop;
        std::ostream out(&buffer);
        std::ostringstream err;
        EXPECT_EQ(rovafit_run(o, out, err, &stop), 1) << c.marker;
        EXPECT_EQ(err.str().rfind(c.says, 0), 0u) << err.str();
        EXPECT_NE(err.str().find("the ranges are missing"), std::string::npos) << err.str();
        ASSERT_TRUE(dir.has("stopped.crd")) << c.marker;
        if (c.whole_report) {
            EXPECT_EQ(read_file(o.report), read_file(whole.report));
        }
        // No ranges in the table: each low and high is the value.
        std::istringstream table(read_file(o.table));
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line) && !line.empty()) {
            std::istringstream row(line);
            std::string name, value, low, high;
            row >> name >> value >> low >> high;
            EXPECT_TRUE(low == value && high == value) << c.marker << ": " << line;
        }
    }
    // The whole run's table has its ranges.
    EXPECT_NE(read_file(whole.table), read_file(dir.file("stopped.tsv")));
}

// Console output that makes a folder of a path once a text has been written
// to it: the report's or the table's place taken after the start-up checks,
// as a full disk or another program would make a save fail after the fit.
struct blocking_buffer : std::stringbuf {
    std::string marker, path;
    int sync() override
    {
        if (str().find(marker) != std::string::npos) std::filesystem::create_directories(path);
        return 0;
    }
};

// A save that fails after the fit loses nothing: the report follows on the
// console, or the report is written when only the table fails; the status
// says that something was not written.
TEST(rovafit_run, a_failed_save_after_the_fit_keeps_the_fit)
{
    temp_folder dir;
    fit_options whole = options(dir);
    whole.report = dir.file("whole.crd");
    ASSERT_EQ(run(whole).status, 0);
    for (const bool report_fails : {true, false}) {
        fit_options o = options(dir);
        o.quiet = false;
        o.report = dir.file(report_fails ? "r1.crd" : "r2.crd");
        o.table = dir.file(report_fails ? "t1.tsv" : "t2.tsv");
        blocking_buffer buffer;
        buffer.marker = "iteration   1";
        buffer.path = report_fails ? o.report : o.table;
        std::ostream out(&buffer);
        std::ostringstream err;
        EXPECT_EQ(rovafit_run(o, out, err), 1) << report_fails;
        const std::string text = read_file(whole.report);
        if (report_fails) {
            EXPECT_EQ(err.str().find("rovafit: the report " + o.report + " was not written ("), 0u)
                << err.str();
            EXPECT_NE(buffer.str().find(text), std::string::npos) << "the report is not on the console";
            EXPECT_TRUE(dir.has("t1.tsv"));
        } else {
            EXPECT_NE(err.str().find("rovafit: the table " + o.table + " was not written ("),
                      std::string::npos)
                << err.str();
            EXPECT_EQ(read_file(o.report), text);
        }
    }
}

// Two and three layers, the counts most field soundings need: the fit
// writes a report of that many layers, which rova continues byte for byte.
TEST(rovafit_run, two_and_three_layers)
{
    for (int nl : {2, 3}) {
        temp_folder dir;
        std::string text = read_file(form);
        text.replace(text.find("                       5       *"), 31,
                     "                       " + std::to_string(nl) + "       *");
        write_file(dir.file("form.crd"), text);
        fit_options o = options(dir);
        o.form = dir.file("form.crd");
        o.table = dir.file("fit.tsv");
        const run_output r = run(o);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string report = read_file(o.report);
        EXPECT_NE(report.find("\n    " + std::to_string(nl) + "         0.000"), std::string::npos) << report;
        EXPECT_EQ(report.find("\n    " + std::to_string(nl + 1) + " "), std::string::npos) << report;
        EXPECT_NE(read_file(o.table).find("\nr" + std::to_string(nl) + "\t"), std::string::npos);
        {
            run_store store;
            std::ostringstream out, err;
            ASSERT_TRUE(run_startup({o.report, dir.file("next.crd"), o.form}, store, out, err).go_on) << err.str();
            ASSERT_TRUE(run_read_earlier_report(store, out, err).go_on) << err.str();
            ASSERT_EQ(run_write_report(store, out, err), 0) << err.str();
            EXPECT_EQ(read_file(dir.file("next.crd")), as_rova_writes(report));
        }
    }
}

// An earlier report as DATA starts from its model, with its number of
// layers whatever the form file's; --start takes another report's model for
// the sounding of DATA.
TEST(rovafit_run, start_models)
{
    temp_folder dir;
    fit_options first = options(dir);
    first.max_iterations = 3;
    ASSERT_EQ(run(first).status, 0);

    fit_options from_report = options(dir);
    from_report.data = first.report;
    from_report.report = dir.file("again.crd");
    const run_output a = run(from_report);
    ASSERT_EQ(a.status, 0) << a.err;

    fit_options with_start = options(dir);
    with_start.start = first.report;
    with_start.report = dir.file("started.crd");
    const run_output b = run(with_start);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(read_file(from_report.report), read_file(with_start.report));

    std::string form4 = read_file(form);
    form4.replace(form4.find("    5       *"), 13, "    4       *");
    write_file(dir.file("form4.crd"), form4);
    fit_options four = from_report;
    four.form = dir.file("form4.crd");
    four.report = dir.file("four.crd");
    const run_output c = run(four);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(read_file(four.report), read_file(from_report.report));
    fit_options four_start = with_start;
    four_start.form = four.form;
    four_start.report = dir.file("four_start.crd");
    const run_output e = run(four_start);
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(read_file(four_start.report), read_file(with_start.report));
}

// Refusals: a message naming the option or the file, status 1, and no file
// written.
TEST(rovafit_run, refusals_write_nothing)
{
    temp_folder dir;
    // A form file of 4 layers, and a 5-layer report to continue from.
    std::string form4 = read_file(form);
    form4.replace(form4.find("    5       *"), 13, "    4       *");
    write_file(dir.file("form4.crd"), form4);
    fit_options make = options(dir);
    make.report = dir.file("five.crd");
    make.max_iterations = 2;
    ASSERT_EQ(run(make).status, 0);
    // The same report with the bottom resistivity beyond the form's range.
    std::string beyond = read_file(make.report);
    const std::size_t row5 = beyond.find("\n    5         0.000") + 1;
    beyond.replace(row5 + 21, 12, "    2000.000");
    write_file(dir.file("beyond.crd"), beyond);

    struct refusal {
        const char* what;
        void (*change)(fit_options&, const temp_folder&);
        const char* says;
    };
    const refusal cases[] = {
        {"layer 11", [](fit_options& o, const temp_folder&) { o.fix = "r11"; },
         "rovafit: --fix r11: \"r11\": the model has layers 1 to 5\n"},
        {"held outside", [](fit_options& o, const temp_folder& d) {
             o.start = d.file("beyond.crd");
             o.fix = "r5";
             o.plot_bounds = true;
         }, "rovafit: the held resistivity r5 = 2000.0 is outside the resistivity range 1.0 to 1000.0\n"},
        {"no data", [](fit_options& o, const temp_folder& d) { o.data = d.file("none.crd"); }, nullptr},
        {"form as data", [](fit_options& o, const temp_folder&) { o.data = form; }, nullptr},
        {"report folder", [](fit_options& o, const temp_folder& d) { o.report = d.file("no/fit.crd"); }, nullptr},
        {"report is the form", [](fit_options& o, const temp_folder& d) {
             o.form = d.file("form4.crd");
             o.report = d.file("form4.crd");
         }, nullptr},
        {"table is the report", [](fit_options& o, const temp_folder&) { o.table = o.report; }, nullptr},
        {"table is the report spelled otherwise", [](fit_options& o, const temp_folder& d) {
             o.table = d.path + "/./refused.crd";
         }, nullptr},
        {"table is a dangling link to the report", [](fit_options& o, const temp_folder& d) {
             std::filesystem::remove(d.file("to_report.tsv"));
             std::filesystem::create_symlink("refused.crd", d.file("to_report.tsv"));
             o.table = d.file("to_report.tsv");
         }, nullptr},
    };
    for (const refusal& c : cases) {
        fit_options o = options(dir);
        o.report = dir.file("refused.crd");
        o.table = dir.file("refused.tsv");
        c.change(o, dir);
        const run_output r = run(o);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        if (c.says) {
            EXPECT_EQ(r.err, c.says) << c.what;
        }
        EXPECT_EQ(r.err.rfind("rovafit: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_FALSE(dir.has("refused.crd")) << c.what;
        EXPECT_FALSE(dir.has("refused.tsv")) << c.what;
    }
    EXPECT_EQ(read_file(dir.file("form4.crd")), form4);
}

// The smooth model before the layered fit: its lines on the console (the
// misfit in the suite's words, the depth of investigation), its table with
// the rows asked for; the report is the layered fit's as without it.
TEST(rovafit_run, smooth_model_and_its_table)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.smooth = true;
    o.smooth_layers = 30;
    o.smooth_table = dir.file("smooth.txt");
    o.json = dir.file("fit.json");
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(read_file(o.json));
    ASSERT_TRUE(doc.contains("smooth"));
    EXPECT_EQ(doc["smooth"]["layers"].size(), 30u);
    EXPECT_TRUE(doc["smooth"]["layers"][29]["bottom_m"].is_null());
    EXPECT_TRUE(doc["smooth"]["depth_of_investigation"]["within_model"].get<bool>());
    EXPECT_NE(r.out.find("smooth model: 30 thin layers"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("smooth model: RMS 1.2"), std::string::npos) << r.out;
    const std::size_t misfit = r.out.find(", weighted misfit ");
    ASSERT_NE(misfit, std::string::npos) << r.out;
    EXPECT_NEAR(std::stod(r.out.substr(misfit + 18)), 1.0, 0.011) << r.out;  // the target, to 1 %
    EXPECT_EQ(r.out.substr(misfit + 22, 43), " (chi-square per reading, error floor 3 %)\n") << r.out;
    EXPECT_NE(r.out.find("depth of investigation: "), std::string::npos) << r.out;
    const std::string table = read_file(o.smooth_table);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3 + 1 + 30) << table;
    EXPECT_NE(table.find("\ntop_m bottom_m log10_rho rho_ohm_m index\n0 0.3333 "), std::string::npos)
        << table;
    EXPECT_NE(read_file(o.report).find("ROVAOUTP"), std::string::npos);

    // A smooth table that would replace the report or the form is refused
    // before any work.
    for (const std::string& target : {o.report, form}) {
        fit_options bad = options(dir);
        bad.report = dir.file("other.crd");
        bad.smooth_table = target == form ? form : bad.report;
        const run_output b = run(bad);
        EXPECT_EQ(b.status, 1);
        EXPECT_NE(b.err.find("the smooth table "), std::string::npos) << b.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("other.crd")) && target == form);
    }
}

// A layered fit started from the smooth model alone reaches, within 1 %,
// the misfit of the global start's on every bundled example.
TEST(rovafit_run, start_smooth_reaches_the_global_misfit)
{
    struct example {
        const char* data;
        const char* form;
    };
    const example examples_used[] = {{"schlumberger.crd", "form_schlumberger.crd"},
                                     {"wenner.crd", "form_wenner.crd"},
                                     {"pole_pole.crd", "form_pole_pole.crd"},
                                     {"dipole_dipole.crd", "form_dipole_dipole.crd"},
                                     {"four_pole.crd", "form_four_pole.crd"}};
    for (const example& e : examples_used) {
        temp_folder dir;
        fit_options o = options(dir);
        o.data = examples + e.data;
        o.form = examples + e.form;
        const run_output global = run(o);
        o.start_smooth = true;
        o.report = dir.file("smooth.crd");
        const run_output smooth = run(o);
        ASSERT_EQ(smooth.status, 0) << smooth.err;
        auto rms_of = [](const std::string& out) {
            const std::size_t at = out.rfind("\nRMS ");
            return std::stod(out.substr(at + 5));
        };
        EXPECT_LE(rms_of(smooth.out), 1.01 * rms_of(global.out)) << e.data;
    }
}

}  // namespace
