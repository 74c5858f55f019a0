// SPDX-License-Identifier: Apache-2.0
// rovafit --posterior in-process on the bundled Schlumberger example: the
// report rova continues, the posterior table and the samples as written,
// the same files for the same seed, held depths in every earth, the JSON
// part, the refusals and a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "posterior_output.h"
#include "report_steps.h"
#include "run.h"
#include "startup.h"
#include "test_files.h"

namespace {

const std::string examples = ROVA_SOURCE_DIR "/examples/";
const std::string data = examples + "schlumberger.crd";
const std::string form = examples + "form_schlumberger.crd";

struct run_output {
    int status;
    std::string out, err;
};

run_output run(const fit_options& o, const std::atomic<bool>* stop = nullptr)
{
    std::ostringstream out, err;
    const int status = rovafit_run(o, out, err, stop);
    return {status, out.str(), err.str()};
}

fit_options posterior_options(const temp_folder& dir)
{
    fit_options o;
    o.data = data;
    o.report = dir.file("post.crd");
    o.form = form;
    o.quiet = true;
    o.posterior = true;
    o.posterior_samples = 8000;
    o.kept = 200;
    o.layers_low = 2;
    o.layers_high = 6;
    o.posterior_table = dir.file("post.tsv");
    o.samples = dir.file("samples.tsv");
    return o;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string rova_continues(const std::string& report, const std::string& next)
{
    run_store store;
    std::ostringstream out, err;
    EXPECT_TRUE(run_startup({report, next, form}, store, out, err).go_on) << err.str();
    EXPECT_TRUE(run_read_earlier_report(store, out, err).go_on) << err.str();
    EXPECT_EQ(run_write_report(store, out, err), 0) << err.str();
    return read_file(next);
}

TEST(rovafit_posterior, report_table_and_samples)
{
    temp_folder dir;
    fit_options o = posterior_options(dir);
    o.quiet = false;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* said : {"sampling 100 %  8000 of 8000 earths", "most probable",
                             "earth of highest posterior", "(chi-square per reading, error floor 3 %)",
                             "scale reduction", "effective samples", "acceptance birth",
                             "earths a second per thread", "burn-in 504 steps a chain"})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;

    // the report is rova's: rova continues from it and writes it again
    const std::string report = read_file(o.report);
    EXPECT_EQ(rova_continues(o.report, dir.file("next.crd")), report);

    // the table: 100 depth cells, then the counts, their probabilities summing to 1
    const std::vector<std::string> table = lines_of(read_file(o.posterior_table));
    ASSERT_GT(table.size(), 103u);
    EXPECT_EQ(table[0], "top\tbottom\tp5\tp50\tp95\tinterface");
    EXPECT_EQ(table[101], "");
    EXPECT_EQ(table[102], "layers\tprobability");
    double sum = 0;
    for (std::size_t i = 103; i < table.size(); ++i) sum += std::stod(table[i].substr(table[i].find('\t')));
    EXPECT_NEAR(sum, 1.0, 2e-4);
    for (std::size_t i = 1; i <= 100; ++i) {
        std::istringstream row(table[i]);
        double top, bottom, p5, p50, p95, p;
        row >> top >> bottom >> p5 >> p50 >> p95 >> p;
        EXPECT_LT(top, bottom);
        EXPECT_LE(p5, p50);
        EXPECT_LE(p50, p95);
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 1);
    }

    // the samples: the header and about 200 earths (50 of each cold chain), each with as many columns as its layers need
    const std::vector<std::string> samples = lines_of(read_file(o.samples));
    ASSERT_GE(samples.size(), 181u);
    ASSERT_LE(samples.size(), 201u);
    EXPECT_EQ(samples[0].substr(0, 40), "chain\tstep\tlayers\tmisfit\tnoise\tr1\td1\tr2\t");
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const int nl = std::stoi(samples[i].substr(samples[i].find('\t', samples[i].find('\t') + 1) + 1));
        EXPECT_EQ(std::count(samples[i].begin(), samples[i].end(), '\t'), 4 + 2 * nl - 1) << samples[i];
    }
}

// The same seed writes the same files again; another seed other samples.
TEST(rovafit_posterior, same_seed_same_files)
{
    temp_folder dir;
    fit_options o = posterior_options(dir);
    ASSERT_EQ(run(o).status, 0);
    const std::string report = read_file(o.report), samples = read_file(o.samples);
    ASSERT_EQ(run(o).status, 0);
    EXPECT_EQ(read_file(o.report), report);
    EXPECT_EQ(read_file(o.samples), samples);
    o.seed = 2;
    ASSERT_EQ(run(o).status, 0);
    EXPECT_NE(read_file(o.samples), samples);
}

// A held depth (--fix d2, the initial model's 15.85 m) is an interface of
// every earth kept, whatever its count.
TEST(rovafit_posterior, held_depth_in_every_earth)
{
    temp_folder dir;
    fit_options o = posterior_options(dir);
    o.fix = "d2";
    o.layers_low = 3;
    o.layers_high = 6;
    const run_output r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> samples = lines_of(read_file(o.samples));
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_NE(samples[i].find("\t15.85\t"), std::string::npos) << samples[i];
}

TEST(rovafit_posterior, refusals_write_nothing)
{
    struct refusal {
        void (*spoil)(fit_options&);
        const char* message;
    };
    const refusal cases[] = {
        {[](fit_options& o) { o.fix = "t1"; }, "does not go with the posterior"},
        {[](fit_options& o) { o.smooth = true; }, "--smooth does not go with --posterior"},
        {[](fit_options& o) { o.fix = "r1"; }, "belongs to one layer count"},
        {[](fit_options& o) { o.samples = o.posterior_table; }, "one file"},
        {[](fit_options& o) { o.samples = "-"; }, "cannot go to standard output"},
        {[](fit_options& o) { o.posterior_table = o.form; }, "is a file the run reads or writes"},
    };
    for (const refusal& c : cases) {
        temp_folder dir;
        fit_options o = posterior_options(dir);
        c.spoil(o);
        const run_output r = run(o);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(o.report)) << c.message;
    }
}

// A stop during the sampling keeps what was sampled: the report and the
// files are written from it, and the run says it stopped (status 1). A
// stop before the first earth writes nothing.
TEST(rovafit_posterior, a_stop_keeps_what_was_sampled)
{
    temp_folder dir;
    fit_options o = posterior_options(dir);
    o.posterior_samples = 400000000;
    o.quiet = false;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const run_output r = run(o, &stop);
    stopper.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("rovafit: stopped after "), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(o.report));
    EXPECT_GT(lines_of(read_file(o.samples)).size(), 1u);

    temp_folder dir2;
    fit_options o2 = posterior_options(dir2);
    std::atomic<bool> at_once{true};
    const run_output none = run(o2, &at_once);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("nothing was written"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(o2.report));
}

// --json with --posterior: the model is the report's, the posterior part
// under "posterior" with its counts, cells and samples.
TEST(rovafit_posterior, json_document)
{
    temp_folder dir;
    fit_options o = posterior_options(dir);
    o.json = dir.file("post.json");
    ASSERT_EQ(run(o).status, 0);
    const nlohmann::json doc = nlohmann::json::parse(read_file(o.json));
    EXPECT_EQ(doc["format"], "rovafit");
    EXPECT_EQ(doc["array_type"], 3);
    EXPECT_EQ(doc["files"]["report"], o.report);
    ASSERT_TRUE(doc.contains("posterior"));
    EXPECT_EQ(doc["posterior"]["cells"].size(), 100u);
    EXPECT_EQ(doc["posterior"]["best"]["layers"], doc["model"]["layers"]);
    EXPECT_EQ(doc["posterior"]["samples"].size(), lines_of(read_file(o.samples)).size() - 1);
}

// The JSON part holds what the files hold: the counts, the cells, the best
// earth and the samples.
TEST(rovafit_posterior, json_part)
{
    earth_prior prior;
    prior.fewest = 2;
    prior.most = 4;
    sampler_settings s;
    s.total = 4000;
    s.chains = 2;
    s.cold_chains = 2;
    s.kept = 10;
    s.cells = 5;
    const posterior_result r = sample_posterior(prior, [](const earth_state&) { return 0.0; }, 0, s);
    posterior_context c;
    c.prior = &prior;
    c.settings = &s;
    const nlohmann::json j = posterior_json(r, c);
    EXPECT_EQ(j["layers"]["fewest"], 2);
    EXPECT_EQ(j["cells"].size(), 5u);
    EXPECT_EQ(j["samples"].size(), r.kept.size());
    EXPECT_EQ(j["most_probable"], r.most_probable);
    double sum = 0;
    for (const auto& [count, p] : j["count_probability"].items()) sum += p.get<double>();
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(j["best"]["layers"], r.best.earth.nl);
    EXPECT_EQ(j["best"]["depth"].size(), static_cast<std::size_t>(r.best.earth.nl - 1));
    EXPECT_EQ(j["sampler"]["seed"], 1);
}

TEST(rovafit_posterior, options)
{
    fit_options o;
    std::string problem;
    ASSERT_EQ(parse_options({"d", "r", "f", "--posterior", "--posterior-samples", "20000", "--chains",
                             "4", "--seed", "7", "--min-thickness", "0.5", "--sample-noise",
                             "--posterior-table", "t", "--samples", "s", "--samples-kept", "50"},
                            o, problem),
              command::run)
        << problem;
    EXPECT_TRUE(o.posterior);
    EXPECT_EQ(o.posterior_samples, 20000);
    EXPECT_EQ(o.chains, 4);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.min_thickness, 0.5);
    EXPECT_TRUE(o.sample_noise);
    EXPECT_EQ(o.posterior_table, "t");
    EXPECT_EQ(o.samples, "s");
    EXPECT_EQ(o.kept, 50);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--posterior-samples", "10"}, {"--chains", "0"}, {"--seed", "-1"},
          {"--min-thickness", "x"}, {"--samples-kept", "0"}}) {
        std::vector<std::string> args = {"d", "r", "f"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(parse_options(args, o, problem), command::bad) << bad[0];
        EXPECT_EQ(problem.rfind(bad[0] + " needs", 0), 0u) << problem;
    }
}

}  // namespace
