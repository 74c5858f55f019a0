// SPDX-License-Identifier: Apache-2.0
// rovaimport from the command line to the files: small CSV files against the
// sounding file each must give, read back with rova's own reader; the errors,
// each with its message, status 1 and no file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "file_tags.h"
#include "run.h"
#include "sounding_file.h"
#include "sounding_write.h"
#include "suite_version.h"
#include "test_files.h"
#include "text_lines.h"

namespace {

// What one run leaves apart from its files: the exit status and the text of both streams, kept
// separate so that a test can require one of them to be empty.
struct run_output {
    int status = 0;
    std::string out, err;
};

// Runs rovaimport in tmp on in.csv (holding csv) writing out.dat; "@" in
// extra arguments stands for the folder.
run_output import(const temp_folder& tmp, const std::string& csv, std::vector<std::string> extra = {})
{
    write_file(tmp.file("in.csv"), csv);
    std::vector<std::string> args = {tmp.file("in.csv"), tmp.file("out.dat")};
    for (std::string& a : extra) {
        // The first "@" of an argument is replaced and the inserted path is not searched again, so
        // a folder whose own path holds an "@" does no harm. The extra arguments follow the two
        // file names, which is how "more.dat" becomes a third one.
        if (std::size_t at = a.find('@'); at != std::string::npos) a.replace(at, 1, tmp.path);
        args.push_back(a);
    }
    std::ostringstream out, err;
    run_output r;
    r.status = rovaimport_run(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Replaces each occurrence of from, going left to right. from must not be empty, as an empty text
// is found at every position.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Stepping over the inserted text matters when to contains from: turning "\n" into "\r\n"
    // would otherwise find the same line feed again and loop without end.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

sounding read_sounding(const std::string& path, int input_type, int type_digit)
{
    const array_kind array_type = array_of_digit(type_digit);
    text_file f = open_text_file(path);
    text_line tag;
    sounding s;
    EXPECT_TRUE(read_line(f, tag) && has_tag(tag.text, input_tag)) << path;
    EXPECT_TRUE(sounding_read(f, input_type, array_type, s)) << path;
    return s;
}

// Lines 6 on (the headings and the readings) of a written file.
std::string readings_part(const std::string& text)
{
    std::size_t at = 0;
    for (int i = 0; i < 5 && at != std::string::npos; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at);
}

// One CSV and the file it must give, stated twice: as numbers, compared after reading the file
// back, and as text, compared byte for byte. In these cases input_type is 1 for resistances and 2
// for apparent resistivities, and array_type is 1 for pole-pole, 2 for dipole-dipole, 3 for
// Schlumberger and Wenner, and 4 for four-pole.
struct import_case {
    const char* what;
    std::string csv;
    std::vector<std::string> options;
    int input_type, array_type;
    std::vector<sounding_row> rows;  // the numbers the file must hold
    std::string readings;            // lines 6 on, with LF for CR LF
};

// Shared by the cases that differ only in how the CSV is written, so delimiter, decimal mark,
// quoting and line ends must all lead to the same bytes. Columns are 12 characters wide and whole
// numbers keep one decimal, as in "10.0".
const std::string schlumberger_readings =
    "        AB/2        MN/2    App.Res.\n"
    "         (m)         (m)     (ohm-m)\n"
    "         1.5         0.5       122.5\n"
    "        10.0         2.0        80.0\n";

// These values are all exact in binary floating point, so the equality checks on them do not
// depend on how a decimal is rounded.
const std::vector<sounding_row> schlumberger_rows = {{1.5f, 0.5f, 122.5f}, {10, 2, 80}};

}  // namespace

TEST(rovaimport, csv_files_and_the_sounding_files_they_give)
{
    const import_case cases[] = {
        {"comma, decimal point, units after the names",
         "AB/2 (m),MN/2 (m),rhoa (ohm-m)\n1.5,0.5,122.5\n10,2,80\n", {}, 2, 3, schlumberger_rows,
         schlumberger_readings},
        {"semicolon, decimal comma, CR LF", "ab2;mn2;Rho_a [Ohm.m]\r\n1,5;0,5;122,5\r\n10;2;80\r\n", {}, 2, 3,
         schlumberger_rows, schlumberger_readings},
        {"tab, decimal comma", "AB_2\tMN_2\tapp_res\n1,5\t0,5\t122,5\n10\t2\t80\n", {}, 2, 3, schlumberger_rows,
         schlumberger_readings},
        {"tab, --decimal-point", "ab/2\tmn/2\tRHOA\n1.5\t0.5\t122.5\n10\t2\t80\n", {"--decimal-point"}, 2, 3,
         schlumberger_rows, schlumberger_readings},
        {"semicolon, --decimal-point", "ab2;mn2;rhoa\n1.5;0.5;122.5\n10;2;80\n", {"--decimal-point"}, 2, 3,
         schlumberger_rows, schlumberger_readings},
        {"comma, --decimal-comma in quotes", "ab2,mn2,rhoa\n\"1,5\",\"0,5\",\"122,5\"\n10,2,80\n",
         {"--decimal-comma"}, 2, 3, schlumberger_rows, schlumberger_readings},
        {"quotes, a byte-order mark, other columns, comments, blank rows and a title row",
         "\xef\xbb\xbf\"VES 7, line B\",,,\n"
         "# exported 2024-05-01, \"draft\n"
         "\"Station\",\"AB/2\",\"MN/2\",\"App. Res.\",\"Remark\"\n"
         "B-14,1.5,0.5,122.5,\"wet, \"\"soft\"\" ground\"\n"
         ",,,,\n"
         "\n"
         "   # a comment after the blank rows\n"
         "B-14,10,2,80,\"a remark over\ntwo lines\"\n",
         {}, 2, 3, schlumberger_rows, schlumberger_readings},
        {"old Mac line ends (CR only)", "ab2,mn2,rhoa\r1.5,0.5,122.5\r10,2,80", {}, 2, 3, schlumberger_rows,
         schlumberger_readings},
        {"Wenner spacing a", "a,rhoa\n1,50\n10,60\n", {}, 2, 3, {{1.5f, 0.5f, 50}, {15, 5, 60}},
         "        AB/2        MN/2    App.Res.\n"
         "         (m)         (m)     (ohm-m)\n"
         "         1.5         0.5        50.0\n"
         "        15.0         5.0        60.0\n"},
        {"Wenner by spacing and resistance, decimal comma", "Spacing (m);R (Ohm)\n2,5;0,75\n",
         {"--array", "wenner"}, 1, 3, {{3.75f, 1.25f, 0.75f}},
         "        AB/2        MN/2           R\n"
         "         (m)         (m)       (ohm)\n"
         "        3.75        1.25        0.75\n"},
        {"pole-pole by --array", "a,resistance\n2,12.5\n", {"--array", "pole-pole"}, 1, 1, {{2, 12.5f}},
         "     Spacing           R\n"
         "         (m)       (ohm)\n"
         "         2.0        12.5\n"},
        {"dipole-dipole", "outer,inner,rho\n6,2,40\n", {}, 2, 2, {{6, 2, 40}},
         "       Outer       Inner    App.Res.\n"
         "         (m)         (m)     (ohm-m)\n"
         "         6.0         2.0        40.0\n"},
        {"four-pole c1 c2 p1 p2", "C1,C2,P1,P2,R\n0,30,10,20,1\n", {}, 1, 4, {{0, 30, 10, 20, 1}},
         "          C+          C-          P+          P-           R\n"
         "         (m)         (m)         (m)         (m)       (ohm)\n"
         "         0.0        30.0        10.0        20.0         1.0\n"},
        {"four-pole a b m n, V and I divided", "A;B;M;N;V (mV);I (mA)\n-2;2,2;-0,3;0,4;339,577;100\n", {}, 1, 4,
         {{-2, 2.2f, -0.3f, 0.4f, 339.577f / 100.0f}},
         "          C+          C-          P+          P-           R\n"
         "         (m)         (m)         (m)         (m)       (ohm)\n"
         "        -2.0         2.2        -0.3         0.4     3.39577\n"},
        {"--columns with a header skipped", "x;y;z;p;q;r\n0,5;1,5;7;7;7;2\n2;10;7;7;7;0,5\n",
         {"--columns", "mn2,ab2,-,-,-,R"}, 1, 3, {{1.5f, 0.5f, 2}, {10, 2, 0.5f}},
         "        AB/2        MN/2           R\n"
         "         (m)         (m)       (ohm)\n"
         "         1.5         0.5         2.0\n"
         "        10.0         2.0         0.5\n"},
        {"--columns without a header", "1.5,0.5,122.5\n10,2,80\n", {"--columns", "ab2,mn2,rhoa"}, 2, 3,
         schlumberger_rows, schlumberger_readings},
        {"--array wenner takes a among a b m n", "a,b,m,n,rhoa\n4,1,1,1,70\n", {"--array", "wenner"}, 2, 3,
         {{6, 2, 70}},
         "        AB/2        MN/2    App.Res.\n"
         "         (m)         (m)     (ohm-m)\n"
         "         6.0         2.0        70.0\n"},
    };
    for (const import_case& c : cases) {
        temp_folder tmp;
        run_output r = import(tmp, c.csv, c.options);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        // Nothing said but a note cut to its columns (the long description
        // of a Wenner sounding by resistance).
        for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
            EXPECT_NE(r.err.substr(at, end - at).find(": note 2 is longer than its 78 columns and is cut to \""),
                      std::string::npos)
                << c.what << ": " << r.err;
        std::string text = read_file(tmp.file("out.dat"));
        EXPECT_EQ(readings_part(text), replaced(c.readings, "\n", "\r\n")) << c.what;

        text_file f = text_file_from_string("out.dat", text);
        text_line tag;
        ASSERT_TRUE(read_line(f, tag) && has_tag(tag.text, input_tag)) << c.what;
        sounding s;
        ASSERT_TRUE(sounding_read(f, c.input_type, array_of_digit(c.array_type), s)) << c.what;
        ASSERT_EQ(s.n, static_cast<int>(c.rows.size())) << c.what;
        for (int i = 1; i <= s.n; ++i) {
            measurement want = sounding_measurement(c.input_type, array_of_digit(c.array_type), c.rows[i - 1u].data());
            const measurement& got = s.m[static_cast<std::size_t>(i)];
            EXPECT_EQ(got.spacing, want.spacing) << c.what << ", reading " << i;
            EXPECT_EQ(got.inner, want.inner) << c.what << ", reading " << i;
            EXPECT_EQ(got.c_minus, want.c_minus) << c.what << ", reading " << i;
            EXPECT_EQ(got.p_plus, want.p_plus) << c.what << ", reading " << i;
            EXPECT_EQ(got.observed, want.observed) << c.what << ", reading " << i;
        }
        EXPECT_EQ(tmp.names(), (std::vector<std::string>{"in.csv", "out.dat"})) << c.what;
    }
}

// The whole file for the example CSV of the repository: title, notes,
// headings and the 25 readings.
TEST(rovaimport, the_example_csv)
{
    temp_folder tmp;
    // The CSV is read from the source folder and both outputs go to the temporary one, so the
    // repository's examples are not changed by the test.
    std::string csv = std::string(ROVA_SOURCE_DIR) + "/examples/schlumberger.csv";
    std::ostringstream out, err;
    ASSERT_EQ(rovaimport_run({csv, tmp.file("out.dat"), "--form", tmp.file("form.crd")}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str(), tmp.file("out.dat") + ": 25 readings from lines 2 to 26 of " + csv +
                             ", Schlumberger array, apparent resistivity in ohm-m\n"
                             "  units applied: m (AB/2, MN/2), ohm-m (rhoa)\n" + tmp.file("form.crd") +
                             ": distances 1 to 1000 m, apparent resistivities 1 to 10000 ohm-m, 5 layers\n");
    // Both outputs are compared with stored files as whole texts, so a change in title, notes,
    // headings or number format fails here even when the readings are the same.
    std::string want = read_golden("schlumberger.dat");
    std::string got = read_file(tmp.file("out.dat"));
    EXPECT_EQ(got, want) << first_difference(got, want);
    want = read_golden("schlumberger_form.crd");
    got = read_file(tmp.file("form.crd"));
    EXPECT_EQ(got, want) << first_difference(got, want);

    // The readings are those of the example sounding data file.
    sounding imported = read_sounding(tmp.file("out.dat"), 2, 3);
    // Only the numbers of the two files have to agree, as their titles and notes are not compared.
    // This ties the example CSV to the example sounding file: changing a reading in one of them
    // means changing it in the other.
    sounding example = read_sounding(std::string(ROVA_SOURCE_DIR) + "/examples/schlumberger.crd", 2, 3);
    ASSERT_EQ(imported.n, example.n);
    for (int i = 1; i <= example.n; ++i) {
        const measurement& a = imported.m[static_cast<std::size_t>(i)];
        const measurement& b = example.m[static_cast<std::size_t>(i)];
        EXPECT_TRUE(a.spacing == b.spacing && a.inner == b.inner && a.observed == b.observed) << "reading " << i;
    }
}

namespace {

// One import that must fail, with its whole message. usage is set for mistakes on the command
// line, which parse_import_options finds before a file is opened; errors in the table or the file
// names come without the usage line.
struct error_case {
    const char* what;
    std::string csv;
    std::vector<std::string> options;
    std::string message;  // {csv} stands for the CSV file, {dir} for the folder
    bool usage = false;   // the usage line follows the message
};

std::string rows_of(int n)
{
    std::string text = "ab2,mn2,rhoa\n";
    for (int i = 1; i <= n; ++i) text += std::to_string(i + 1) + ",1,100\n";
    return text;
}

}  // namespace

TEST(rovaimport, errors_name_the_file_line_and_column_and_write_nothing)
{
    const error_case cases[] = {
        {"no header and no --columns", "1.5,0.5,122.5\n",
         {}, "{csv}, line 1: holds numbers, not a header naming the columns; name them with --columns"},
        {"no known column name", "x,y,z\n1,2,3\n",
         {}, "{csv}, line 1: no column name is known (such as AB/2, MN/2, a, rhoa, R, V, I); name the columns "
             "with --columns"},
        {"a column missing for the array", "a,rhoa\n1,100\n", {"--array", "schlumberger"},
         "{csv}: the Schlumberger array needs the columns AB/2, MN/2, which the table does not name"},
        {"no array from the columns", "ab2,rhoa\n1,100\n", {},
         "{csv}: the columns give no array: name AB/2 and MN/2 (Schlumberger), a (Wenner), outer and inner "
         "(dipole-dipole) or C1, C2, P1 and P2 (four-pole), or say --array"},
        {"a and n are not positions", "a,n,rhoa\n1,2,100\n", {},
         "{csv}: the columns give no array: name AB/2 and MN/2 (Schlumberger), a (Wenner), outer and inner "
         "(dipole-dipole) or C1, C2, P1 and P2 (four-pole), or say --array; the positions need all four "
         "columns a, b, m and n"},
        {"two arrays fit", "a,ab2,mn2,rhoa\n1,1.5,0.5,100\n", {},
         "{csv}: the columns fit both the Schlumberger and the Wenner array; say which with --array"},
        {"no value column", "ab2,mn2,V\n2,1,3\n", {},
         "{csv}: no column gives the values: name rhoa (apparent resistivity), R (resistance) or V and I; there "
         "is a V column but no I column"},
        {"a column named twice", "ab2,mn2,rhoa,AB/2\n2,1,3,4\n", {}, "{csv}, line 1: columns 1 and 4 both name AB/2"},
        {"a text in a number column, --strict", "ab2,mn2,rhoa\n2,1,100\n3,1,n/a\n", {"--strict"},
         "{csv}, line 3, column 3 (rhoa): \"n/a\" is not a number"},
        {"a control sequence in a field is shown escaped", "ab2,mn2,rhoa\n2,1,\"1\x1b[31m\"\n", {"--strict"},
         "{csv}, line 2, column 3 (rhoa): \"1\\x1b[31m\" is not a number"},
        {"a missing value", "ab2;mn2;rhoa\n2;1;100\n3;;100\n", {}, "{csv}, line 3, column 2 (mn2): the value is missing"},
        {"a short row, --strict", "ab2,mn2,rhoa\n2,1\n", {"--strict"}, "{csv}, line 2, column 3 (rhoa): missing; the line has only 2 columns"},
        {"both decimal marks in the numbers", "ab2;mn2;rhoa\n1.5;0.5;100\n3;0,5;100\n", {},
         "{csv}: the numbers use both decimal marks, a point (line 2) and a comma (line 3); say which with "
         "--decimal-point or --decimal-comma"},
        {"a decimal point where commas are asked for", "ab2;mn2;rhoa\n1.5;0,5;100\n", {"--decimal-comma"},
         "{csv}, line 2, column 1 (ab2): \"1.5\" is not a number with a decimal comma (--decimal-point reads points)"},
        {"a decimal comma where points are expected", "ab2,mn2,rhoa\n2,1,\"200,5\"\n", {"--strict"},
         "{csv}, line 2, column 3 (rhoa): \"200,5\" is not a number with a decimal point (--decimal-comma reads "
         "commas)"},
        {"a thousands separator", "ab2;mn2;rhoa\n2;1;1.200,5\n", {"--strict"},
         "{csv}, line 2, column 3 (rhoa): \"1.200,5\" is not a number (it has a point and a comma; save the "
         "numbers without thousands separators)"},
        {"a geometry no formula can use", "ab2,mn2,rhoa\n1,2,100\n", {},
         "{csv}, line 2, columns 1 and 2 (ab2, mn2): AB/2 1.0 and MN/2 2.0 should satisfy AB/2 > MN/2 > 0"},
        {"a number too large for single precision", "ab2,mn2,rhoa\n1e39,1,100\n", {},
         "{csv}, line 2, column 1 (ab2): \"1e39\" is too large (at most 3.4e+38)"},
        {"a negative resistance, --strict", "c1,c2,p1,p2,R\n0,30,10,20,-1\n", {"--strict"},
         "{csv}, line 2, column 5 (R): \"-1\" is not above 0"},
        {"a current of 0, --strict", "outer,inner,V,I\n6,2,1,0\n", {"--strict"},
         "{csv}, line 2, column 4 (I): the current is 0"},
        {"no reading can be used", "outer,inner,V,I\n6,2,1,0\n", {},
         "{csv}: no reading can be used"},
        {"an unknown unit", "ab2 (yd),mn2,rhoa\n2,1,100\n", {},
         "{csv}, line 1, column 1 (ab2 (yd)): the unit yd is not known; known units are V, mV, uV (\xc2\xb5V); A, mA; "
         "ohm, mohm, kohm; m, ft; ohm-m, ohm.m, \xce\xa9m"},
        {"a unit that does not fit the column", "ab2 (mV),mn2,rhoa\n2,1,100\n", {},
         "{csv}, line 1, column 1 (ab2 (mV)): the unit mV does not fit a column of AB/2, which is in m or a multiple of it"},
        {"251 readings", rows_of(251), {}, "{csv}, line 252: reading 251; a sounding holds at most 250"},
        {"an empty file", "", {}, "{csv}: the file is empty (it has no line with content)"},
        {"only blanks and comments", "\r\n  \r\n# nothing\r\n", {}, "{csv}: the file is empty (it has no line with content)"},
        {"a header without readings", "ab2,mn2,rhoa\n", {}, "{csv}: no readings follow the header on line 1"},
        {"a quote never closed", "ab2,mn2,rhoa\n1,0.5,\"100\n2,0.5,90\n", {},
         "{csv}, line 2: a quoted field opens here and is never closed"},
        {"a binary file", std::string("PK\x03\x04\0\0", 6), {},
         "{csv}: not delimited text but a binary file (a spreadsheet's own file?); save the sheet as CSV"},
        {"a form range beyond its fields", "ab2,mn2,rhoa\n2,1,5e7\n", {"--form", "@/f.crd"},
         "{csv}: no form file written: the apparent resistivities 5e+07 to 5e+07 ohm-m do not fit the range of a "
         "form file (1e-7 to 1e7 ohm-m and a decade more on each side)"},
        {"the form file is the CSV file", "ab2,mn2,rhoa\n2,1,100\n", {"--form", "@/in.csv"},
         "the form file {dir}/in.csv is the CSV file itself; it would be overwritten"},
        {"the form file is the data file", "ab2,mn2,rhoa\n2,1,100\n", {"--form", "@/out.dat"},
         "the data file and the form file are both {dir}/out.dat"},
        {"unknown option", "ab2,mn2,rhoa\n2,1,100\n", {"--sort"}, "unknown option '--sort'", true},
        {"an option without its value", "ab2,mn2,rhoa\n2,1,100\n", {"--form"}, "the option --form needs a value",
         true},
        {"layers out of range", "ab2,mn2,rhoa\n2,1,100\n", {"--layers", "1"},
         "--layers needs a whole number from 2 to 10, not \"1\"", true},
        {"repeats neither mean nor median", "ab2,mn2,rhoa\n2,1,100\n", {"--repeats", "mode"},
         "--repeats needs mean or median, not \"mode\"", true},
        {"an unknown array", "ab2,mn2,rhoa\n2,1,100\n", {"--array", "gradient"},
         "--array needs schlumberger, wenner, pole-pole, dipole-dipole or four-pole, not \"gradient\"", true},
        {"an unknown column name", "ab2,mn2,rhoa\n2,1,100\n", {"--columns", "ab2,mn2,rhoa,depth"},
         "--columns: \"depth\" is not a column name this program knows", true},
        {"a column listed twice", "ab2,mn2,rhoa\n2,1,100\n", {"--columns", "ab2,AB/2,rhoa"},
         "--columns: items 1 and 2 both name AB/2", true},
        {"both decimal marks", "ab2,mn2,rhoa\n2,1,100\n", {"--decimal-comma", "--decimal-point"},
         "--decimal-comma and --decimal-point cannot both be given", true},
        {"a third file name", "ab2,mn2,rhoa\n2,1,100\n", {"more.dat"},
         "expected two file names, CSV and DATA, and got 3", true},
        {"a sheet of several stations", "Station,ab2,mn2,rhoa\nS-1,2,1,100\nS-2,2,1,90\n", {},
         "{csv}: the station column (column 1, Station) names 2 stations: S-1, S-2; import them as a "
         "profile with --profile, or one of them alone with --station NAME"},
        {"--station with --profile", "Station,ab2,mn2,rhoa\nS-1,2,1,100\n", {"--profile", "--station", "S-1"},
         "--station imports one station as a sounding; --profile imports every station", true},
        {"repeated V and I that do not pair", "ab2,mn2,V1,V2,V3,I1,I2\n2,1,1,1,1,1,1\n", {},
         "{csv}: V is read in 3 columns and I in 2; repeated voltages and currents pair only in equal "
         "numbers (V1 with I1, V2 with I2, ...), or one of them is read once"},
    };
    for (const error_case& c : cases) {
        temp_folder tmp;
        write_file(tmp.file("out.dat"), "earlier");
        run_output r = import(tmp, c.csv, c.options);
        EXPECT_EQ(r.status, 1) << c.what;
        std::string want = "rovaimport: " + replaced(replaced(c.message, "{csv}", tmp.file("in.csv")), "{dir}", tmp.path) + "\n";
        if (c.usage) want += "Usage: rovaimport CSV DATA [options]\nTry 'rovaimport --help' for more information.\n";
        EXPECT_EQ(r.err, want) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(read_file(tmp.file("out.dat")), "earlier") << c.what;
        EXPECT_EQ(tmp.names(), (std::vector<std::string>{"in.csv", "out.dat"})) << c.what;
    }
}

// Outputs that are one file under two spellings, a dangling link or a form
// file that cannot be made: refused before anything is written, and a data
// file that exists is kept.
TEST(rovaimport, outputs_are_checked_before_either_is_written)
{
    // The first three cases name the data file in another way and are stopped by check_names. The
    // last passes that test and is stopped by check_targets, which looks at the form file before
    // the data file is saved.
    struct alias_case {
        const char* what;
        const char* form;   // "@" stands for the folder
        bool data_exists;
        const char* says;   // after "rovaimport: "
    } cases[] = {
        {"another spelling", "@/./out.dat", false, "the data file and the form file are both @/./out.dat"},
        {"a path through ..", "@/sub/../out.dat", false, "the data file and the form file are both @/sub/../out.dat"},
        {"a dangling link to the data file", "@/link.crd", false,
         "the data file and the form file are both @/link.crd"},
        {"a folder as the form", "@/sub", true, "the form file @/sub is a folder, not a file"},
    };
    for (const alias_case& c : cases) {
        temp_folder tmp;
        // The folder has two uses: "sub/../out.dat" needs it to exist in order to resolve, and the
        // last case gives it as the form file.
        std::filesystem::create_directory(tmp.file("sub"));
        // A relative link target is resolved from the folder of the link, so link.crd leads to
        // out.dat beside it. In the first three cases that file does not exist, which makes the
        // link a dangling one; following it must still give the data file's place.
        std::filesystem::create_symlink("out.dat", tmp.file("link.crd"));
        if (c.data_exists) write_file(tmp.file("out.dat"), "earlier");
        run_output r = import(tmp, "ab2,mn2,rhoa\n2,1,100\n", {"--form", c.form});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, "rovaimport: " + replaced(c.says, "@", tmp.path) + "\n") << c.what;
        // With an earlier data file the test is that its content is kept; without one, that none
        // has been made. Together they show that the refusal came before the data file was
        // touched.
        if (c.data_exists)
            EXPECT_EQ(read_file(tmp.file("out.dat")), "earlier") << c.what;
        else
            EXPECT_FALSE(tmp.has("out.dat")) << c.what;
    }
}

TEST(rovaimport, help_and_version_come_before_anything_else)
{
    // Each list would be an error without the request in it: an unknown option, or one file name
    // where two are needed. The request wins wherever it stands, before or after the mistake, and
    // x.csv does not have to exist.
    const std::vector<std::string> asks[] = {{"--help"}, {"--sort", "--help"}, {"-h", "x.csv"}, {"--version"},
                                             {"x.csv", "--bogus", "--version"}};
    for (const auto& args : asks) {
        std::ostringstream out, err;
        EXPECT_EQ(rovaimport_run(args, out, err), 0) << args[0];
        EXPECT_EQ(err.str(), "") << args[0];
        bool version = std::find(args.begin(), args.end(), "--version") != args.end();
        // The version line is compared whole. For the help, rfind with position 0 can match only
        // at the very start, so this asks whether the text begins with the usage line and leaves
        // the rest of it free.
        if (version) EXPECT_EQ(out.str(), "rovaimport (ROVA suite) " + std::string(suite_version) + "\n");
        else EXPECT_EQ(out.str().rfind("Usage: rovaimport CSV DATA [options]\n", 0), 0u) << out.str();
    }
}

// A CSV name that is no plain file is refused without reading it (a device
// such as /dev/zero would never end).
TEST(rovaimport, inputs_that_are_not_plain_files)
{
    // One folder serves all three cases, which works because each of them must leave it as it was.
    temp_folder tmp;
    std::filesystem::create_directory(tmp.file("sheet"));
    // A folder, a device and a missing file each have a message of their own. The name /dev/zero
    // passes the checks made on the outputs, so the refusal has to come from the reading step,
    // before it asks for the content.
    const std::pair<std::string, std::string> cases[] = {
        {tmp.file("sheet"), tmp.file("sheet") + ": is a folder, not a file"},
        {"/dev/zero", "/dev/zero: is not a plain file (a device, pipe or socket)"},
        {tmp.file("none.csv"), tmp.file("none.csv") + ": cannot be opened: No such file or directory"},
    };
    for (const auto& [csv, message] : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(rovaimport_run({csv, tmp.file("out.dat")}, out, err), 1) << csv;
        EXPECT_EQ(err.str(), "rovaimport: " + message + "\n");
        // The folder made above is all that may be there: no data file and no temporary one, since
        // reading fails before save_files is reached.
        EXPECT_EQ(tmp.names(), std::vector<std::string>{"sheet"});
    }
}
