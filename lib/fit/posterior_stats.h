// SPDX-License-Identifier: Apache-2.0
// Convergence measures of the posterior sampler's chains: the potential
// scale reduction (Gelman and Rubin, each chain split in two halves) and the
// effective sample size (Geyer's initial positive sequence of the
// autocorrelations).
#pragma once

#include <vector>

// The split potential scale reduction of a quantity over chains of equal
// length (each at least 4 values): 1 when every half has the same spread
// and mean; 1 as well when no half varies at all and all agree, infinite
// when they do not vary but disagree.
double split_scale_reduction(const std::vector<std::vector<double>>& chains);

// The effective number of independent values of the chains together: for
// each chain its length over its integrated autocorrelation time, summed.
// A chain that does not vary counts its length.
double effective_sample_size(const std::vector<std::vector<double>>& chains);
