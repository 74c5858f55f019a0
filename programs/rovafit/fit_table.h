// SPDX-License-Identifier: Apache-2.0
// What rovafit shows and writes of a fit: the progress line of an
// iteration, the table of the layers with the uncertainty and range of each
// parameter, and the tab-separated table of --table.
#pragma once

#include <string>

#include "fit_engine.h"
#include "global_fit.h"
#include "layer_count.h"
#include "ranges_table.h"
#include "result_misfit.h"

// "iteration   3   RMS   12.3456 %   step 0.1234"
std::string progress_line(const fit_progress& p);

// What the tables are made of: the model as the report holds it, the fit's
// uncertainties and, when computed, the ranges.
struct fit_summary {
    layer_model model;               // the stored model (report digits)
    const fit_result* fit = nullptr;
    const global_fit_result* global = nullptr;   // the starts (may be null)
    const layer_count_result* counts = nullptr;  // --layers A-B: every count's fit (may be null)
    const sounding* snd = nullptr;               // the readings (for their residuals)
    array_kind array_type{};
    int rms_method = 1;              // 1 log10, 2 relative residuals
    const equivalence_result* ranges = nullptr;  // null: not computed
    double percent = 0;              // of the ranges
    float report_rms = 0;            // the report's RMS (single precision)
    int readings = 0;
    double seconds = 0;              // the run's time until the table
};

// The RMS of the report in the console's digits ("1.4300").
std::string report_rms_text(const fit_summary& s);

// The console table: one row per layer (depth, thickness, resistivity, and
// for the depth and the resistivity their factor x/÷ and their range, or
// "held"), then the RMS, readings, iterations and time.
std::string console_table(const fit_summary& s);

// The --table file, one rectangular table (ranges_table.h): "parameter
// value low high held value at bound low at bound high at bound", the rows
// r1..rN, d1..dN-1 and, with ranges, S1..SN-1 and T1..TN-1; a range that
// was not computed is the value twice.
std::string parameter_table(const fit_summary& s);

// The rows of that table.
model_ranges table_rows(const fit_summary& s);

// The flag of reading i (1..n): "masked", "large" (beyond 3 times the RMS)
// or "-".
const char* reading_flag(const fit_summary& s, int i);

// Each reading's residual with its spacing, flagged "masked" or, beyond 3
// times the RMS, "large" (console form; tab-separated when tabs, the
// --residuals file: "reading spacing observed residual flag", the flag "-"
// for neither).
std::string residual_list(const fit_summary& s, bool tabs);

// The table of --layers A-B: count, RMS, information criterion, the
// starts that reached the best, the model, and the recommended count.
std::string layer_count_table(const layer_count_result& counts);

// "near tie: 5 layers come within 2 of the BIC of 4; ..." when another count
// is as good as the recommended one, else "".
std::string near_tie_line(const layer_count_result& counts);
