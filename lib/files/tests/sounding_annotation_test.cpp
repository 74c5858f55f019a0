// SPDX-License-Identifier: Apache-2.0
// The annotations of a sounding data file: written after a reading's numbers,
// read back, carried on into the report, and passed over by a plain
// free-format read.
#include <gtest/gtest.h>

#include "file_tags.h"
#include "free_format.h"
#include "report_read.h"
#include "report_write.h"
#include "sounding_file.h"
#include "sounding_write.h"
#include "text_lines.h"

// A sounding data file with annotations: the reader takes them, the rows without
// annotations are written as before, and the report written from the sounding
// carries them on, so that a continuation keeps them.
TEST(sounding_annotation, sounding_file_to_report_and_back)
{
    sounding_data d;
    d.title = "marks";
    d.array_type = array_kind::symmetric;
    d.rows = {{10, 1, 120}, {20, 1, 150}, {40, 5, 300}};
    d.errors = {0.052f, 0};
    d.masked = {false, false, true};
    std::string text = sounding_text(d);
    EXPECT_NE(text.find("       120.0  ! err=0.052\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("       150.0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("       300.0  ! masked\r\n"), std::string::npos) << text;

    text_file f = text_file_from_string("marks.dat", text);
    text_line tag;
    read_line(f, tag);
    sounding s;
    ASSERT_TRUE(sounding_read(f, 2, array_kind::symmetric, s));
    ASSERT_EQ(s.n, 3);
    EXPECT_EQ(s.m[1].error, 0.052f);
    EXPECT_FALSE(s.m[1].masked);
    EXPECT_EQ(s.m[2].error, 0.0f);
    EXPECT_TRUE(s.m[3].masked);

    for (const array_kind array_type : {array_kind::pole_pole, array_kind::symmetric, array_kind::four_pole}) {
        sounding r = s;
        if (array_type == array_kind::four_pole)
            for (int i = 1; i <= 3; ++i) {
                measurement& m = r.m[static_cast<std::size_t>(i)];
                m.c_plus = 0, m.c_minus = 2 * m.spacing, m.p_plus = m.spacing - 1,
                m.p_minus = m.spacing + 1;
            }
        layer_model model;
        model.nl = 3;
        model.d = {0, 2, 5};
        model.r = {0, 100, 20, 300};
        std::string report = report_text(array_type, model, r, 1.0f);
        text_file rf = text_file_from_string("marks.crd", report);
        read_line(rf, tag);
        report_contents back;
        ASSERT_TRUE(report_read_alone(rf, back)) << report;
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(back.snd.m[static_cast<std::size_t>(i)].error, r.m[static_cast<std::size_t>(i)].error);
            EXPECT_EQ(back.snd.m[static_cast<std::size_t>(i)].masked, r.m[static_cast<std::size_t>(i)].masked);
        }
        // The numbers of each row read as a reader without marks reads them.
        text_file plain = text_file_from_string("marks.crd", report);
        plain.next = 13 + model.nl;
        int count = array_type == array_kind::pole_pole ? 3 : array_type == array_kind::four_pole ? 7 : 4;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(read_free(plain, count, "a row").size(), static_cast<std::size_t>(count));
        EXPECT_EQ(plain.lines[static_cast<std::size_t>(plain.next)].substr(0, 5), "*****");
    }
}
