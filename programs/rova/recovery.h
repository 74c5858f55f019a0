// The recovery file of a run of rova: while the operator works, the report as
// it would be written now is kept in a hidden file beside the report, so that
// a run killed outright (SIGKILL, a power cut, a crash of the display server)
// loses at most about a second of work. The file is an ordinary report: given
// to rova as its data file, it continues the interpretation.
//
//   rova DATA REPORT FORM    ->   REPORT's folder/.REPORT-name.recovery
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "run_store.h"

// The recovery file of a report name: a hidden name in the report's folder.
std::string recovery_name(const std::string& report_name);

struct recovery_state {
    std::string name;       // the recovery file
    layer_model saved;      // the model it holds, or the model the run started with
    bool written = false;   // this run has written it
    bool continued = false; // the run's data file is the recovery file itself
    bool warned = false;    // a failed save was told once
    std::chrono::steady_clock::time_point last{};  // the last save tried
};

// At start-up, before the display opens: when a recovery file of this report
// exists (and is not the data file itself), says so on err with its name, its
// time and the command that continues from it.
void recovery_announce(const run_store& run, std::ostream& err);

// Once the model on the screen is known: an existing recovery file is kept
// until the model differs from this one.
void recovery_start(const run_store& run, recovery_state& rec);

// Called once a pass of the fitting loop: saves the report of the current
// model to the recovery file when the model differs from the one saved last
// and a second has passed since the last try. A failed save is told once on
// err and tried again a second later.
void recovery_keep(const run_store& run, recovery_state& rec, std::ostream& err);

// After the report has been saved: removes the recovery file when it holds
// this run's work (written by it, or the data file it continued from). An
// older recovery file this run never touched stays.
void recovery_done(const recovery_state& rec);
