// SPDX-License-Identifier: Apache-2.0
// Reading back an interpretation report written by an earlier run, to go on
// from its layer model and its measurements. The number of layers is the form
// file's; the report does not hold it.
#pragma once

#include <string>

#include "text_lines.h"
#include "types.h"

// Reads the report f, whose first line (the tag) has been read, with the
// array type and number of layers nl (2..10) of the form file. Returns false,
// having read nothing, when the array type is not 1 to 4. Fills model
// (nl, d[1..nl-1], r[1..nl]) and s (n and the measurements, the observed
// values taken as they are, the plotting distance of type 2 set); the
// calculated values of the rows are skipped, a row's annotation (error, mask;
// annotation.h) is read. Throws file_error naming the file
// and line for a file that ends early, a value that is not a number, a report
// of another array type than the form file's, a layer table whose rows do not
// match nl, depths that do not increase, a count outside 1..250 and a
// measurement that no formula can use.
bool report_read(text_file& f, array_kind array_type, int nl, layer_model& model, sounding& s);

// The number of layers of the report f, whose first line (the tag) has been
// read: the rows of its layer table, up to the row with a zero depth, or ten.
// The report does not hold the number otherwise; programs that continue a
// report use this one rather than the form file's, which is the number for a
// new sounding. Throws file_error when it is not min_layers to max_layers.
int report_layer_count(const text_file& f);

// What a report holds, read on its own.
struct report_contents {
    array_kind array_type{};  // from line 2
    layer_model model;       // nl is the number of rows of the layer table
    sounding snd;            // the observed values as they are; no calculated values
    bool has_rms = false;    // whether the "RMS VALUE:" line follows the data table
    float rms = 0;           // the misfit of that line, in percent
    std::string rms_text;    // the same as written (the F8.1 field, blanks trimmed)
    // How a fit that wrote the report weighted its misfit, from the words of
    // the RMS line's annotation (after its "!"): "chi2=X floor=P" for a fit
    // weighted by the readings' errors (X the weighted misfit, chi-square per
    // reading; P the error floor in percent), "unweighted" for one that was not.
    bool has_weighted_misfit = false;
    double weighted_misfit = 0;
    double error_floor_percent = 0;
    bool unweighted = false;
};

// Reads the report f, whose first line (the tag) has been read, without a
// form file: the array type comes from line 2 and the number of layers is
// the number of rows of the layer table (up to the row with a zero depth, or
// ten). Returns false, having read nothing more, when the array
// type is not 1 to 4. Otherwise reads as report_read does, with the same
// messages, and throws file_error also for a layer table of fewer than 2 or
// more than 10 rows. The RMS line is read when it is there and readable.
bool report_read_alone(text_file& f, report_contents& out);

// Why the text of a report would not read back as a report of this array
// type and number of layers ("" when it reads back): the message the reader
// would give, such as two depths that print equal. Writers check their text
// with it so that no report is written that the suite cannot read.
std::string report_text_problem(const std::string& text, array_kind array_type, int nl);
