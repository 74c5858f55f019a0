// SPDX-License-Identifier: Apache-2.0
// What one station of a profile brings to its fit: its form file, its
// sounding (from a sounding data file or an earlier report), the start model
// (the report's, else the initial model of the form's ranges) and its held
// values; or why it cannot be fitted.
#pragma once

#include <string>

#include "fit_engine.h"
#include "profile_file.h"

struct station_input {
    fit_request request;
    std::string data_path;   // the data file as found from the profile's folder
    bool from_report = false;
    std::string problem;     // "" when the station can be fitted
    bool unit_refused = false;  // the data file records the other unit than the form reads
};

// Reads the station's files; every failure is kept in problem, never thrown.
// nlayer above 0 replaces the form file's layer count; a report of another
// count then gives its readings and not its model. input_type 1 or 2
// replaces the form's input type; with 0, a data file that records the
// other unit than the form's input type is refused (unit_refused).
station_input read_station(const profile& p, const profile_station& s, const std::string& form,
                           int nlayer = 0, int input_type = 0);
