// SPDX-License-Identifier: Apache-2.0
// The readers of the files library: the sounding data file and the earlier
// report as rova reads them. What a reader accepts, the computation must be
// able to use: every calculated value of an accepted sounding (for a plain
// model) and of an accepted report (for its own model) is finite, and
// positive for the arrays whose apparent resistivity is an average of the
// layers' (types 1 to 3; a free four-pole layout near the null of its
// geometric factor can have a negative one over a layered earth).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "arrays.h"
#include "resistivity_transform.h"

#include "file_error.h"
#include "file_tags.h"
#include "fuzz_entries.h"
#include "report_read.h"
#include "sounding_file.h"
#include "text_lines.h"

namespace {

text_file file_of(const std::uint8_t* data, std::size_t size)
{
    return text_file_from_string("fuzz.crd", std::string(reinterpret_cast<const char*>(data), size));
}

void check_calculated(array_kind array_type, const layer_model& model, const sounding& s)
{
    forward_model fm = make_forward_model(model);
    for (int i = 1; i <= s.n; ++i) {
        float v = calculated_rho(fm, array_type, s.m[i]);
        if (!std::isfinite(v) || (array_type != array_kind::four_pole && !(v > 0))) {
            std::fprintf(stderr, "accepted reading %d of array type %d computes to %g\n", i, array_digit(array_type), v);
            std::abort();
        }
    }
}

layer_model plain_model()
{
    layer_model m;
    m.nl = 3;
    m.r[1] = 100, m.r[2] = 10, m.r[3] = 1000;
    m.d[1] = 5, m.d[2] = 20;
    return m;
}

}  // namespace

int fuzz_sounding_file(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    int input_type = 1 + (data[0] & 1);
    const array_kind array_type = array_of_digit((data[0] >> 1) & 7);
    text_file f = file_of(data + 1, size - 1);
    try {
        // The tag line is read and checked by the start-up before the reader.
        text_line tag = require_line(f, "the file tag");
        if (!has_tag(tag.text, input_tag)) return 0;
        sounding s;
        if (sounding_read(f, input_type, array_type, s)) check_calculated(array_type, plain_model(), s);
    } catch (const file_error&) {
    }
    return 0;
}

int fuzz_report_read(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const array_kind array_type = array_of_digit(1 + (data[0] & 3));
    int nl = 3 + ((data[0] >> 2) & 7);
    text_file f = file_of(data + 1, size - 1);
    try {
        text_line tag = require_line(f, "the file tag");
        if (!has_tag(tag.text, report_tag)) return 0;
        layer_model model;
        sounding s;
        if (report_read(f, array_type, nl, model, s)) check_calculated(array_type, model, s);
    } catch (const file_error&) {
    }
    return 0;
}
