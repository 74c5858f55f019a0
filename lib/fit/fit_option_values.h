// SPDX-License-Identifier: Apache-2.0
// The values of the options that rovafit and rovaprofile share, read once for
// both so that a mistake has one wording: each returns "" and sets its value,
// or the refusal (option_needs) and leaves the value as it was.
#pragma once

#include <string>

#include "option_reader.h"

// --error-floor P: a percentage from 0 to below 100.
std::string read_error_floor(const option_word& w, double& percent);

// --input-type ohm|ohm-m: 1 (resistances) or 2 (apparent resistivities).
std::string read_input_type(const option_word& w, int& input_type);

// --smooth-layers N: a count of thin layers the smooth fit takes.
std::string read_smooth_layers(const option_word& w, int& layers);

// --smooth-depth D: a depth in metres above 0.
std::string read_smooth_depth(const option_word& w, double& depth);

// --posterior-samples N: a whole number from 1000 to 10^10.
std::string read_posterior_samples(const option_word& w, long& samples);

// --seed N: a whole number from 0 to 4294967295.
std::string read_seed(const option_word& w, unsigned long& seed);
