// SPDX-License-Identifier: Apache-2.0
// The smooth model's table (and JSON part) made from a smooth fit's result,
// with the roughness, the index's cut-off, references and smallness weight
// it was fitted with; rovafit and rovaprofile write the same table.
#pragma once

#include "smooth_model.h"
#include "smooth_table.h"

// The words the table and the console give the roughness penalty.
inline constexpr const char* smooth_roughness_words = "first differences of log10 resistivity";

smooth_table smooth_table_of(const smooth_result& s);
