// SPDX-License-Identifier: Apache-2.0
// rovaprofile --smooth: the smooth model of every station of a profile,
// apart (each on its own thin layers, on the worker pool) or, with --lateral
// F, all together on the profile's thin layers with their log resistivities
// tied between neighbours; into OUTDIR each station's smooth table
// (STATION.smooth.txt, as rovafit --smooth-table writes it) and the smooth
// section table smooth.tsv (for rovaplot --section), and a line per station
// on standard output. Returns the exit status: 0 when every station was
// fitted and written.
#pragma once

#include <ostream>

#include "options.h"

int smooth_profile_run(const profile_options& o, std::ostream& out, std::ostream& err);

constexpr const char* smooth_section_name = "smooth.tsv";
