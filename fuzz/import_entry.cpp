// SPDX-License-Identifier: Apache-2.0
// rovaimport's reading of delimited text: what it accepts becomes a sounding
// data file that rova's reader takes, holding the same readings (geometry,
// values, errors and masks).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "csv_rows.h"
#include "file_error.h"
#include "file_tags.h"
#include "fuzz_entries.h"
#include "import_table.h"
#include "sounding_file.h"
#include "sounding_write.h"
#include "text_lines.h"

namespace {

// The check is a round trip: imported rows are written as text, read again as a sounding and put
// back into column order by row_of for comparison. A file_error during the import is an ordinary
// end, but one while reading back aborts, as does any difference, through fault.
[[noreturn]] void fault(const char* what, std::size_t row)
{
    std::fprintf(stderr, "imported reading %zu: %s\n", row + 1, what);
    std::abort();
}

// The numbers of a read measurement in the written file's order.
sounding_row row_of(array_kind array_type, const measurement& m)
{
    switch (array_type) {
    case array_kind::pole_pole: return {m.spacing, m.observed, 0, 0, 0};
    case array_kind::dipole_dipole: return {m.spacing, m.inner, m.observed, 0, 0};
    case array_kind::symmetric: return {m.spacing, m.inner, m.observed, 0, 0};
    default: return {m.c_plus, m.c_minus, m.p_plus, m.p_minus, m.observed};
    }
}

}  // namespace

int fuzz_csv_import(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    import_request req;
    req.array = static_cast<import_array>(data[0] % 6);
    const char decimals[] = {0, ',', '.'};
    req.decimal = decimals[(data[0] / 6) % 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    import_result r;
    try {
        r = import_table("fuzz.csv", csv_read("fuzz.csv", text), req);
    } catch (const file_error&) {
        return 0;
    }
    const sounding_data& d = r.data;
    text_file f = text_file_from_string("fuzz.dat", sounding_text(d));
    sounding s;
    try {
        const text_line tag = require_line(f, "the file tag");
        if (!has_tag(tag.text, input_tag)) fault("the written file has no tag", 0);
        if (!sounding_read(f, d.input_type, d.array_type, s)) fault("the types are refused", 0);
    } catch (const file_error& e) {
        std::fprintf(stderr, "rova refuses the imported file: %s\n", e.what());
        std::abort();
    }
    if (s.n != static_cast<int>(d.rows.size())) fault("the count differs", 0);
    const int numbers = d.array_type == array_kind::pole_pole ? 2 : d.array_type == array_kind::four_pole ? 5 : 3;
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        const measurement& m = s.m[i + 1];
        const sounding_row back = row_of(d.array_type, m);
        // The value column is the observed value only for apparent resistivities.
        const int compared = d.input_type == 2 ? numbers : numbers - 1;
        for (int k = 0; k < compared; ++k)
            if (back[static_cast<std::size_t>(k)] != d.rows[i][static_cast<std::size_t>(k)])
                fault("a number differs", i);
        const float error = i < d.errors.size() ? d.errors[i] : 0.0f;
        const bool masked = i < d.masked.size() && d.masked[i];
        if (m.error != error) fault("the error differs", i);
        if (m.masked != masked) fault("the mask differs", i);
    }
    return 0;
}
