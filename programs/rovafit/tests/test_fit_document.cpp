// SPDX-License-Identifier: Apache-2.0
// The JSON document of --json, read back with the JSON library: every key of
// the layout rova-files(5) states, each with its type, and its figures
// against the table, the residuals and the report written by the same run.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "misfit_words.h"
#include "options.h"
#include "ranges_table.h"
#include "report_read.h"
#include "run.h"
#include "test_files.h"
#include "text_lines.h"

namespace {

using nlohmann::json;

const std::string examples = ROVA_SOURCE_DIR "/examples/";

std::vector<std::string> split(const std::string& line, char at)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, at);) out.push_back(cell);
    return out;
}

std::vector<std::vector<std::string>> rows_of(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(split(line, '\t'));
    return rows;
}

// Each key of an object with the JSON type it must have.
void expect_keys(const json& object, const std::vector<std::pair<std::string, json::value_t>>& keys,
                 const std::string& where)
{
    ASSERT_TRUE(object.is_object()) << where;
    for (const auto& [key, type] : keys) {
        ASSERT_TRUE(object.contains(key)) << where << " has no " << key;
        const json& v = object[key];
        const bool number = type == json::value_t::number_float;
        EXPECT_TRUE(number ? v.is_number() || v.is_null() : v.type() == type || v.is_null())
            << where << "." << key << " is " << v.type_name();
    }
}

json::value_t num = json::value_t::number_float;
json::value_t integer = json::value_t::number_unsigned;

TEST(rovafit_json, the_document_agrees_with_the_table_residuals_and_report)
{
    temp_folder dir;
    fit_options o;
    o.data = examples + "schlumberger.crd";
    o.form = examples + "form_schlumberger.crd";
    o.report = dir.file("fit.crd");
    o.table = dir.file("fit.tsv");
    o.residuals = dir.file("residuals.tsv");
    o.json = dir.file("fit.json");
    o.layers_low = 3;
    o.layers_high = 4;
    o.mask = "12";
    o.quiet = true;
    std::ostringstream out, err;
    ASSERT_EQ(rovafit_run(o, out, err), 0) << err.str();

    const json doc = json::parse(read_file(o.json));
    expect_keys(doc, {{"format", json::value_t::string}, {"version", integer},
                      {"files", json::value_t::object}, {"array_type", integer},
                      {"model", json::value_t::object}, {"parameters", json::value_t::array},
                      {"ranges", json::value_t::object}, {"readings", json::value_t::array},
                      {"segments", json::value_t::array}, {"summary", json::value_t::object},
                      {"guidance", json::value_t::array}},
                "the document");
    EXPECT_EQ(doc["format"], "rovafit");
    EXPECT_EQ(doc["files"]["report"], o.report);
    EXPECT_EQ(doc["array_type"], 3);

    // The model is the report's.
    text_file f = open_text_file(o.report);
    require_line(f, "the tag");
    report_contents report;
    ASSERT_TRUE(report_read_alone(f, report));
    const json& model = doc["model"];
    expect_keys(model, {{"layers", integer}, {"resistivity", json::value_t::array},
                        {"depth", json::value_t::array}, {"thickness", json::value_t::array}},
                "model");
    ASSERT_EQ(model["layers"], report.model.nl);
    ASSERT_EQ(model["resistivity"].size(), static_cast<std::size_t>(report.model.nl));
    for (int i = 1; i <= report.model.nl; ++i)
        EXPECT_FLOAT_EQ(model["resistivity"][static_cast<std::size_t>(i - 1)].get<float>(),
                        report.model.r[static_cast<std::size_t>(i)]);
    for (int k = 1; k < report.model.nl; ++k)
        EXPECT_FLOAT_EQ(model["depth"][static_cast<std::size_t>(k - 1)].get<float>(),
                        report.model.d[static_cast<std::size_t>(k)]);

    // The parameters are the table's rows, field for field.
    const auto table = rows_of(read_file(o.table));
    ASSERT_EQ(doc["parameters"].size() + 1, table.size());
    for (std::size_t p = 0; p < doc["parameters"].size(); ++p) {
        const json& row = doc["parameters"][p];
        const std::vector<std::string>& cells = table[p + 1];
        expect_keys(row, {{"name", json::value_t::string}, {"value", num}, {"low", num}, {"high", num},
                          {"held", json::value_t::boolean}, {"value_at_bound", json::value_t::string},
                          {"low_at_bound", json::value_t::boolean},
                          {"high_at_bound", json::value_t::boolean}},
                    "parameter " + cells[0]);
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(row["name"], cells[0]);
        EXPECT_FLOAT_EQ(row["value"].get<float>(), std::stof(cells[1])) << cells[0];
        EXPECT_FLOAT_EQ(row["low"].get<float>(), std::stof(cells[2])) << cells[0];
        EXPECT_FLOAT_EQ(row["high"].get<float>(), std::stof(cells[3])) << cells[0];
        EXPECT_EQ(row["held"].get<bool>(), cells[4] == "yes");
        EXPECT_EQ(row["value_at_bound"], cells[5]);
        EXPECT_EQ(row["low_at_bound"].get<bool>(), cells[6] == "yes");
        EXPECT_EQ(row["high_at_bound"].get<bool>(), cells[7] == "yes");
    }
    EXPECT_EQ(doc["parameters"].back()["name"], "T3");  // S and T with the ranges
    expect_keys(doc["ranges"], {{"percent", num}, {"threshold_rms", num}}, "ranges");

    // The readings are the residuals table's, and the report's.
    const auto residuals = rows_of(read_file(o.residuals));
    ASSERT_EQ(doc["readings"].size(), static_cast<std::size_t>(report.snd.n));
    ASSERT_EQ(residuals.size(), doc["readings"].size() + 1);
    for (std::size_t i = 0; i < doc["readings"].size(); ++i) {
        const json& row = doc["readings"][i];
        expect_keys(row, {{"reading", integer}, {"spacing", num}, {"inner", num}, {"observed", num},
                          {"error", num}, {"residual", num}, {"masked", json::value_t::boolean},
                          {"flag", json::value_t::string}, {"segment_factor", num}},
                    "reading " + std::to_string(i + 1));
        EXPECT_EQ(row["reading"], std::stoi(residuals[i + 1][0]));
        EXPECT_FLOAT_EQ(row["observed"].get<float>(), report.snd.m[i + 1].observed);
        EXPECT_NEAR(row["residual"].get<double>(), std::stod(residuals[i + 1][3]), 1e-5);
        EXPECT_EQ(row["flag"], residuals[i + 1][4]);
        EXPECT_EQ(row["masked"].get<bool>(), report.snd.m[i + 1].masked);
    }
    EXPECT_TRUE(doc["readings"][11]["masked"].get<bool>());

    // The summary: the report's RMS and layer count, the counts fitted.
    const json& s = doc["summary"];
    expect_keys(s, {{"layers", integer}, {"rms", num}, {"fit_rms", num},
                    {"weighted", json::value_t::boolean}, {"weighted_misfit", num},
                    {"error_floor", num}, {"readings", integer}, {"readings_used", integer},
                    {"starts", integer}, {"starts_at_best", integer}, {"iterations", integer},
                    {"converged", json::value_t::boolean}, {"seconds", num},
                    {"statistic", json::value_t::string}, {"counts", json::value_t::array},
                    {"recommended", integer}},
                "summary");
    EXPECT_EQ(s["layers"], report.model.nl);
    EXPECT_NEAR(s["rms"].get<double>(), report.rms, 0.05);
    EXPECT_EQ(s["readings"], 25);
    EXPECT_EQ(s["readings_used"], 24);
    EXPECT_EQ(s["recommended"], report.model.nl);
    EXPECT_FALSE(s["weighted"].get<bool>());
    EXPECT_TRUE(s["weighted_misfit"].is_null());
    std::string rms_line = read_file(o.report);
    rms_line = rms_line.substr(rms_line.find("RMS VALUE:"));
    EXPECT_FALSE(read_rms_line_words(rms_line.substr(0, rms_line.find('\r'))).weighted);
    ASSERT_EQ(s["counts"].size(), 2u);
    for (const json& c : s["counts"])
        expect_keys(c, {{"layers", integer}, {"rms", num}, {"statistic", num},
                        {"free_parameters", integer}, {"starts", integer},
                        {"starts_at_best", integer}, {"at_bound", json::value_t::array}},
                    "count");
    EXPECT_GE(s["counts"][0]["rms"].get<double>(), s["counts"][1]["rms"].get<double>());
    // The guide lines are the console's, without "guide: ".
    for (const json& line : doc["guidance"])
        EXPECT_NE(out.str().find("guide: " + line.get<std::string>() + "\n"), std::string::npos) << line;
}

}  // namespace
