// SPDX-License-Identifier: Apache-2.0
// The steps of a run of rova that read and write its report: the earlier
// report read into the run's stores, and the report written at QUIT.
#pragma once

#include <ostream>
#include <string>

#include "run_store.h"

// Reads the earlier report of run.data_file into run.model and run.snd. On
// failure writes the array-type text on out, or "rova: ..." on err, and
// returns {false, 1}.
step_result run_read_earlier_report(run_store& run, std::ostream& out, std::ostream& err);

// The text of the report of the run's model and sounding: the model and the
// readings as the report stores them, the calculated values and the misfit
// computed from those, so that a run that continues the report and saves it
// again writes the same report.
std::string run_report_text(const run_store& run);

// At QUIT: computes the report's values from the run's model and sounding
// and saves the report under run.report_name. Returns the exit status: 0
// when saved; 1 when not, after "rova: ..." on err and the whole report on
// out, so the interpretation is not lost.
int run_write_report(const run_store& run, std::ostream& out, std::ostream& err);

// The end of a run after the fitting loop: the wait box on out, then the
// report. Returns the exit status of run_write_report.
int run_quit(const run_store& run, std::ostream& out, std::ostream& err);
