// SPDX-License-Identifier: Apache-2.0
// The real rovaplot: the three formats show the same figure (SVG and PDF
// rendered back to pixels by rsvg-convert and pdftoppm), every array type
// and size of report, and every failure with its message and no picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "picture_probe.h"

namespace {

// The layout measures text in this process too: the font caches go when the
// tests are done, as at the end of a run (leak checkers look).
struct font_caches : ::testing::Environment {
    void TearDown() override { release_font_caches(); }
};
// GoogleTest takes ownership of the object and deletes it itself. The initialiser of this constant
// registers it before main starts the tests, so no main of our own is needed; the pointer is kept
// only to have something to initialise.
const auto* const font_caches_released = ::testing::AddGlobalTestEnvironment(new font_caches);

// The status stays -1 when the shell could not be started or did not exit normally, so it matches
// neither 0 nor 1 and such a run fails the checks of both success and failure.
struct exe_result {
    int status = -1;
    std::string out, err;
};

// Runs one shell command inside the folder and returns its exit status and both output streams.
// The streams pass through two files in that same folder, which are gone again on return, so a
// test that lists the folder sees only what the command itself made.
exe_result run(const temp_folder& folder, const std::string& command)
{
    // The command is pasted in as it stands, so callers can use shell syntax: a title made by
    // $(printf ...) or a variable set in front of the program. The redirections belong to what
    // follows the last &&, so a command should be a single program call.
    std::string line = "cd '" + folder.path + "' && " + command + " > stdout.txt 2> stderr.txt";
    int raw = std::system(line.c_str());
    exe_result r;
    // std::system gives a wait status, not the exit code: on Linux an exit with 1 comes back as
    // 256, and WEXITSTATUS turns it into 1 again.
    if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    r.out = read_file(folder.file("stdout.txt"));
    r.err = read_file(folder.file("stderr.txt"));
    std::filesystem::remove(folder.file("stdout.txt"));
    std::filesystem::remove(folder.file("stderr.txt"));
    return r;
}

exe_result rovaplot(const temp_folder& folder, const std::string& args)
{
    return run(folder, std::string("'") + ROVAPLOT_EXE + "' " + args);
}

// These reports belong to rova's own tests. Renewing them there also changes what is drawn here,
// and the texts replaced or expected below must still be found in them.
std::string golden_report(const std::string& name)
{
    return read_file(std::string(ROVA_SOURCE_DIR) + "/programs/rova/tests/golden/" + name);
}

// Two interface depths and three resistivities. Both steps between the layers are large (150 to
// 15, 15 to 800), which gives look two long risers to find.
const layer_model fixture_model = model_of({3, 25}, {150, 15, 800});
// The same index goes to schlumberger_readings when the report is made and to look when the marker
// is searched, so the two must not drift apart.
constexpr int outlier = 9;

struct positions {
    found marker, riser1, riser2;
};

// Finds the marker of one reading and the two vertical steps of the layer model in a picture. Each
// is searched near the place the layout gives for it, so the layout must be of the same report and
// pixel size as the picture.
positions look(const png_pixels& png, const figure_data& f, const figure_layout& l)
{
    const measurement& m = f.snd.m[outlier];
    // The geometric mean of two neighbouring resistivities is the middle of their step on a
    // logarithmic axis, away from the horizontal lines at both ends. For the fixture, row 1 lies
    // at sqrt(150 * 15) = 47.4 and row 2 at sqrt(15 * 800) = 109.5.
    auto row = [&](int i) {
        return expected_row(l, f, std::sqrt(static_cast<double>(f.model.r[static_cast<std::size_t>(i)]) *
                                            f.model.r[static_cast<std::size_t>(i + 1)]));
    };
    return {observed_marker_near(png, expected_column(l, f, m.spacing), expected_row(l, f, m.observed), l.scale),
            riser_near(png, expected_column(l, f, f.model.d[1]), row(1)),
            riser_near(png, expected_column(l, f, f.model.d[2]), row(2))};
}

}  // namespace

TEST(rovaplot_e2e, svg_and_pdf_show_what_the_png_shows)
{
    // The PNG is the reference: its marker is checked against the layout, then the other two
    // formats, turned back to pixels, are checked against the PNG. The test needs xmllint,
    // rsvg-convert and pdftoppm on the path; a tool that is not found gives a non-zero status and
    // fails it.
    temp_folder tmp;
    std::string report = make_report(3, fixture_model, schlumberger_readings(fixture_model, outlier));
    write_file(tmp.file("r.crd"), report);
    // One point a pixel in every format, so the three have one layout.
    for (const char* out : {"f.png", "f.svg", "f.pdf"}) {
        exe_result r = rovaplot(tmp, std::string("r.crd --size 800x600 --dpi 72 ") + out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(run(tmp, "xmllint --noout f.svg").status, 0) << "the SVG is not well-formed XML";
    // The white ground fills whatever the SVG leaves unpainted, so the searches meet the same
    // paper colour as in the PNG.
    ASSERT_EQ(run(tmp, "rsvg-convert -w 800 -h 600 -b white -f png -o svg.png f.svg").status, 0);
    // At 72 dots an inch a point becomes one pixel, so the page comes back as 800 x 600. With
    // -singlefile the output is pdf.png, without a page number in its name.
    ASSERT_EQ(run(tmp, "pdftoppm -r 72 -singlefile -png f.pdf pdf").status, 0);

    // The layout is worked out again in this process from the same report text, report name and
    // size as the command had; it tells look where to search.
    plot_options o;
    o.report = "r.crd";
    figure_data f = make_figure_data(read_report_text(report), o, nullptr);
    figure_layout l = layout_figure(f, 800, 600);
    auto png = read_png(tmp.file("f.png"));
    ASSERT_TRUE(png.has_value());
    positions want = look(*png, f, l);
    ASSERT_TRUE(want.marker.any && want.riser1.any && want.riser2.any);
    // Comparing the formats with each other would also pass if all three were shifted alike. This
    // ties the PNG's marker to the column computed from the reading's spacing.
    EXPECT_NEAR(want.marker.x, expected_column(l, f, f.snd.m[outlier].spacing), 1.0);
    for (const char* name : {"svg.png", "pdf.png"}) {
        SCOPED_TRACE(name);
        auto back = read_png(tmp.file(name));
        ASSERT_TRUE(back.has_value());
        // Positions are compared pixel for pixel, which means something only when both pictures
        // have the same size.
        ASSERT_EQ(back->width, 800);
        ASSERT_EQ(back->height, 600);
        positions got = look(*back, f, l);
        ASSERT_TRUE(got.marker.any && got.riser1.any && got.riser2.any);
        EXPECT_NEAR(got.marker.x, want.marker.x, 1.0);
        EXPECT_NEAR(got.marker.y, want.marker.y, 1.0);
        EXPECT_NEAR(got.riser1.x, want.riser1.x, 1.0);
        EXPECT_NEAR(got.riser2.x, want.riser2.x, 1.0);
    }
}

// Reports of every array type, of 3 to 10 layers and of 250 readings, in
// every format and a few sizes, with and without equivalence ranges.
namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TEST(rovaplot_e2e, every_array_type_and_report_size)
{
    sounding many;
    for (int i = 1; i <= max_measurements; ++i) {
        measurement& m = many.m[static_cast<std::size_t>(++many.n)];
        m.spacing = std::pow(10.0f, 0.01f * static_cast<float>(i));
        m.observed = 50 + static_cast<float>(i % 7);
    }
    struct row {
        std::string name, report, args;
        int width, height;
        bool too_small = false;  // the text does not fit: a warning
    } rows[] = {
        {"pole-pole, 5 layers", golden_report("report_pole_pole_nl5.crd"), "", 945, 709},
        {"dipole-dipole, 10 layers", golden_report("report_dipole_dipole_nl10.crd"), "--size 1024x768 --dpi 96", 1024, 768},
        {"Wenner, 3 layers", golden_report("report_wenner_nl3.crd"), "--title 'Line 7, station 12'", 945, 709},
        {"four-pole, 5 layers", golden_report("report_four_pole_nl5.crd"), "--size 300x200", 300, 200, true},
        {"Schlumberger, 25 readings", golden_report("report_schlumberger_25.crd"), "--x-range 0.5 2000 --y-range 5 5000 --size 6x4.5in --dpi 100", 600, 450},
        {"pole-pole, 250 readings", make_report(1, model_of({2, 10}, {40, 90, 20}), many), "", 945, 709},
        {"Schlumberger, 2 layers, values in exponent form, annotations",
         read_file(std::string(ROVA_SOURCE_DIR) + "/programs/rovagrf/tests/golden/type3_2layers_marks.crd"), "",
         945, 709},
        // A title that is not UTF-8, axes shorter than two decades.
        {"Schlumberger, a Latin-1 title", golden_report("report_schlumberger_25.crd"),
         "--title \"$(printf 'Caf\\351 7')\" --x-range 3 40 --y-range 30 200", 945, 709},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        temp_folder tmp;
        write_file(tmp.file("r.crd"), r.report);
        for (const char* out : {"f.png", "f.svg", "f.pdf"}) {
            exe_result e = rovaplot(tmp, "r.crd " + std::string(out) + " " + r.args);
            ASSERT_EQ(e.status, 0) << out << ": " << e.err;
            EXPECT_EQ(e.out, "");
            // A picture too small for the whole panel leaves parts of it out,
            // each named in a warning; never the plot.
            if (!r.too_small) {
                EXPECT_EQ(e.err, "");
            } else {
                EXPECT_NE(e.err, "");
                for (const std::string& line : lines_of(e.err))
                    EXPECT_TRUE(line.rfind("rovaplot: warning: the ", 0) == 0 &&
                                line.find(" is left out; a larger --size or a smaller --font-size gives room") !=
                                    std::string::npos)
                        << line;
            }
        }
        auto png = read_png(tmp.file("f.png"));
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(png->width, r.width);
        EXPECT_EQ(png->height, r.height);
        EXPECT_EQ(run(tmp, "xmllint --noout f.svg").status, 0);
        EXPECT_EQ(read_file(tmp.file("f.pdf")).substr(0, 5), "%PDF-");
        EXPECT_EQ(tmp.names(), (std::vector<std::string>{"f.pdf", "f.png", "f.svg", "r.crd"}));
    }

    // Equivalence ranges shade the picture; the table's value rows name the model.
    temp_folder tmp;
    write_file(tmp.file("r.crd"), golden_report("report_wenner_nl3.crd"));
    write_file(tmp.file("t.tsv"), "parameter\tvalue\tlow\thigh\theld\n"
                                  "r1\t250\t200\t300\tno\nr2\t250\t250\t250\tyes\nr3\t250\t180\t400\tno\n"
                                  "d1\t3\t2.5\t3.8\tno\nd2\t9\t7\t12\tno\n");
    ASSERT_EQ(rovaplot(tmp, "r.crd plain.png").status, 0);
    exe_result e = rovaplot(tmp, "--ranges t.tsv r.crd shaded.png");
    ASSERT_EQ(e.status, 0) << e.err;
    auto plain = read_png(tmp.file("plain.png")), shaded = read_png(tmp.file("shaded.png"));
    ASSERT_TRUE(plain && shaded);
    int grey_plain = 0, grey_shaded = 0;
    for (std::size_t k = 0; k < plain->pixels.size(); ++k) {
        auto grey = [](rgb c) { return c.r == c.g && c.g == c.b && c.r > 150 && c.r < 215; };
        grey_plain += grey(plain->pixels[k]);
        grey_shaded += grey(shaded->pixels[k]);
    }
    EXPECT_GT(grey_shaded, grey_plain + 1000) << "no shaded bands";
}

// Every failure: status 1, one line naming the problem, no picture and no
// temporary file left.
TEST(rovaplot_e2e, failures_leave_no_picture)
{
    std::string good = golden_report("report_schlumberger_25.crd");
    // The text must contain what is to be replaced: otherwise find gives npos and
    // std::string::replace throws, so a changed golden report fails the test instead of being
    // drawn undamaged. The replacements used have the length of the original, which keeps the
    // report's columns in place.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    std::string damaged = replace(good, "  100.00 ", "  1x0.00 ");
    // The last row gives no --dpi, so the default of 150 applies: 100 in * 150 = 15000 pixels,
    // past the limit of 10000, and 50 in * 150 = 7500.
    struct row {
        std::string report, args, message;
    } rows[] = {
        {damaged, "r.crd f.png", ""},  // rova's message, below
        {good, "r.crd f.jpg", "the picture f.jpg has an unknown extension; the supported ones are .png, .svg and .pdf"},
        {good, "r.crd f", "the picture f has an unknown extension; the supported ones are .png, .svg and .pdf"},
        {good, "r.crd no/such/f.png", "the picture no/such/f.png cannot be created: there is no folder no/such"},
        {good, "nothing.crd f.png", "nothing.crd: cannot be opened: No such file or directory"},
        {replace(good, "ROVAOUTP", "ROVAINPT"), "r.crd f.svg",
         "r.crd: not an interpretation report (line 1 should hold the tag ROVAOUTP in columns 7-14)"},
        {replace(good, "Type of Array |   3", "Type of Array |   7"), "r.crd f.pdf", "There is Error in Input Type or Array Type"},
        {good, "r.crd f.png --ranges t.tsv", "t.tsv, line 2: the table holds 0 resistivities and 0 depths; the report's model of 5 layers needs 5 and 4"},
        {good, "r.crd sub", "the picture sub has an unknown extension; the supported ones are .png, .svg and .pdf"},
        {good, "r.crd sub.png", "the picture sub.png is a folder, not a file"},
        {good, "r.crd f.png --sounding none.crd", "none.crd: cannot be opened: No such file or directory"},
        {good, "r.crd f.png --sounding t.tsv",
         "t.tsv: not a sounding data file (line 1 should hold the tag ROVAINPT in columns 7-14)"},
        {good, "r.crd f.png --size 100x50in", "--size gives a picture of 15000 x 7500 pixels; each side must be from 1 to 10000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args);
        temp_folder tmp;
        write_file(tmp.file("r.crd"), r.report);
        write_file(tmp.file("t.tsv"), "parameter\tvalue\tlow\thigh\theld\n\n");
        // Two folders, one with a picture's extension and one without. The plain one is refused
        // for its extension, the other for being a folder, which shows that the extension is
        // looked at first.
        std::filesystem::create_directory(tmp.file("sub.png"));
        std::filesystem::create_directory(tmp.file("sub"));
        // Taken after all the set-up, so the comparison at the end of the loop sees only what the
        // program left behind or removed.
        std::vector<std::string> before = tmp.names();
        exe_result e = rovaplot(tmp, r.args);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.out, "");
        std::string message = r.message;
        // The wording is taken from rova at run time instead of being copied here, so the two
        // programs must report a damaged report in the same words.
        if (message.empty()) {
            // What rova says of the same report, with its matching form file.
            std::filesystem::copy_file(std::string(ROVA_SOURCE_DIR) + "/examples/form_schlumberger.crd",
                                       tmp.file("form.crd"));
            // DISPLAY is emptied for this command alone, so rova finds no X display to open. An
            // out.crd left behind by it would also fail the folder comparison below.
            exe_result rova = run(tmp, std::string("DISPLAY= '") + ROVA_EXE + "' r.crd out.crd form.crd");
            std::filesystem::remove(tmp.file("form.crd"));
            EXPECT_EQ(rova.status, 1);
            // Must stop the test on a mismatch, since the cut on the next line relies on this
            // prefix and on a closing newline.
            ASSERT_EQ(rova.err.rfind("rova: r.crd, line ", 0), 0u) << rova.err;
            // Drops the 6 characters of "rova: " and the final newline, 7 in all.
            message = rova.err.substr(6, rova.err.size() - 7);
        }
        EXPECT_EQ(e.err, "rovaplot: " + message + "\n");
        EXPECT_EQ(tmp.names(), before);
    }

    // A picture that would replace the report it is drawn from, by name or
    // through a link, or the ranges table.
    temp_folder tmp;
    // The report carries a picture's extension, so that naming it as the output passes the
    // extension check and reaches the check for the same file.
    write_file(tmp.file("r.png"), good);
    // Neither a full ranges table nor a sounding, yet both rows below expect the message about
    // replacing it: the names must be compared before the contents are judged.
    write_file(tmp.file("t.pdf"), "parameter\tvalue\tlow\thigh\theld\n");
    // The target is relative to the link's own folder. The names differ, so only a comparison of
    // the files themselves can tell that this is the report.
    std::filesystem::create_symlink("r.png", tmp.file("link.svg"));
    struct same_row {
        const char *args, *message;
    } same[] = {
        {"r.png r.png", "the picture r.png is the report r.png; writing it would replace the report"},
        {"r.png link.svg", "the picture link.svg is the report r.png; writing it would replace the report"},
        {"r.png t.pdf --ranges t.pdf", "the picture t.pdf is the ranges table t.pdf; writing it would replace the table"},
        {"r.png t.pdf --sounding t.pdf", "the picture t.pdf is the sounding t.pdf; writing it would replace the sounding"},
    };
    for (const same_row& r : same) {
        exe_result e = rovaplot(tmp, r.args);
        EXPECT_EQ(e.status, 1) << r.args;
        EXPECT_EQ(e.err, std::string("rovaplot: ") + r.message + "\n");
    }
    EXPECT_EQ(read_file(tmp.file("r.png")), good);
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"link.svg", "r.png", "t.pdf"}));

    // The ranges table of another fit of five layers: its ranges are not
    // drawn around this model's layers.
    temp_folder other;
    write_file(other.file("r.crd"), good);
    // The numbers of resistivities and depths are right for five layers, so the count check passes
    // and the values are compared: r2 is 83 here and 20 in the report.
    write_file(other.file("other.tsv"), "parameter\tvalue\tlow\thigh\theld\tat bound\n"
                                        "r1\t100\t90\t110\tno\tno\n"
                                        "r2\t83\t72.8\t93.7\tno\tno\n"
                                        "r3\t300\t250\t380\tno\tno\n"
                                        "r4\t50\t40\t65\tno\tno\n"
                                        "r5\t1000\t800\t1300\tno\tno\n"
                                        "d1\t2\t2\t2\tyes\tno\n"
                                        "d2\t5\t4.5\t5.5\tno\tno\n"
                                        "d3\t12\t10\t14\tno\tno\n"
                                        "d4\t30\t25\t36\tno\tno\n");
    exe_result e = rovaplot(other, "r.crd f.png --ranges other.tsv");
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "rovaplot: the ranges table other.tsv is not of the fit of the report r.crd: r2 is 83.0 "
                     "in the table and 20.000 in the report; give the table written with this report\n");
    EXPECT_EQ(other.names(), (std::vector<std::string>{"other.tsv", "r.crd"}));
}

TEST(rovaplot_e2e, help_version_and_unknown_options)
{
    temp_folder tmp;
    // The report does not exist and no output is named; --help must be answered before either
    // matters.
    exe_result help = rovaplot(tmp, "r.crd --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(help.out.rfind("Usage: rovaplot REPORT OUTPUT", 0), 0u) << help.out;
    for (const char* option : {"--size", "--dpi", "--font-size", "--x-range", "--y-range", "--x-axis", "--title",
                               "--sounding", "--ranges", "-h, --help", "-V, --version"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;

    // The unknown option after --version must not turn the answer into an error.
    exe_result version = rovaplot(tmp, "--version --bogus");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("rovaplot (ROVA suite) ") + ROVA_VERSION + "\n");

    exe_result bad = rovaplot(tmp, "--bogus r.crd f.png");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    // Compares the first line with its newline. Without a newline, npos + 1 is 0 and the empty
    // piece fails the comparison.
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n') + 1), "rovaplot: unknown option '--bogus'\n");
    EXPECT_NE(bad.err.find("\nUsage: rovaplot REPORT OUTPUT"), std::string::npos) << bad.err;
    EXPECT_TRUE(tmp.names().empty());
}

namespace {

// The words of a PDF with their boxes, as pdftotext -bbox gives them.
std::vector<pdf_word> pdf_words(const temp_folder& tmp, const std::string& pdf)
{
    std::vector<pdf_word> words = pdf_word_boxes(tmp.file(pdf), tmp.file("words.html"));
    std::filesystem::remove(tmp.file("words.html"));
    return words;
}

}  // namespace

// Text is set in points whatever the size of the picture: the smallest text
// is the body size asked for, the title larger, and every word inside the
// page; the caption, the axis titles and the legend say what is drawn.
TEST(rovaplot_e2e, text_in_points_at_any_size)
{
    temp_folder tmp;
    write_file(tmp.file("r.crd"), golden_report("report_schlumberger_25.crd"));
    struct row {
        const char* args;
        double body, width, height;  // points
    } rows[] = {
        {"--size 8x7cm --font-size 7", 7, 226.8, 198.4},
        {"--size 80x60mm --font-size 6", 6, 226.8, 170.1},
        {"", 9, 453.5, 340.2},
        {"--size 453x340", 9, 453, 340},
        {"--size 6x4.5in --font-size 10", 10, 432, 324},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args);
        ASSERT_EQ(rovaplot(tmp, std::string("r.crd f.pdf ") + r.args).status, 0);
        std::vector<pdf_word> words = pdf_words(tmp, "f.pdf");
        ASSERT_GT(words.size(), 20u);
        double smallest = HUGE_VAL, largest = 0;
        for (const pdf_word& w : words) {
            EXPECT_GE(w.x0, 0) << w.text;
            EXPECT_GE(w.y0, 0) << w.text;
            EXPECT_LE(w.x1, r.width + 0.5) << w.text;
            EXPECT_LE(w.y1, r.height + 0.5) << w.text;
            std::size_t characters = 0;
            for (unsigned char c : w.text) characters += (c & 0xc0) != 0x80;
            if (characters < 3) continue;
            smallest = std::min(smallest, word_size(w));
            largest = std::max(largest, word_size(w));
        }
        // The legend and the table a little smaller than the body, not under 6 pt.
        EXPECT_GE(smallest, std::min(r.body, std::max(6.0, 0.85 * r.body)) - 0.05);
        EXPECT_LE(smallest, r.body + 0.05);
        EXPECT_NEAR(largest, 1.3 * r.body, 0.1) << "the title";
    }

    // What the axes, the caption and the legend say, as the PDF's text.
    write_file(tmp.file("s.crd"), "******ROVAINPT******\r\nVES 12, line 7, 2026-05-02             25\r\n"
                                  "Field sheet 7/12, crew B\r\n\r\n\r\n AB/2 MN/2 rho\r\n (m) (m) (ohm-m)\r\n");
    ASSERT_EQ(rovaplot(tmp, "r.crd f.pdf --sounding s.crd").status, 0);
    ASSERT_EQ(run(tmp, "pdftotext -raw f.pdf f.txt").status, 0);
    // The words in order, one blank between them (turned text comes a word
    // a line).
    std::string text;
    for (char c : read_file(tmp.file("f.txt"))) {
        bool blank = c == '\n' || c == ' ';
        if (!blank) text += c;
        else if (!text.empty() && text.back() != ' ') text += ' ';
    }
    for (const char* want : {"VES 12, line 7, 2026-05-02", "Field sheet 7/12, crew B.", "AB/2 (m)", "depth (m)",
                             "apparent resistivity (ohm-m)", "resistivity (ohm-m)", "Schlumberger array, readings: 25 used, 0 masked.",
                             "observed", "calculated", "layer model", "model curve", "beyond the DOI"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    EXPECT_EQ(text.find("Field sheet", text.find("Field sheet") + 1), std::string::npos) << "the notes once";
    EXPECT_EQ(text.find("AB/2 MN/2 rho"), std::string::npos) << "the sounding's column headings are not a caption";
}
