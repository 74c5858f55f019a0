// SPDX-License-Identifier: Apache-2.0
// The recovery file of a session of rova: while the operator works, the
// report as it would be written now is kept in a hidden file beside the
// report, so that a session killed outright (SIGKILL, a power cut, a crash of
// the display server) loses at most about a second of work. The file is an
// ordinary report: given to rova as its data file, it continues the
// interpretation.
//
// Each session writes a file of its own, named with its process id and a
// part drawn at random when the file is made (mode 0600, never through a
// name that exists already), so that two sessions on one report, or a
// session started again after a crash, never overwrite or remove each
// other's work, and no other user can plant a link under the name before it
// is there; a session finds the files of earlier ones by listing the folder:
//
//   rova DATA REPORT FORM    ->   REPORT's folder/.REPORT-name.PID.XXXXXX.recovery
#pragma once

#include <array>
#include <chrono>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "run_store.h"

// The pattern of the recovery file names of the session with process id
// session for a report name: a hidden name in the report's folder, with
// XXXXXX where its creation puts the random part.
std::string recovery_name(const std::string& report_name, long session);

// Makes a new, empty recovery file of that session (mode 0600) and gives
// its name; "" with a message in problem when it cannot be made.
std::string recovery_create(const std::string& report_name, long session, std::string& problem);

// A recovery file that another session of this report left behind.
struct earlier_recovery {
    std::string name;
    std::time_t saved = 0;  // its modification time
};

struct recovery_state {
    std::string name;       // this session's recovery file, "" until it is made
    long session = 0;       // this session's process id
    layer_model saved;      // the model it holds, or the model the run started with
    std::array<bool, max_measurements + 1> saved_masks{};  // the masks it holds, likewise
    bool written = false;   // this session has written it
    std::string continued_from;  // the data file, when it is a recovery file of this report
    bool warned = false;    // a failed save was told once
    std::chrono::steady_clock::time_point last{};  // the last save tried
    std::vector<earlier_recovery> earlier;  // left by other sessions, newest first
};

// The recovery files of this report that other sessions left: hidden files
// of the report's name with a process id that no running rova has (with or
// without the random part, or of the earlier form without an id), not the
// data file itself; newest first.
std::vector<earlier_recovery> recovery_earlier(const run_store& run, long session);

// At start-up, before the display opens: for each earlier recovery file, its
// name, its time and the command that continues from it, on err.
void recovery_announce(const run_store& run, const std::vector<earlier_recovery>& earlier,
                       std::ostream& err);

// The notice the window shows over the plot while earlier recovery files
// exist: the newest one's name and time and the command that continues from
// it, in rows of at most width characters (long names broken across rows).
std::vector<std::string> recovery_notice(const run_store& run,
                                         const std::vector<earlier_recovery>& earlier,
                                         std::size_t width);

// Once the model on the screen is known: the session's own recovery file is
// written once the model differs from this one.
void recovery_start(const run_store& run, recovery_state& rec, long session);

// Called once a pass of the fitting loop: saves the report of the current
// model to this session's recovery file when the model or the masked
// readings differ from those saved last and a second has passed since the last try. A failed save is
// told once on err and tried again a second later.
void recovery_keep(const run_store& run, recovery_state& rec, std::ostream& err);

// After the report has been saved: removes this session's recovery file and
// the recovery file it continued from (its work is in the report now). Every
// other session's file stays.
void recovery_done(const recovery_state& rec);
