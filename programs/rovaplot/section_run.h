// SPDX-License-Identifier: Apache-2.0
// rovaplot --section PROFILE_TABLE OUTPUT: the profile table that
// rovaprofile writes, with the reports it names, drawn as a geoelectric
// section and saved as PNG, SVG or PDF.
#pragma once

#include <ostream>

#include "plot_options.h"

// o.report is the profile table; an output of "-" is SVG on out. Returns
// the exit status (0: the picture is complete; 1 with one line on err).
int section_run(const plot_options& o, std::ostream& out, std::ostream& err);

// The section's title without --title: the profile table's name without its
// folder and extension, or, for rovaprofile's profile.tsv, the name of its
// folder (the profile's own).
std::string profile_title(const std::string& table);
