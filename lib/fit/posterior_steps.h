// SPDX-License-Identifier: Apache-2.0
// The steps of one chain of the posterior sampler and its random stream.
//
// Each step proposes an earth and gives the log of the ratio of prior and
// proposal densities that the acceptance needs (Green's reversible jump):
// - birth: a new interface at a depth drawn uniform in log depth over the
//   depth bounds, splitting the layer it falls in; the part below takes a
//   log resistivity drawn from a normal distribution (birth_sd) about the
//   layer's own, the part above keeps it. log ratio = -log(R q(u)), R being
//   the width of the log resistivity bounds and q the normal density.
// - death: one free interface chosen uniformly is removed, the layer below
//   it merged into the one above (which keeps its resistivity). log ratio =
//   log(R q(u)), u the removed resistivity, q about the one kept.
// - move: one free interface chosen uniformly moves in log depth by a normal
//   step (symmetric; the ratio is 1).
// - change: one free resistivity chosen uniformly moves in log by a normal
//   step (symmetric).
// - noise: the log of the error factor moves by a normal step (symmetric).
// Birth and death are proposed equally often, so that the ratio of their
// choices cancels; a birth at the most layers or a death at the fewest is a
// rejected step. An earth outside the prior's support (bounds, least
// thickness, order of the interfaces) is rejected without its misfit.
#pragma once

#include <cstdint>

#include "posterior_earth.h"

// xoshiro256** seeded by splitmix64: a stream per chain, the same on every
// platform.
struct random_stream {
    std::uint64_t s[4];
};
random_stream make_stream(std::uint64_t seed, std::uint64_t stream);
std::uint64_t next_bits(random_stream& r);
double uniform01(random_stream& r);  // in (0, 1)
double normal01(random_stream& r);   // standard normal (Box-Muller)
int uniform_index(random_stream& r, int n);  // 0..n-1

enum class step_kind { birth, death, move, change, noise };

// The step sizes of one chain (natural log units).
struct step_sizes {
    double change = 0.25;   // the small change; one step in two takes five times it
    double move = 0.08;     // the same for the depths
    double noise = 0.05;
    double birth = 1.0;     // birth_sd of the new resistivity
};

// A proposed earth: ok false when it lies outside the prior's support (or
// the step cannot be made at all); log_ratio as above.
struct proposal {
    earth_state earth;
    step_kind kind = step_kind::change;
    bool ok = false;
    double log_ratio = 0;
};

// Chooses a step (birth and death each with probability 1/6 when the
// prior's counts differ; of the rest the noise a tenth when sampled, move a
// quarter when there are free interfaces, change the others) and proposes
// it.
proposal propose(const earth_state& current, const earth_prior& prior, const step_sizes& sizes,
                 random_stream& r);

// Whether an earth lies within the prior's support: count, bounds, the
// least thickness between interfaces (the surface included), held
// interfaces and resistivities in place.
bool in_support(const earth_state& e, const earth_prior& prior);

// An earth drawn from the prior (the count, the free depths and the free
// resistivities; the earths that break the least thickness drawn again), or
// fallback when a thousand draws keep none.
earth_state draw_from_prior(const earth_prior& prior, random_stream& r, const earth_state& fallback);
