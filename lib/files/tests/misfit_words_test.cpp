// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "misfit_words.h"
#include "report_read.h"
#include "report_write.h"
#include "text_lines.h"

namespace {

TEST(MisfitWords, TheTwoFormsAndTheirReportWords)
{
    fit_misfit w{true, true, 0.9812, 3};
    EXPECT_EQ(misfit_text("1.43", w),
              "RMS 1.43 %, weighted misfit 0.98 (chi-square per reading, error floor 3 %)");
    EXPECT_EQ(rms_line_words(w), "chi2=0.9812 floor=3");
    w.floor_percent = 2.5;
    w.chi2 = 1321.4;
    EXPECT_EQ(rms_line_words(w), "chi2=1321 floor=2.5");
    const fit_misfit plain{true, false, 0, 0};
    EXPECT_EQ(misfit_text("16.6", plain), "RMS 16.6 % (unweighted)");
    EXPECT_EQ(rms_line_words(plain), "unweighted");
}

TEST(MisfitWords, ReadBackFromTheRmsLinePassingOverOtherWords)
{
    const fit_misfit a = read_rms_line_words("     RMS VALUE:     1.5  ! used=2 chi2=0.98 floor=3 later=1");
    EXPECT_TRUE(a.known && a.weighted);
    EXPECT_DOUBLE_EQ(a.chi2, 0.98);
    EXPECT_DOUBLE_EQ(a.floor_percent, 3);
    EXPECT_TRUE(read_rms_line_words("     RMS VALUE:     1.5  ! unweighted").known);
    EXPECT_FALSE(read_rms_line_words("     RMS VALUE:     1.5  ! used=2").known);
    EXPECT_FALSE(read_rms_line_words("     RMS VALUE:     1.5").known);
    EXPECT_FALSE(read_rms_line_words("     RMS VALUE:     1.5  ! chi2=x floor=3").known);
}

TEST(MisfitWords, ReportWithTheWordsReadsAsBefore)
{
    layer_model model;
    model.nl = 2;
    model.r[1] = 10;
    model.r[2] = 100;
    model.d[1] = 5;
    sounding s;
    s.n = 3;
    for (int i = 1; i <= 3; ++i) {
        measurement& m = s.m[static_cast<std::size_t>(i)];
        m.spacing = 2.0f * static_cast<float>(i);
        m.inner = 0.5f;
        m.observed = 20.0f + static_cast<float>(i);
        m.calculated = 20.0f;
    }
    s.m[2].masked = true;
    const std::string text = report_text(array_kind::symmetric, model, s, 4.2f, {}, "chi2=1.2 floor=3");
    EXPECT_NE(text.find("     RMS VALUE:     4.2  ! used=2 chi2=1.2 floor=3\r\n"), std::string::npos) << text;
    s.m[2].masked = false;
    EXPECT_NE(report_text(array_kind::symmetric, model, s, 4.2f, {}, "unweighted").find("     RMS VALUE:     4.2  ! unweighted\r\n"),
              std::string::npos);
    text_file f = text_file_from_string("w.crd", text);
    f.next = 1;
    report_contents back;
    ASSERT_TRUE(report_read_alone(f, back));
    EXPECT_EQ(back.rms_text, "4.2");
    EXPECT_EQ(back.snd.n, 3);
}

}  // namespace
