// SPDX-License-Identifier: Apache-2.0
#include "stored_report.h"

#include "file_error.h"
#include "report_read.h"
#include "report_write.h"
#include "text_lines.h"

bool stored_report(array_kind array_type, const layer_model& model, const sounding& snd,
                   layer_model& model_out, sounding& snd_out)
{
    text_file f = text_file_from_string("the report", report_text(array_type, model, snd, 0.0f));
    layer_model stored;
    sounding read;
    try {
        require_line(f, "the report tag");
        if (!report_read(f, array_type, model.nl, stored, read)) return false;
    } catch (const file_error&) {
        return false;
    }
    sounding values = snd;
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& r = read.m[static_cast<std::size_t>(i)];
        measurement& m = values.m[static_cast<std::size_t>(i)];
        m.spacing = r.spacing;
        m.inner = r.inner;
        m.c_plus = r.c_plus;
        m.c_minus = r.c_minus;
        m.p_plus = r.p_plus;
        m.p_minus = r.p_minus;
        m.observed = r.observed;
        if (array_type == array_kind::dipole_dipole) m.plot_distance = r.plot_distance;
    }
    model_out = stored;
    snd_out = values;
    return true;
}

layer_model stored_model(array_kind array_type, const layer_model& model, const sounding& snd)
{
    layer_model stored = model;
    sounding unused;
    stored_report(array_type, model, snd, stored, unused);
    return stored;
}
