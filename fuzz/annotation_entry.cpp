// SPDX-License-Identifier: Apache-2.0
// The annotations of the readings and the report round trip: a report the
// reader accepts (its rows' annotations included), written again as rova
// writes it at QUIT, reads back; and that report is a fixed point, written
// once more from what it reads back byte for byte the same, its errors,
// masks and shifts kept.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "annotation.h"
#include "file_error.h"
#include "file_tags.h"
#include "fuzz_entries.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"
#include "stored_report.h"
#include "text_lines.h"

namespace {

// The report of what was read, written as at QUIT: the values as the
// report stores them, the calculated values and the misfit computed from
// them.
std::string quit_text(const report_contents& r)
{
    layer_model model = r.model;
    sounding values = r.snd;
    stored_report(r.array_type, r.model, r.snd, model, values);
    settings set;
    set.array_type = r.array_type;
    set.rms_method = 1;
    float rms = 0;
    report_values(set, model, values, rms);
    return report_text(r.array_type, model, values, rms);
}

bool read_text(const std::string& text, report_contents& out)
{
    text_file f = text_file_from_string("fuzz.crd", text);
    const text_line tag = require_line(f, "the file tag");
    if (!has_tag(tag.text, report_tag)) return false;
    return report_read_alone(f, out);
}

[[noreturn]] void fault(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

int fuzz_annotation_report(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Any line's annotation is read or refused with a message.
    measurement m;
    (void)read_annotation(text, m);
    if (!measurement_annotation(m).empty()) {
        measurement again;
        if (!read_annotation(measurement_annotation(m), again).empty() ||
            measurement_annotation(again) != measurement_annotation(m))
            fault("an annotation does not read back: ", measurement_annotation(m));
    }
    report_contents first;
    try {
        if (!read_text(text, first)) return 0;
    } catch (const file_error&) {
        return 0;
    }
    const std::string written = quit_text(first);
    if (!report_text_problem(written, first.array_type, first.model.nl).empty()) return 0;
    report_contents back;
    try {
        if (!read_text(written, back)) fault("the written report lost its tag or array", "");
    } catch (const file_error& e) {
        fault("the written report does not read back: ", e.what());
    }
    if (quit_text(back) != written) fault("the report is not a fixed point", "");
    for (int i = 1; i <= first.snd.n; ++i) {
        const measurement& a = first.snd.m[static_cast<std::size_t>(i)];
        const measurement& b = back.snd.m[static_cast<std::size_t>(i)];
        if (measurement_annotation(a) != measurement_annotation(b))
            fault("an annotation changed: ", measurement_annotation(a) + " / " + measurement_annotation(b));
    }
    return 0;
}
