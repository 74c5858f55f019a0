// SPDX-License-Identifier: Apache-2.0
// The fit engine on a small sounding and a start model made from the bytes:
// whatever it accepts, it fits, and the model it gives is one that the report
// writes and reads back unchanged (depths that increase and stay apart in
// the report's digits, values inside the report's fields).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file_error.h"
#include "fit_engine.h"
#include "fuzz_entries.h"
#include "report_read.h"
#include "report_write.h"
#include "sounding_file.h"
#include "report_values.h"
#include "sounding_write.h"
#include "text_lines.h"

namespace {

// The bytes one after another; 0 once they are used up.
struct byte_reader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    unsigned next() { return at < size ? data[at++] : 0u; }
    // 10^(lo + (hi - lo) * byte / 255)
    float decades(float lo, float hi) { return std::pow(10.0f, lo + (hi - lo) * static_cast<float>(next()) / 255.0f); }
};

[[noreturn]] void fault(const std::string& what)
{
    std::fprintf(stderr, "fit: %s\n", what.c_str());
    std::abort();
}

// The report of a model for the sounding, with the values the report holds.
std::string report_of(const settings& set, const layer_model& model, const sounding& snd)
{
    sounding values = snd;
    float rms = 0;
    report_values(set, model, values, rms);
    return report_text(set.array_type, model, values, rms);
}

layer_model read_back(const std::string& text, const settings& set)
{
    text_file f = text_file_from_string("fitted.crd", text);
    require_line(f, "the report tag");
    layer_model model;
    sounding unused;
    report_read(f, set.array_type, set.nlayer, model, unused);
    return model;
}

}  // namespace

int fuzz_fit_engine(const std::uint8_t* data, std::size_t size)
{
    byte_reader in{data, size};
    const unsigned choice = in.next();
    fit_request request;
    settings& set = request.set;
    set.input_type = 2;
    set.array_type = every_array[choice & 3];
    set.rms_method = 1 + static_cast<int>((choice >> 2) & 1);
    set.nlayer = 2 + static_cast<int>((choice >> 3) & 3);
    set.xmin = 0.1f, set.xmax = 100000.0f, set.ymin = 0.1f, set.ymax = 100000.0f;
    set.monitor = 2;

    // The sounding, through the file rova reads, so that only readings the
    // reader accepts are fitted.
    sounding_data d;
    d.array_type = set.array_type;
    const int n = 1 + static_cast<int>(in.next() & 7);
    for (int i = 0; i < n; ++i) {
        sounding_row row{};
        switch (set.array_type) {
        case array_kind::pole_pole: row = {in.decades(0, 4), in.decades(-1, 4), 0, 0, 0}; break;
        case array_kind::dipole_dipole:
        case array_kind::symmetric: {
            const float outer = in.decades(0, 4);
            row = {outer, outer * static_cast<float>(in.next() + 1) / 260.0f, in.decades(-1, 4), 0, 0};
            break;
        }
        default:
            row = {0, in.decades(0, 4), in.decades(-1, 3), in.decades(-1, 4), in.decades(-1, 4)};
            row[3] += row[2];
            break;
        }
        d.rows.push_back(row);
    }
    try {
        text_file f = text_file_from_string("fuzz.dat", sounding_text(d));
        require_line(f, "the file tag");
        if (!sounding_read(f, set.input_type, set.array_type, request.snd)) return 0;
    } catch (const file_error&) {
        return 0;
    }

    // The start model: thicknesses from 1 mm to 100 km, some values held.
    layer_model& start = request.start;
    start.nl = set.nlayer;
    float depth = 0;
    for (int i = 1; i <= start.nl; ++i) {
        start.r[static_cast<std::size_t>(i)] = in.decades(-1, 4);
        if (i < start.nl) {
            depth += in.decades(-3, 5);
            start.d[static_cast<std::size_t>(i)] = depth;
        }
    }
    const unsigned held = in.next();
    for (int i = 1; i <= start.nl; ++i) {
        request.held.r[static_cast<std::size_t>(i)] = (held >> (i - 1)) & 1 && i <= 4;
        if (i < start.nl) request.held.d[static_cast<std::size_t>(i)] = (held >> (i + 3)) & 1 && i <= 4;
    }
    // A start model as a report gives it: the report's digits.
    try {
        start = read_back(report_of(set, start, request.snd), set);
    } catch (const file_error&) {
        return 0;
    }
    if (!fit_problem(request).empty()) return 0;
    request.max_iterations = 4;
    request.threads = 1;
    const fit_result fit = fit_model(request);

    const layer_model& m = fit.model;
    if (m.nl != set.nlayer || !std::isfinite(fit.rms)) fault("no model of the request's layers");
    for (int i = 1; i <= m.nl; ++i)
        if (!(m.r[static_cast<std::size_t>(i)] > 0) || !std::isfinite(m.r[static_cast<std::size_t>(i)]))
            fault("a resistivity that is not positive");
    const std::string text = report_of(set, m, request.snd);
    layer_model stored;
    try {
        stored = read_back(text, set);
    } catch (const file_error& e) {
        fault(std::string("the fitted model's report does not read back: ") + e.what());
    }
    const std::string again = report_of(set, stored, request.snd);
    if (report_of(set, read_back(again, set), request.snd) != again)
        fault("the stored model is not a fixed point of the report");
    return 0;
}
