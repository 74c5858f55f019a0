// SPDX-License-Identifier: Apache-2.0
// rovaprofile --ip on a synthetic profile over a chargeable lens: each
// station's chargeabilities in its report and in the profile table's
// chargeability columns with their ranges, the lens seen where it is and
// not beside it, and in the JSON document's "ip" part of each station; a
// profile without chargeabilities keeps its table and document as they
// were.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "apparent_chargeability.h"
#include "form_file.h"
#include "options.h"
#include "profile_run.h"
#include "profile_table.h"
#include "sounding_write.h"
#include "synthetic.h"
#include "test_files.h"

namespace {

// Station i of 5, 25 m apart: sand over clay over bedrock; the clay is
// chargeable (80 mV/V) at stations 1 to 3, the lens, and inert (5 mV/V)
// at the ends.
layer_model lens_truth(int i)
{
    layer_model m = synthetic_model({150, 20, 400}, {4, 16});
    m.has_m = true;
    m.m = {0, 3, (i >= 1 && i <= 3) ? 80.0f : 5.0f, 5};
    return m;
}

std::string write_lens_profile(const temp_folder& tmp, bool with_ip)
{
    write_file(tmp.file("form.crd"), form_text(synthetic_settings(3, 3)));
    std::string text = "station\tposition\televation\tdata\tform\n";
    for (int i = 0; i < 5; ++i) {
        const std::string name = "L" + std::to_string(i + 1);
        sounding s = synthetic_sounding(3, 18, lens_truth(i), 0.02, 60u + static_cast<unsigned>(i), 300.0f);
        for (int k = 1; k <= s.n; ++k) s.m[static_cast<std::size_t>(k)].has_ma = true;
        chargeability_pass(lens_truth(i), array_kind::symmetric, s);
        sounding_data d;
        d.title = "lens";
        d.array_type = array_kind::symmetric;
        for (int k = 1; k <= s.n; ++k) {
            const measurement& m = s.m[static_cast<std::size_t>(k)];
            d.rows.push_back({m.spacing, m.inner, m.observed, 0, 0});
            if (!with_ip) continue;
            d.has_ma.push_back(true);
            d.ma.push_back(std::round(m.ma_calculated * 10.0f) / 10.0f);
            d.ma_errors.push_back(0.5f);
        }
        write_file(tmp.file(name + ".dat"), sounding_text(d));
        text += name + "\t" + std::to_string(25 * i) + "\t\t" + name + ".dat\tform.crd\n";
    }
    write_file(tmp.file("line.txt"), text);
    return tmp.file("line.txt");
}

int run(const profile_options& o, std::string& out, std::string& err)
{
    std::ostringstream o_out, o_err;
    profile_options p = o;
    p.threads = 2;
    const int status = rovaprofile_run(p, o_out, o_err);
    out = o_out.str();
    err = o_err.str();
    return status;
}

TEST(rovaprofile_ip, chargeable_lens_in_the_table_with_ranges)
{
    temp_folder tmp;
    profile_options o;
    o.profile = write_lens_profile(tmp, true);
    o.outdir = tmp.file("out");
    o.ip = true;
    o.json = tmp.file("line.json");
    std::string out, err;
    ASSERT_EQ(run(o, out, err), 0) << err;
    const std::vector<table_station> table = read_profile_table(tmp.file("out/profile.tsv"));
    ASSERT_EQ(table.size(), 5u);
    const nlohmann::json doc = nlohmann::json::parse(read_file(o.json));
    ASSERT_EQ(doc["stations"].size(), 5u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const table_station& s = table[i];
        ASSERT_TRUE(s.has_ip) << s.name;
        EXPECT_EQ(s.ip_unit, "mV/V");
        EXPECT_LT(s.ip_rms, 1.0) << s.name;
        ASSERT_EQ(s.layers.size(), 3u);
        const table_layer& clay = s.layers[1];
        ASSERT_TRUE(clay.has_chargeability && clay.has_chargeability_range) << s.name;
        EXPECT_LE(clay.chargeability_low, clay.chargeability);
        EXPECT_GE(clay.chargeability_high, clay.chargeability);
        const bool lens = i >= 1 && i <= 3;
        if (lens) EXPECT_GT(clay.chargeability, 50.0) << s.name;
        else EXPECT_LT(clay.chargeability, 20.0) << s.name;
        // The document's part, rovafit's shape: the table's values and
        // ranges, the misfit, every reading with its calculated value.
        const nlohmann::json& ip = doc["stations"][i]["ip"];
        ASSERT_TRUE(ip.is_object()) << s.name;
        EXPECT_EQ(ip["unit"], "mV/V");
        EXPECT_EQ(ip["mode"], "after");
        ASSERT_EQ(ip["layers"].size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const nlohmann::json& l = ip["layers"][k];
            EXPECT_EQ(l["layer"], k + 1);
            EXPECT_NEAR(l["chargeability"].get<double>(), s.layers[k].chargeability, 1e-3) << s.name << " " << k;
            EXPECT_NEAR(l["low"].get<double>(), s.layers[k].chargeability_low, 1e-3) << s.name << " " << k;
            EXPECT_NEAR(l["high"].get<double>(), s.layers[k].chargeability_high, 1e-3) << s.name << " " << k;
            EXPECT_EQ(l["held"], false);
        }
        EXPECT_NEAR(ip["misfit"]["rms"].get<double>(), s.ip_rms, 1e-3 * std::max(1.0, s.ip_rms));
        EXPECT_EQ(ip["misfit"]["weighted"], true);
        EXPECT_EQ(ip["misfit"]["readings_used"], 18);
        ASSERT_EQ(ip["readings"].size(), 18u);
        for (const nlohmann::json& r : ip["readings"]) {
            EXPECT_TRUE(r["observed"].is_number() && r["calculated"].is_number());
            EXPECT_NEAR(r["error"].get<double>(), 0.5, 1e-6);
            EXPECT_LT(std::fabs(r["observed"].get<double>() - r["calculated"].get<double>()), 3.0) << s.name;
        }
        // Each station's report holds its layers' chargeabilities.
        EXPECT_NE(read_file(tmp.file("out/" + s.report)).find("  ! m="), std::string::npos) << s.name;
    }
}

TEST(rovaprofile_ip, without_chargeabilities_the_table_is_as_before)
{
    temp_folder tmp;
    profile_options o;
    o.profile = write_lens_profile(tmp, false);
    o.outdir = tmp.file("out");
    o.no_equivalence = true;
    o.json = tmp.file("plain.json");
    std::string out, err;
    ASSERT_EQ(run(o, out, err), 0) << err;
    const std::string plain = read_file(tmp.file("out/profile.tsv"));
    EXPECT_EQ(read_file(o.json).find("\"ip\""), std::string::npos);
    o.ip = true;  // no station has chargeabilities: the same table, and "ip" null
    o.outdir = tmp.file("out2");
    o.json = tmp.file("ip.json");
    ASSERT_EQ(run(o, out, err), 0) << err;
    EXPECT_EQ(read_file(tmp.file("out2/profile.tsv")), plain);
    EXPECT_EQ(plain.find("chargeability"), std::string::npos);
    const nlohmann::json document = nlohmann::json::parse(read_file(o.json));
    for (const nlohmann::json& st : document["stations"])
        EXPECT_TRUE(st.contains("ip") && st["ip"].is_null());

    o.smooth = true;
    EXPECT_EQ(run(o, out, err), 1);
    EXPECT_NE(err.find("--ip does not go with --smooth"), std::string::npos) << err;
}

}  // namespace
