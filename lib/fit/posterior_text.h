// SPDX-License-Identifier: Apache-2.0
// The posterior's files: the table of depth cells and layer counts and the
// earths kept, tab-separated, as rovafit and rovaprofile write them and
// rovaplot reads them.
#pragma once

#include <string>

#include "posterior.h"

// "top\tbottom\tp5\tp50\tp95\tinterface" (m, ohm-m, probability), a row per
// depth cell; an empty line; "layers\tprobability", a row per count.
std::string posterior_table_text(const posterior_result& r);

// "chain\tstep\tlayers\tmisfit\tnoise\tr1\td1\tr2\t...\trN": the earths
// kept, one a line (misfit: chi-square at noise factor 1).
std::string samples_text(const posterior_result& r);
