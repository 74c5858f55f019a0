// SPDX-License-Identifier: Apache-2.0
// The whole run of rovaprofile: the profile read, every station's files
// read, the fits (apart on the worker pool, in turn from the neighbour, or
// all together with lateral ties), the ranges, each station's report, the
// profile table and the line per station. Returns the exit status: 0 when
// every station was fitted and written, 1 otherwise. When *stop becomes
// true (a signal) no further station is fitted, a fit under way ends
// unfinished and its station is left out; every station fitted by then is
// written, and the table holds exactly the stations written.
#pragma once

#include <atomic>
#include <ostream>

#include "options.h"

int rovaprofile_run(const profile_options& o, std::ostream& out, std::ostream& err,
                    const std::atomic<bool>* stop = nullptr);

// The report file name of a station in the output folder.
std::string station_report_name(const std::string& station);

// The name of the profile table in the output folder.
constexpr const char* profile_table_name = "profile.tsv";
