// SPDX-License-Identifier: Apache-2.0
// Layer models for the forward-model tests, set straight into the tests' own
// model store calc_model.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "resistivity_transform.h"

// The model the forward-model tests compute with.
inline forward_model calc_model;

// rho[1..n] and thk[1..n-1] as listed; the rest of the store is cleared.
inline void set_calc_model(std::initializer_list<float> rho, std::initializer_list<float> thk)
{
    calc_model = {};
    calc_model.nlayer = static_cast<int>(rho.size());
    int i = 1;
    for (float v : rho)
        calc_model.rho[i++] = v;
    i = 1;
    for (float v : thk)
        calc_model.thk[i++] = v;
}

inline std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }
