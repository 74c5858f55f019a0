// SPDX-License-Identifier: Apache-2.0
#include "smooth_table_of.h"

smooth_table smooth_table_of(const smooth_result& s)
{
    smooth_table t;
    t.top = s.top;
    t.log_rho = s.log_rho;
    t.index = s.index;
    t.roughness = smooth_roughness_words;
    t.weight = s.weight;
    t.target_reached = s.target_reached;
    t.chi_square = s.chi_square;
    t.rms = s.rms;
    t.weighted = s.weighted;
    t.error_floor = 100.0 * s.error_floor;
    t.investigation_depth = s.investigation_depth;
    t.index_passes = s.index_passes;
    t.cutoff = index_cutoff;
    t.reference_low = s.reference_low;
    t.reference_high = s.reference_high;
    t.smallness = smallness_weight;
    return t;
}
