// SPDX-License-Identifier: Apache-2.0
// The bundled example soundings and their form files, for the fit tests and
// benchmarks: the request of a fit of one of them from the form's initial
// model with the fit's physical bounds.
#pragma once

#include <string>

#include "file_tags.h"
#include "fit_engine.h"
#include "form_file.h"
#include "global_fit.h"
#include "initial_model.h"
#include "sounding_file.h"
#include "text_lines.h"

// The request of examples/DATA with examples/FORM, nl layers (0: the
// form's), from the initial model, with physical bounds.
inline fit_request example_request(const std::string& data, const std::string& form, int nl = 0)
{
    fit_request r;
    text_file f = open_text_file(ROVA_SOURCE_DIR "/examples/" + form);
    form_read(f, r.set);
    if (nl > 0) r.set.nlayer = nl;
    text_file d = open_text_file(ROVA_SOURCE_DIR "/examples/" + data);
    require_line(d, "the tag");
    sounding_read(d, r.set.input_type, r.set.array_type, r.snd);
    initial_model(r.set, r.start);
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    return r;
}
