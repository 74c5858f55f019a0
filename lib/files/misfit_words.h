// SPDX-License-Identifier: Apache-2.0
// The words that tell how well a fit fits, the same wherever they stand
// (rovafit's console and table, the report, the figure's caption, the
// window): the RMS and, for a fit weighted by the readings' errors, the
// weighted misfit (chi-square per reading) with the error floor,
// "RMS 1.43 %, weighted misfit 0.98 (chi-square per reading, error floor 3 %)";
// unweighted "RMS 1.43 % (unweighted)". A report carries the same figures as
// words of the annotation of its "RMS VALUE:" line: "chi2=0.9812 floor=3",
// or "unweighted".
#pragma once

#include <string>
#include <string_view>

struct fit_misfit {
    bool known = false;      // the report or fit says how it was weighted
    bool weighted = false;
    double chi2 = 0;         // chi-square per reading
    double floor_percent = 0;  // the error floor, percent
};

// The shortest text that reads back as the same single-precision value,
// without a decimal point where none is needed ("3", "2.5").
std::string shortest_text(double v);

// The misfit words, the RMS already in the digits of the place that shows it
// ("1.43"): "RMS 1.43 %, weighted misfit 0.98 (chi-square per reading,
// error floor 3 %)" or "RMS 1.43 % (unweighted)".
std::string misfit_text(const std::string& rms_text, const fit_misfit& m);

// The words of the "RMS VALUE:" line: "chi2=0.9812 floor=3" or "unweighted".
std::string rms_line_words(const fit_misfit& m);

// Reads those words from the annotation of an "RMS VALUE:" line (the words
// after its "!"), passing over others; known stays false without them.
fit_misfit read_rms_line_words(std::string_view line);
