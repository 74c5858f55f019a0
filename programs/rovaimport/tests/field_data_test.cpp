// SPDX-License-Identifier: Apache-2.0
// Field sheets as they come: units in the header, repeated readings, bad
// readings left out with a warning, the decimal mark told by the numbers,
// and the title and station carried into the sounding file.
#include <gtest/gtest.h>

#include <cmath>

#include "column_units.h"
#include "csv_rows.h"
#include "file_error.h"
#include "import_table.h"

namespace {

import_result imported(const std::string& csv, import_request req = {})
{
    return import_table("sheet.csv", csv_read("sheet.csv", csv), req);
}

}  // namespace

// Each unit scales its column to V, A, ohm, m or ohm-m, the reading being
// the float nearest to the exact value (812.4 mV over 100 mA is 8.124 ohm,
// not the 8.124001 of a value read in single precision and then scaled).
TEST(field_data, every_unit)
{
    struct row { const char* header; const char* line; float value; float ab2; } rows[] = {
        {"ab2,mn2,V (V),I (A)", "10,1,2,4", 0.5f, 10},
        {"ab2,mn2,V (mV),I (A)", "10,1,2,4", 0.0005f, 10},
        {"ab2,mn2,V [uV],I (A)", "10,1,2000,4", 0.0005f, 10},
        {"ab2,mn2,V (\xc2\xb5V),I (A)", "10,1,2000,4", 0.0005f, 10},
        {"ab2,mn2,V (mV),I (mA)", "10,1,2,4", 0.5f, 10},
        {"ab2,mn2,V (mV),I (mA)", "10,1,812.4,100", 8.124f, 10},
        {"ab2,mn2,R (ohm)", "10,1,3", 3, 10},
        {"ab2,mn2,R (mOhm)", "10,1,3", 0.003f, 10},
        {"ab2,mn2,R (mohm)", "10,1,3", 0.003f, 10},
        {"ab2,mn2,R (kohm)", "10,1,3", 3000, 10},
        {"AB/2 (m),MN/2 (m),R", "10,1,3", 3, 10},
        {"AB/2 (ft),MN/2 (ft),R", "10,1,3", 3, 3.048f},
        {"AB/2 (ft),MN/2 (ft),R", "33.3,1,3", 3, 10.14984f},
        {"ab2,mn2,rhoa (ohm-m)", "10,1,120", 120, 10},
        {"ab2,mn2,rhoa (ohm.m)", "10,1,120", 120, 10},
        {"ab2,mn2,rhoa (\xce\xa9m)", "10,1,120", 120, 10},
    };
    for (const row& r : rows) {
        import_result out = imported(std::string(r.header) + "\n" + r.line + "\n");
        ASSERT_EQ(out.data.rows.size(), 1u) << r.header;
        EXPECT_EQ(out.data.rows[0][2], r.value) << r.header << " " << r.line;
        EXPECT_EQ(out.data.rows[0][0], r.ab2) << r.header << " " << r.line;
    }
    import_result ft = imported("AB/2 (ft),MN/2 (ft),V (mV),I (mA)\n10,1,2,4\n");
    EXPECT_EQ(ft.units, (std::vector<std::string>{"ft (AB/2, MN/2), converted to m", "mV (V)", "mA (I)"}));
    EXPECT_NE(ft.data.notes[1].find("units: ft (AB/2, MN/2), converted to m, mV (V), mA (I)"), std::string::npos)
        << ft.data.notes[1];
    EXPECT_EQ(imported("ab2 (m),mn2 (m),R1 (ohm),R2 (ohm)\n10,1,2,3\n").units,
              (std::vector<std::string>{"m (AB/2, MN/2)", "ohm (R)"}));

    // A header that reads the volts in millivolts no longer gives a thousand times the value.
    import_result mv = imported("a (m),V (mV),I (A)\n2,150,0.1\n");
    EXPECT_FLOAT_EQ(mv.data.rows[0][2], 1.5f);
}

// Repeats give their mean (or median), the standard deviation of the mean
// relative to it as the error; rows of one geometry are merged on request.
TEST(field_data, repeats_mean_median_and_spread)
{
    struct row { const char* csv; std::vector<std::string> how; float value, error; } rows[] = {
        {"ab2,mn2,R1,R2,R3,R4\n10,1,1.0,1.1,0.9,1.0\n", {}, 1.0f, 0.040825f},
        {"ab2,mn2,R1,R2,R3,R4\n10,1,1.0,1.1,0.9,1.0\n", {"median"}, 1.0f, 0.040825f},
        {"ab2,mn2,m1,m2,m3\n10,1,1,2,6\n", {}, 3.0f, 0.509175f},
        {"ab2,mn2,m1,m2,m3\n10,1,1,2,6\n", {"median"}, 2.0f, 0.763763f},
        {"ab2,mn2,rhoa1,rhoa2\n10,1,100,100\n", {}, 100, 0},
        {"ab2,mn2,R1,R2,R3\n10,1,2,,\n", {}, 2, 0},            // repeats not read
        {"ab2,mn2,m1 (ohm-m),m2 (ohm-m)\n10,1,90,110\n", {}, 100, 0.1f},
        {"ab2,mn2,R1,R2\n10,1,-1,4\n", {}, 4, 0},              // the negative one left out
    };
    for (const row& r : rows) {
        import_request req;
        req.median = !r.how.empty();
        import_result out = imported(r.csv, req);
        ASSERT_EQ(out.data.rows.size(), 1u) << r.csv;
        EXPECT_NEAR(out.data.rows[0][2], r.value, 1e-5f) << r.csv;
        EXPECT_NEAR(out.data.errors[0], r.error, 1e-5f) << r.csv;
    }
    import_request columns;
    columns.have_columns = true;
    columns.columns = {column_role::mn2, column_role::ab2, column_role::resistance, column_role::resistance};
    import_result listed = imported("1,10,2,4\n", columns);
    EXPECT_FLOAT_EQ(listed.data.rows[0][2], 3);
    EXPECT_EQ(listed.data.input_type, 1);

    const std::string repeated = "ab2,mn2,R\n10,1,1\n20,1,5\n10,1,3\n10,5,7\n";
    EXPECT_EQ(imported(repeated).data.rows.size(), 4u);
    import_request merge;
    merge.merge_repeats = true;
    import_result merged = imported(repeated, merge);
    ASSERT_EQ(merged.data.rows.size(), 3u);
    EXPECT_EQ(merged.merged, 1);
    EXPECT_FLOAT_EQ(merged.data.rows[0][2], 2);
    EXPECT_NEAR(merged.data.errors[0], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(merged.data.rows[2][1], 5);
}

// A reading that cannot be used is left out with a warning naming line,
// column and value; --strict refuses the file; a geometry that does not read
// refuses it always.
TEST(field_data, bad_readings_left_out_and_named)
{
    struct row { const char* csv; int left_out; const char* warning; } rows[] = {
        {"ab2,mn2,R1,R2\n10,1,-0.5,1\n20,1,2,2\n", 1,
         "sheet.csv, line 2, column 3 (R1): left out: \"-0.5\" is not above 0"},
        {"ab2,mn2,R1,R2\n10,1,0,1\n", 1, "sheet.csv, line 2, column 3 (R1): left out: \"0\" is not above 0"},
        {"ab2,mn2,R1,R2\n10,1,x,1\n", 1, "sheet.csv, line 2, column 3 (R1): left out: \"x\" is not a number"},
        {"ab2,mn2,rhoa\n10,1,1e20\n20,1,5\n", 1,
         "sheet.csv, line 2, column 3 (rhoa): left out: \"1e20\": the observed apparent resistivity 1e+20 ohm-m "
         "is outside 1e-15 to 1e+15, the range single precision can compute with"},
    };
    for (const row& r : rows) {
        import_result out = imported(r.csv);
        EXPECT_EQ(out.left_out, r.left_out) << r.csv;
        ASSERT_FALSE(out.warnings.empty()) << r.csv;
        EXPECT_EQ(out.warnings[0], r.warning);
        EXPECT_NE(out.data.notes.back().find("Left out: line 2"), std::string::npos) << out.data.notes.back();
        import_request strict;
        strict.strict = true;
        EXPECT_THROW(imported(r.csv, strict), file_error) << r.csv;
    }
    try {
        imported("ab2,mn2,R\n10,1,1\nx,1,2\n");
        ADD_FAILURE() << "a geometry that does not read is refused";
    } catch (const file_error& e) {
        EXPECT_EQ(std::string(e.what()), "sheet.csv, line 3, column 1 (ab2): \"x\" is not a number");
    }
}

// The decimal mark comes from the numbers, for every delimiter; a file
// with both marks is refused naming a line with each; the options decide.
TEST(field_data, decimal_marks_from_the_numbers)
{
    struct row { const char* csv; char decimal; float value; } rows[] = {
        {"ab2;mn2;rhoa\n1,5;0,5;122,5\n", ',', 122.5f},
        {"ab2;mn2;rhoa\n1.5;0.5;122.5\n", '.', 122.5f},
        {"ab2\tmn2\trhoa\n1,5\t0,5\t122,5\n", ',', 122.5f},
        {"ab2\tmn2\trhoa\n1.5\t0.5\t122.5\n", '.', 122.5f},
        {"ab2,mn2,rhoa\n1.5,0.5,122.5\n", '.', 122.5f},
        {"ab2;mn2;rhoa\n2;1;100\n", ',', 100},                 // no number tells
    };
    for (const row& r : rows) {
        import_result out = imported(r.csv);
        EXPECT_EQ(out.decimal, r.decimal) << r.csv;
        EXPECT_FLOAT_EQ(out.data.rows[0][2], r.value) << r.csv;
    }
    // A comma file's numbers have a point; quoted decimal commas need the option.
    EXPECT_THROW(imported("ab2,mn2,rhoa\n\"1,5\",\"0,5\",\"122,5\"\n"), file_error);
    import_request comma;
    comma.decimal = ',';
    EXPECT_FLOAT_EQ(imported("ab2,mn2,rhoa\n\"1,5\",\"0,5\",\"122,5\"\n", comma).data.rows[0][2], 122.5f);
    try {
        imported("ab2\tmn2\trhoa\n1.5\t0.5\t100\n2\t0,5\t90\n");
        ADD_FAILURE() << "both marks are refused";
    } catch (const file_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "sheet.csv: the numbers use both decimal marks, a point (line 2) and a comma (line 3); say "
                  "which with --decimal-point or --decimal-comma");
    }
}

// A title row above the header, the station and date columns and --title.
TEST(field_data, title_and_station_carried)
{
    const std::string csv = "VES 7;line B\nStation;Date;AB/2;MN/2;R\nB-14;2026-06-03;10;1;2\nB-14;2026-06-03;20;1;1\n";
    import_result out = imported(csv);
    EXPECT_EQ(out.data.title, "VES 7 line B");
    EXPECT_EQ(out.data.notes[0], "Imported from sheet.csv, lines 3 to 4, station B-14, date 2026-06-03");
    import_request titled;
    titled.title = "Sounding 3";
    EXPECT_EQ(imported(csv, titled).data.title, "Sounding 3");
    EXPECT_EQ(imported("ab2,mn2,R\n10,1,2\n").data.title, "sheet.csv");
}

// Repeated voltages and currents: each row's resistances V/I (each voltage
// over the one current, the one voltage over each current, or in pairs),
// then one reading of them as for repeated resistances. The values and
// errors computed by hand.
TEST(field_data, repeated_voltages_and_currents)
{
    struct row {
        const char* csv;
        bool median;
        float value, error;
        std::vector<std::string> pairs;
    } rows[] = {
        // 100/50, 110/50, 90/50 mV/mA: 2.0, 2.2, 1.8 ohm; sd 0.2, of the mean 0.2/sqrt 3
        {"ab2,mn2,V1 (mV),V2 (mV),V3 (mV),I (mA)\n10,1,100,110,90,50\n", false, 2.0f, 0.057735f,
         {"V1 (mV) / I (mA)", "V2 (mV) / I (mA)", "V3 (mV) / I (mA)"}},
        // 3/1, 3/2: 3 and 1.5, mean 2.25, sd of the mean 0.75
        {"ab2,mn2,V,I1,I2\n10,1,3,1,2\n", false, 2.25f, 0.333333f, {"V / I1", "V / I2"}},
        // pairs 2/1, 6/2: 2 and 3
        {"ab2,mn2,V1,I1,V2,I2\n10,1,2,1,6,2\n", false, 2.5f, 0.2f, {"V1 / I1", "V2 / I2"}},
        // pairs 1/1, 4/2, 9/3: 1, 2, 3; the median 2, sd of the mean 1/sqrt 3 relative to it
        {"ab2,mn2,V1,I1,V2,I2,V3,I3\n10,1,1,1,4,2,9,3\n", true, 2.0f, 0.288675f,
         {"V1 / I1", "V2 / I2", "V3 / I3"}},
        // a voltage not read: 2/2, 4/2
        {"ab2,mn2,V1,V2,V3,I\n10,1,2,4,,2\n", false, 1.5f, 0.333333f, {"V1 / I", "V2 / I", "V3 / I"}},
        // a pair not read
        {"ab2,mn2,V1,I1,V2,I2\n10,1,2,1,,\n", false, 2.0f, 0.0f, {"V1 / I1", "V2 / I2"}},
        // a current of 0 leaves its pair out: 6/2
        {"ab2,mn2,V1,I1,V2,I2\n10,1,2,0,6,2\n", false, 3.0f, 0.0f, {"V1 / I1", "V2 / I2"}},
        // one V and one I, as always
        {"ab2,mn2,V,I\n10,1,3,2\n", false, 1.5f, 0.0f, {}},
    };
    for (const row& r : rows) {
        import_request req;
        req.median = r.median;
        import_result out = imported(r.csv, req);
        ASSERT_EQ(out.data.rows.size(), 1u) << r.csv;
        EXPECT_EQ(out.data.input_type, 1) << r.csv;
        EXPECT_NEAR(out.data.rows[0][2], r.value, 1e-6f) << r.csv;
        EXPECT_NEAR(out.data.errors[0], r.error, 1e-6f) << r.csv;
        EXPECT_EQ(out.pairs, r.pairs) << r.csv;
    }
    EXPECT_EQ(imported("ab2,mn2,V1,I1,V2,I2\n10,1,2,0,6,2\n").warnings,
              std::vector<std::string>{"sheet.csv, line 2, column 4 (I1): left out: the current is 0"});
    // One current left out leaves the whole row, once.
    import_result shared = imported("ab2,mn2,V1,V2,I\n10,1,2,4,x\n20,1,2,4,2\n");
    EXPECT_EQ(shared.data.rows.size(), 1u);
    EXPECT_EQ(shared.warnings.size(), 1u);
    // V named several times in --columns
    import_request columns;
    columns.have_columns = true;
    columns.columns = {column_role::ab2, column_role::mn2, column_role::voltage, column_role::voltage,
                       column_role::current};
    import_result listed = imported("10,1,4,6,2\n", columns);
    EXPECT_FLOAT_EQ(listed.data.rows[0][2], 2.5f);
}

// A station column that names several stations is a profile: refused as
// one sounding, naming the stations; --station takes one of them alone (a
// blank cell belonging to the station above it).
TEST(field_data, stations_found)
{
    const std::string csv = "Station,AB/2,MN/2,rhoa\nS-1,1,0.5,10\nS-1,2,0.5,12\nS-2,1,0.5,20\n,2,0.5,22\n"
                            "S-3,1,0.5,30\n";
    try {
        imported(csv);
        ADD_FAILURE() << "a sheet of three stations was taken as one sounding";
    } catch (const file_error& e) {
        EXPECT_STREQ(e.what(), "sheet.csv: the station column (column 1, Station) names 3 stations: S-1, S-2, "
                               "S-3; import them as a profile with --profile, or one of them alone with "
                               "--station NAME");
    }
    import_request one;
    one.station = "S-2";
    import_result s2 = imported(csv, one);
    ASSERT_EQ(s2.data.rows.size(), 2u);
    EXPECT_FLOAT_EQ(s2.data.rows[0][2], 20);
    EXPECT_FLOAT_EQ(s2.data.rows[1][2], 22);
    EXPECT_EQ(s2.data.notes[0], "Imported from sheet.csv, lines 4 to 5, station S-2");
    one.station = "S-9";
    EXPECT_THROW(imported(csv, one), file_error);
    try {
        imported(csv, one);
    } catch (const file_error& e) {
        EXPECT_STREQ(e.what(), "sheet.csv: --station S-9: no row is of that station; the station column "
                               "names S-1, S-2, S-3");
    }
    EXPECT_THROW(imported("ab2,mn2,rhoa\n1,0.5,10\n", one), file_error);  // no station column
    // A station-like header, and a station named once on its first row.
    EXPECT_THROW(imported("VES no.,ab2,mn2,rhoa\n1,1,0.5,10\n2,1,0.5,20\n"), file_error);
    EXPECT_EQ(imported("Station,ab2,mn2,rhoa\nS-1,1,0.5,10\n,2,0.5,20\n").data.rows.size(), 2u);
}
