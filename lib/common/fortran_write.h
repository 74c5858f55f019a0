// SPDX-License-Identifier: Apache-2.0
// Number fields on writing.
#pragma once

#include <string>
#include <vector>

// Fw.d: fixed point, w columns, d decimals, rounded, right-justified, a minus
// sign when negative, and a 0 before the point when there is room for it.
// A number too wide for that is written in exponent form in the same w
// columns, with as many mantissa digits as fit ("1.253E+05" in F9.2,
// "1.25E+05" in F8.2), so that every reader takes it back. w asterisks only
// when not even that fits (and for NaN and infinity, which are never written).
std::string fortran_f(double v, int w, int d);

// Fw.d for a value a reader takes back: as fortran_f, except that a small
// value whose d decimals hold fewer than three significant digits and do not
// read back as the same float (0.004 or 0.0348 in F8.2, which would become
// "0.00" or "0.03") is written in exponent form in the same w columns when
// that form comes nearer ("4.00E-03", "3.48E-02"). Every other value, and
// every value that fits, is written exactly as fortran_f writes it.
std::string fortran_f_kept(double v, int w, int d);

// Iw: a decimal integer right-justified in w columns; w asterisks when it
// does not fit.
std::string fortran_i(long v, int w);

// How many fields this process has written as asterisks so far, for the
// program to say so once it has written its file.
long fields_written_as_stars();

// "" when no field has been written as asterisks since `before` (a count of
// fields_written_as_stars), otherwise a message for standard error naming
// what: "<what> holds N field(s) written as asterisks: ...".
std::string stars_message(long before, const std::string& what);

// The 14-column exponent form of the plot-description file: sign, the point
// without a 0 before it, four mantissa digits (0.1 <= m < 1, rounded), E, the
// sign of the exponent and two digits (three beyond 99): 2.5 is
// "     .2500E+01".
std::string exponent_form(double v);

// One number of a free-format record: the shortest text that reads back as
// the same float, with a decimal point or an exponent ("6.0", "0.1",
// "1e+20"); "0.0" for NaN or infinity, which are never written.
std::string free_number(float v);
std::string free_integer(long v);

// A free-format record: one blank first, the items separated by blanks.
std::string free_record(const std::vector<std::string>& items);
