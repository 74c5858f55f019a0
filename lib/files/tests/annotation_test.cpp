// SPDX-License-Identifier: Apache-2.0
// The annotation of a measurement (error, mask, shift) written after its row and
// read back, alone and through the report.
#include <gtest/gtest.h>

#include "annotation.h"
#include "file_error.h"
#include "report_read.h"
#include "report_write.h"

namespace {

TEST(annotation, written_and_read_back)
{
    struct row {
        float error;
        bool masked;
        float shift;
        const char* text;
    } rows[] = {
        {0, false, 0, ""},
        {0, true, 0, "  ! masked"},
        {0.052f, false, 0, "  ! err=0.052"},
        {0.1f / 3, true, 0, "  ! err=0.033333335 masked"},
        {0, false, 1.62f, "  ! shifted=1.62"},
        {0.05f, false, 1.0f / 3, "  ! err=0.05 shifted=0.33333334"},
    };
    for (const row& r : rows) {
        measurement m;
        m.error = r.error;
        m.masked = r.masked;
        m.shift = r.shift;
        // The expected numbers are short texts that give the same float again (0.1f / 3 is
        // 0.033333335), so the checks below can compare exactly.
        EXPECT_EQ(measurement_annotation(m), r.text);
        measurement back;
        // The reader gets the whole row with its numbers in front. An empty return means nothing
        // was refused.
        EXPECT_EQ(read_annotation(std::string("   12.00   1.00  ") + r.text, back), "");
        EXPECT_EQ(back.error, r.error) << r.text;
        EXPECT_EQ(back.masked, r.masked) << r.text;
        EXPECT_EQ(back.shift, r.shift) << r.text;
    }
}

// A comma parts words as a blank does, and no blank is needed after the exclamation mark. A known
// word without a usable value refuses the row: err=2 and err=-0.1 are numbers, yet out of range.
TEST(annotation, words_read)
{
    struct row {
        const char* line;
        float error;
        bool masked;
        float shift;
        bool refused;
    } rows[] = {
        {"  1.0  2.0", 0, false, 0, false},
        {"  1.0  2.0  !", 0, false, 0, false},
        {"  1.0  2.0  ! masked seen-twice", 0, true, 0, false},  // unknown words passed over
        {"  1.0  2.0  !masked,err=0.5", 0.5f, true, 0, false},
        {"  1.0  2.0  ! err=x", 0, false, 0, true},
        {"  1.0  2.0  ! err=-0.1", 0, false, 0, true},
        {"  1.0  2.0  ! err=2", 0, false, 0, true},
        {"  1.0  2.0  ! err=", 0, false, 0, true},
        {"  1.0  2.0  ! shifted=0.8 err=0.1", 0.1f, false, 0.8f, false},
        {"  1.0  2.0  ! shifted=0", 0, false, 0, true},
        {"  1.0  2.0  ! shifted=-2", 0, false, 0, true},
        {"  1.0  2.0  ! shifted=inf", 0, false, 0, true},
        {"  1.0  2.0  ! shifted=", 0, false, 0, true},
    };
    for (const row& r : rows) {
        measurement m;
        // A non-empty return is the refusal. The fields are checked after it too: a refused value
        // such as err=2 must leave error at 0.
        EXPECT_EQ(!read_annotation(r.line, m).empty(), r.refused) << r.line;
        EXPECT_EQ(m.error, r.error) << r.line;
        EXPECT_EQ(m.masked, r.masked) << r.line;
        EXPECT_EQ(m.shift, r.shift) << r.line;
    }
}

// A report keeps its masks and errors: the rows carry them, the RMS line
// says how many readings the misfit used, and both readers read them back
// with the numbers unchanged. Without masks the RMS line is as it always was.
TEST(annotation, report_round_trip)
{
    layer_model model;
    model.nl = 3;
    model.d = {0, 2, 10};
    model.r = {0, 100, 10, 1000};
    sounding s;
    s.n = 4;
    for (int i = 1; i <= 4; ++i) {
        measurement& m = s.m[static_cast<std::size_t>(i)];
        m.spacing = 1.5f * static_cast<float>(i);
        m.inner = 0.5f;
        m.observed = 50.0f + static_cast<float>(i);
        m.calculated = 49.0f;
    }
    s.m[2].masked = true;
    s.m[3].error = 0.05f;
    s.m[4].masked = true;
    s.m[4].error = 0.2f;
    const std::string text = report_text(array_kind::symmetric, model, s, 1.5f);
    EXPECT_NE(text.find("  ! masked\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  ! err=0.2 masked\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     RMS VALUE:     1.5  ! used=2\r\n"), std::string::npos) << text;

    text_file f = text_file_from_string("masked.crd", text);
    f.next = 1;
    report_contents back;
    ASSERT_TRUE(report_read_alone(f, back));
    EXPECT_EQ(back.rms_text, "1.5");
    for (int i = 1; i <= 4; ++i) {
        const measurement& a = s.m[static_cast<std::size_t>(i)];
        const measurement& b = back.snd.m[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.masked, a.masked) << i;
        EXPECT_EQ(b.error, a.error) << i;
        EXPECT_EQ(b.observed, a.observed) << i;
    }

    s = back.snd;
    for (int i = 1; i <= 4; ++i) s.m[static_cast<std::size_t>(i)].masked = false;
    EXPECT_NE(report_text(array_kind::symmetric, model, s, 1.5f).find("     RMS VALUE:     1.5\r\n"), std::string::npos);

    text_file bad = text_file_from_string(
        "bad.crd", text.substr(0, text.find("  ! masked")) + "  ! err=x" +
                       text.substr(text.find("  ! masked") + 10));
    bad.next = 1;
    EXPECT_THROW(report_read_alone(bad, back), file_error);
}

}  // namespace
