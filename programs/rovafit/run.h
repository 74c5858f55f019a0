// SPDX-License-Identifier: Apache-2.0
// A run of rovafit, from the options read to the report, the table file and
// the console table; everything a run reads or writes but the command line.
#pragma once

#include <atomic>
#include <ostream>

#include "options.h"

// Runs the fit of o. Progress and the table go to out, messages
// ("rovafit: ...") to err. The report and the table file are written as
// soon as the fit ends; the ranges, once complete, are written into the
// table again. When *stop becomes true the fit ends with the best model
// reached, or the ranges are left out, and that is said. Returns the exit
// status: 0 when the report (and the table file, with its ranges) were
// written, 1 otherwise; nothing is written when anything fails before the
// fit.
int rovafit_run(const fit_options& o, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* stop = nullptr);
