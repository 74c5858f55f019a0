// SPDX-License-Identifier: Apache-2.0
// The form file for an imported sounding: its array and input type, VGA, the
// logarithmic RMS, the distance range in whole decades enclosing every
// plotted distance, the resistivity range in whole decades enclosing every
// apparent resistivity and one decade wider on each side, and the number of
// layers.
#pragma once

#include <string>

#include "sounding_write.h"
#include "types.h"

// False with a message in problem when a range would not fit the form's
// fields (values below 1e-7 or above 1e7 ohm-m, distances outside 1e-8 to 1e8 m).
bool import_form_settings(const sounding_data& d, int nlayer, settings& out, std::string& problem);
