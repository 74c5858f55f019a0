// SPDX-License-Identifier: Apache-2.0
// The stations of a profile import: from the station column of a CSV file or
// of one sheet of a workbook, or with --sheets all from every sheet of a
// workbook, each sheet a station named after it (or, when the sheet has a
// station column of its own, the stations it names).
#pragma once

#include <vector>

#include "options.h"
#include "profile_import.h"

// The stations of o.csv, in the order of their positions, each with the
// rows it is read from and their source. Throws file_error as
// split_stations does, and for two sheets naming one station or two
// stations at one position.
std::vector<station_rows> stations_of_input(const import_options& o);
