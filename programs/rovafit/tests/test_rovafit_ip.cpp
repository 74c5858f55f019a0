// SPDX-License-Identifier: Apache-2.0
// rovafit --ip in-process on the bundled sounding with chargeabilities: the
// command line, the report's chargeabilities and annotations kept byte for
// byte and through rova's continuation, held chargeabilities, the table's
// block, and the refusals, after which nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "options.h"
#include "report_steps.h"
#include "run.h"
#include "startup.h"
#include "test_files.h"

namespace {

const std::string examples = ROVA_SOURCE_DIR "/examples/";
const std::string data = examples + "schlumberger_ip.crd";
const std::string form = examples + "form_schlumberger.crd";

TEST(rovafit_ip_options, command_lines)
{
    struct row {
        std::vector<std::string> args;
        command expect;
        int ip;
        const char* problem;
    } rows[] = {
        {{"d", "r", "f"}, command::run, 0, ""},
        {{"--ip", "d", "r", "f"}, command::run, 1, ""},
        {{"d", "r", "f", "--ip"}, command::run, 1, ""},
        {{"--ip", "joint", "d", "r", "f"}, command::run, 2, ""},
        {{"d", "r", "f", "--ip", "after"}, command::run, 1, ""},
        {{"d", "r", "f", "--ip=joint"}, command::run, 2, ""},
        {{"d", "r", "f", "--ip=both"}, command::bad, 0, "--ip needs after or joint, not \"both\""},
        {{"d", "r", "f", "--", "--ip"}, command::bad, 0,
         "three files are needed (DATA REPORT FORM), 4 were given"},
    };
    for (const row& r : rows) {
        fit_options o;
        std::string problem;
        EXPECT_EQ(parse_options(r.args, o, problem), r.expect) << r.args[0];
        EXPECT_EQ(problem, r.problem);
        EXPECT_EQ(o.ip, r.ip) << r.args[0];
    }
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
    o.layers_low = o.layers_high = 4;
    o.single_start = true;
    o.quiet = true;
    o.ip = 1;
    return o;
}

// The annotations of the data rows of a file: what follows "  ! ".
std::vector<std::string> annotations(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t mark = line.find("  ! ma=");
        if (mark != std::string::npos) words.push_back(line.substr(mark));
    }
    return words;
}

TEST(rovafit_ip_run, chargeabilities_in_report_table_and_through_rova)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.table = dir.file("fit.tab");
    o.json = dir.file("fit.json");
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("layer   chargeability (mV/V)   range\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", weighted misfit "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("IP RMS 0."), std::string::npos) << r.out;
    const std::string report = read_file(o.report);
    // Every reading's annotation as the data file has it.
    const std::vector<std::string> given = annotations(read_file(data));
    ASSERT_EQ(given.size(), 25u);
    EXPECT_EQ(annotations(report), given);
    // A chargeability on every layer row, to a thousandth of the unit.
    for (int i = 1; i <= 4; ++i) {
        const std::size_t row = report.find("\r\n    " + std::to_string(i) + " ");
        ASSERT_NE(row, std::string::npos) << i;
        const std::string line = report.substr(row + 2, report.find("\r\n", row + 2) - row - 2);
        EXPECT_NE(line.find("  ! m="), std::string::npos) << line;
    }
    // The chargeable clay, layer 2 (45 mV/V in the earth of the example).
    const std::string table = read_file(o.table);
    const std::size_t m2 = table.find("\nm2\t");
    ASSERT_NE(m2, std::string::npos) << table;
    EXPECT_NEAR(std::stod(table.substr(m2 + 4)), 45.0, 2.0) << table;
    EXPECT_NE(table.find("\nip misfit\tRMS\tchi-square\tunit\nip\t"), std::string::npos) << table;
    // The document's part "ip": the same chargeabilities as the table.
    const nlohmann::json doc = nlohmann::json::parse(read_file(o.json));
    const nlohmann::json& ip = doc.at("ip");
    EXPECT_EQ(ip.at("unit"), "mV/V");
    EXPECT_EQ(ip.at("mode"), "after");
    ASSERT_EQ(ip.at("layers").size(), 4u);
    EXPECT_DOUBLE_EQ(ip.at("layers")[1].at("chargeability").get<double>(), std::stod(table.substr(m2 + 4)));
    EXPECT_EQ(ip.at("readings").size(), 25u);
    EXPECT_TRUE(ip.at("misfit").at("weighted").get<bool>());
    // rova continuing and quitting writes the report again, byte for byte
    // up to its RMS line (whose note on the weights is rovafit's).
    run_store store;
    std::ostringstream out, err;
    const std::string next = dir.file("next.crd");
    ASSERT_TRUE(run_startup({o.report, next, form}, store, out, err).go_on) << err.str();
    ASSERT_TRUE(run_read_earlier_report(store, out, err).go_on) << err.str();
    ASSERT_EQ(run_write_report(store, out, err), 0) << err.str();
    const std::string rewritten = read_file(next);
    const std::size_t rms = report.find("     RMS VALUE:");
    EXPECT_EQ(rewritten.substr(0, rms), report.substr(0, rms));
    // rovafit continuing from its own report with --ip keeps the annotations.
    fit_options again = options(dir);
    again.data = o.report;
    again.report = dir.file("again.crd");
    again.layers_low = again.layers_high = 0;
    ASSERT_EQ(run(again).status, 0);
    EXPECT_EQ(annotations(read_file(again.report)), given);
}

// --ip joint: the joint model in the report, its chargeabilities' ranges
// wider than those for the resistivity model alone (they take in its
// uncertainty) and still around the earth's 45 mV/V of the clay.
TEST(rovafit_ip_run, joint_fit)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.ip = 2;
    o.json = dir.file("fit.json");
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("joint fit: resistivity misfit "), std::string::npos) << r.out;
    const nlohmann::json joint = nlohmann::json::parse(read_file(o.json)).at("ip");
    EXPECT_EQ(joint.at("mode"), "joint");
    o.ip = 1;
    o.report = dir.file("after.crd");
    o.json = dir.file("after.json");
    ASSERT_EQ(run(o).status, 0);
    const nlohmann::json after = nlohmann::json::parse(read_file(o.json)).at("ip");
    const nlohmann::json& j2 = joint.at("layers")[1];
    const nlohmann::json& a2 = after.at("layers")[1];
    EXPECT_GT(j2.at("high").get<double>() - j2.at("low").get<double>(),
              a2.at("high").get<double>() - a2.at("low").get<double>());
    EXPECT_LT(j2.at("low").get<double>(), 45.0);
    EXPECT_GT(j2.at("high").get<double>(), 45.0);
    EXPECT_NE(read_file(dir.file("fit.crd")), read_file(o.report));  // the joint model differs
}

TEST(rovafit_ip_run, held_chargeability)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.fix = "m3=5,r1";
    o.no_equivalence = true;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("    3        5.00        held\n"), std::string::npos) << r.out;
    EXPECT_NE(read_file(o.report).find("  ! m=5\r\n"), std::string::npos);
}

TEST(rovafit_ip_run, refusals_write_nothing)
{
    struct row {
        const char* data;
        const char* fix;
        int ip;
        const char* said;
    } rows[] = {
        {"schlumberger.crd", "", 1, "has an apparent chargeability (ma=)"},
        {"schlumberger_ip.crd", "m2=4", 0, "a chargeability is held only with --ip"},
        {"schlumberger_ip.crd", "m7=4", 1, "the model has chargeabilities m1 to m4"},
        {"schlumberger_ip.crd", "m2=x", 1, "the chargeability should be a number"},
        {"schlumberger_ip.crd", "m2", 1, "the start model has no chargeabilities"},
        {"schlumberger_ip.crd", "m2=2000", 1, "outside 0 to"},
        {"schlumberger_ip.crd", "", 2, "--ip joint does not go with --segments shift"},
    };
    for (const row& w : rows) {
        temp_folder dir;
        fit_options o = options(dir);
        o.data = examples + w.data;
        o.fix = w.fix;
        o.ip = w.ip;
        o.shift_segments = w.ip == 2;
        const run_output r = run(o);
        EXPECT_EQ(r.status, 1) << w.said;
        EXPECT_NE(r.err.find(w.said), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(o.report)) << w.said;
    }
}

}  // namespace

namespace {

// A step after the fit that fails (here the chargeabilities' request) does
// not lose the fit: the failure is said and the fitted model follows on the
// console, one row a layer, the last a half-space of depth 0.
TEST(rovafit_ip_run, a_failure_after_the_fit_prints_the_fitted_model)
{
    temp_folder dir;
    fit_options o = options(dir);
    o.fix = "m2";
    const run_output r = run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rovafit: after the fit, --ip: --fix m2: the start model has no chargeabilities; give the "
                     "value, m2=V; the fitted model follows on standard output\n");
    std::istringstream in(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "fitted model: layer, depth of its bottom (m), resistivity (ohm-m)");
    std::vector<std::string> rows;
    while (std::getline(in, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::istringstream row(rows[i]);
        int layer = 0;
        double depth = -1, resistivity = 0;
        row >> layer >> depth >> resistivity;
        EXPECT_EQ(layer, static_cast<int>(i) + 1) << rows[i];
        EXPECT_GT(resistivity, 0) << rows[i];
        EXPECT_EQ(depth == 0, i + 1 == rows.size()) << rows[i];
    }
    EXPECT_FALSE(std::filesystem::exists(o.report));
}

}  // namespace
