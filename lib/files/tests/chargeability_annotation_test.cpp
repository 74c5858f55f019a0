// SPDX-License-Identifier: Apache-2.0
// Apparent chargeabilities on the readings' lines and layer chargeabilities
// on the report's layer rows: written, read back, refused when they do not
// read, carried through the report; nothing changes where there are none.
#include <gtest/gtest.h>

#include "annotation.h"
#include "file_error.h"
#include "file_tags.h"
#include "free_format.h"
#include "report_read.h"
#include "report_write.h"
#include "sounding_file.h"
#include "text_lines.h"

namespace {

TEST(chargeability_annotation, written_and_read_back)
{
    struct row {
        float ma, ma_error;
        ip_unit unit;
        float error;
        const char* text;
    } rows[] = {
        {12.3f, 0.4f, ip_unit::mv_per_v, 0, "  ! ma=12.3 ma_err=0.4"},
        {0, 0, ip_unit::mv_per_v, 0, "  ! ma=0"},
        {-1.5f, 0, ip_unit::ms, 0.05f, "  ! err=0.05 ma=-1.5 ma_unit=ms"},
        {2.25f, 0.1f, ip_unit::percent, 0, "  ! ma=2.25 ma_err=0.1 ma_unit=%"},
    };
    for (const row& r : rows) {
        measurement m;
        m.has_ma = true;
        m.ma = r.ma;
        m.ma_error = r.ma_error;
        m.ma_unit = r.unit;
        m.error = r.error;
        EXPECT_EQ(measurement_annotation(m), r.text);
        measurement back;
        EXPECT_EQ(read_annotation(std::string("   12.00   1.00  ") + r.text, back), "") << r.text;
        EXPECT_TRUE(back.has_ma);
        EXPECT_EQ(back.ma, r.ma) << r.text;
        EXPECT_EQ(back.ma_error, r.ma_error) << r.text;
        EXPECT_EQ(back.ma_unit, r.unit) << r.text;
        EXPECT_EQ(back.error, r.error) << r.text;
    }
}

// Values that are not numbers, beyond the unit's full scale, units not
// known, and an error or unit without a chargeability are refused.
TEST(chargeability_annotation, refused_words)
{
    for (const char* line : {"1 2  ! ma=x", "1 2  ! ma=", "1 2  ! ma=nan", "1 2  ! ma=1200",
                             "1 2  ! ma=101 ma_unit=%", "1 2  ! ma=3 ma_err=-1",
                             "1 2  ! ma=3 ma_unit=mv", "1 2  ! ma_err=0.2", "1 2  ! ma_unit=ms"}) {
        measurement m;
        EXPECT_NE(read_annotation(line, m), "") << line;
    }
    measurement m;
    EXPECT_EQ(read_annotation("1 2  ! masked mad=3 ma=4", m), "");  // "mad=" is not known
    EXPECT_EQ(m.ma, 4.0f);
}

layer_model chargeable_model(ip_unit unit)
{
    layer_model model;
    model.nl = 3;
    model.d = {0, 2, 10};
    model.r = {0, 100, 10, 1000};
    model.has_m = true;
    model.m_unit = unit;
    model.m = {0, 5, 45.25f, 0};
    return model;
}

sounding chargeable_sounding(ip_unit unit)
{
    sounding s;
    s.n = 4;
    for (int i = 1; i <= 4; ++i) {
        measurement& m = s.m[static_cast<std::size_t>(i)];
        m.spacing = 1.5f * static_cast<float>(i);
        m.inner = 0.5f;
        m.observed = 50.0f + static_cast<float>(i);
        m.has_ma = i != 2;
        m.ma = 3.5f * static_cast<float>(i);
        m.ma_error = i == 3 ? 0.4f : 0.0f;
        m.ma_unit = unit;
    }
    return s;
}

// The report keeps every chargeability of the readings and of the layers,
// and its rows still read as a reader that knows none of them reads them.
TEST(chargeability_annotation, report_round_trip)
{
    for (ip_unit unit : {ip_unit::mv_per_v, ip_unit::percent}) {
        const layer_model model = chargeable_model(unit);
        const sounding s = chargeable_sounding(unit);
        const std::string text = report_text(array_kind::symmetric, model, s, 1.5f);
        if (unit == ip_unit::mv_per_v) {
            EXPECT_NE(text.find("     100.000  ! m=5\r\n"), std::string::npos) << text;
            EXPECT_NE(text.find("  ! ma=10.5 ma_err=0.4\r\n"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("  ! m=45.25 m_unit=%\r\n"), std::string::npos) << text;
        }
        text_file f = text_file_from_string("ip.crd", text);
        f.next = 1;
        report_contents back;
        ASSERT_TRUE(report_read_alone(f, back));
        EXPECT_TRUE(back.model.has_m);
        EXPECT_EQ(back.model.m_unit, unit);
        EXPECT_EQ(back.model.m, model.m);
        for (int i = 1; i <= 4; ++i) {
            const measurement& a = s.m[static_cast<std::size_t>(i)];
            const measurement& b = back.snd.m[static_cast<std::size_t>(i)];
            EXPECT_EQ(b.has_ma, a.has_ma) << i;
            if (!a.has_ma) continue;
            EXPECT_EQ(b.ma, a.ma) << i;
            EXPECT_EQ(b.ma_error, a.ma_error) << i;
            EXPECT_EQ(b.ma_unit, a.ma_unit) << i;
        }
        // Written again from what was read: the same bytes.
        EXPECT_EQ(report_text(array_kind::symmetric, back.model, back.snd, 1.5f), text);
        text_file plain = text_file_from_string("ip.crd", text);
        plain.next = 7;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(read_free(plain, 3, "a layer row").size(), 3u);
    }
}

TEST(chargeability_annotation, report_without_chargeability_unchanged)
{
    layer_model model = chargeable_model(ip_unit::mv_per_v);
    sounding s = chargeable_sounding(ip_unit::mv_per_v);
    model.has_m = false;
    for (int i = 1; i <= 4; ++i) s.m[static_cast<std::size_t>(i)].has_ma = false;
    const std::string text = report_text(array_kind::symmetric, model, s, 1.5f);
    EXPECT_EQ(text.find('!'), std::string::npos) << text;
}

TEST(chargeability_annotation, refused_in_files_with_line)
{
    // A layer chargeability at the unit's full scale or more, and readings
    // of two units in one sounding.
    const std::string text = report_text(array_kind::symmetric, chargeable_model(ip_unit::mv_per_v),
                                         chargeable_sounding(ip_unit::mv_per_v), 1.5f);
    struct bad {
        const char* from;
        const char* to;
        const char* said;
    } cases[] = {
        {"! m=5\r", "! m=1000\r", "ip.crd, line 8:"},
        {"! m=5\r", "! m=5 m_unit=V\r", "ip.crd, line 8:"},
        {"ma=14\r", "ma=14 ma_unit=ms\r", "ip.crd, line 20:"},
    };
    for (const bad& b : cases) {
        std::string t = text;
        const std::size_t at = t.find(b.from);
        ASSERT_NE(at, std::string::npos) << b.from;
        t.replace(at, std::string(b.from).size(), b.to);
        text_file f = text_file_from_string("ip.crd", t);
        f.next = 1;
        report_contents back;
        try {
            report_read_alone(f, back);
            ADD_FAILURE() << b.to;
        } catch (const file_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.said), std::string::npos) << e.what();
        }
    }
}

}  // namespace
