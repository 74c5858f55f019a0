// SPDX-License-Identifier: Apache-2.0
// rovaprofile --gis FILE: the fitted stations of the profile as GIS layers
// (gis_layers.h), at the stations' x and y in the profile's coordinate
// reference system, replacing FILE or with --gis-append added to it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "options.h"
#include "profile_file.h"
#include "profile_table.h"

// "" when the profile can be written to o.gis (every station has x and y,
// the crs is known, the files can be made), else why not; "" without --gis.
std::string gis_check(const profile_options& o, const profile& p);

// Writes the stations of rows (those written) into o.gis and says so on
// out; false with a message on err when it fails.
bool write_profile_gis(const profile_options& o, const profile& p, const std::vector<table_station>& rows,
                       std::ostream& out, std::ostream& err);
