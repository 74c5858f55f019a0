// SPDX-License-Identifier: Apache-2.0
// The interpretation report: a fixed-column DOS text file (every line ends in
// CR LF, the last one included) with the array type, the layer model, every
// measurement with its observed and calculated apparent resistivity and the
// RMS misfit.
#pragma once

#include <ostream>
#include <string>

#include <vector>

#include "types.h"

// The text of a report, laid out from the values given: model.nl layer rows
// (the last one with a depth of 0.000, or without a depth field when it is
// the tenth), s.m[i].calculated as the calculated column and rms as the
// misfit. A measurement with an error or a mask carries its annotation
// (annotation.h) after its row; with readings masked, the RMS line ends in
// "  ! used=N", N the readings the misfit used. Nothing is computed here.
std::string report_text(array_kind array_type, const layer_model& model, const sounding& s, float rms);

// The same with words added to the annotation of reading i (words[i], 1..n,
// "" for none), such as "shifted=0.625" for an observation a fit shifted;
// the readers pass over words they do not know; rms_words (such as
// "chi2=0.98 floor=3", misfit_words.h) join the annotation of the RMS line.
std::string report_text(array_kind array_type, const layer_model& model, const sounding& s, float rms,
                        const std::vector<std::string>& words, const std::string& rms_words = "");


// Saves text as the report name, as file_save does (file_save.h): an earlier
// report stays whole until the new one is complete. False with a message in
// problem on any failure.
bool report_save(const std::string& text, const std::string& name, std::string& problem);

// Whether a report can be created as name, tried without touching the file
// itself (file_can_be_created). False with a message in problem.
bool report_can_be_created(const std::string& name, std::string& problem);
