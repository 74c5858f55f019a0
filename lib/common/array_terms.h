// SPDX-License-Identifier: Apache-2.0
// The terms of which each electrode array's value is built: the distances
// from each current pole to each potential pole at which the pole-pole
// response is taken, and the array's geometric factor, in the order the
// formulas sum them. The single-precision arrays (float), the fit's
// double-precision twin (double) and the conversion of resistances use
// these same expressions, so a change to an array is made once. Each is
// computed in T throughout: T(s) + T(t), never a float sum widened after.
#pragma once

#include <array>
#include <cmath>

// Dipole-dipole with the current dipole at -s, -t and the potential dipole
// at +t, +s: C1 P1, C1 P2 and C2 P1, C2 P2 (the middle one twice).
template <class T>
std::array<T, 3> dipole_dipole_distances(T s, T t)
{
    return {T(2) * t, s + t, T(2) * s};
}

// The dipole-dipole geometric factor (2 pi taken apart), signed.
template <class T>
T dipole_dipole_factor(T s, T t)
{
    return ((t * s * T(2) - s * s) - t * t) / ((((s + t) * t) * s) * T(2));
}

// The dipole-dipole potential sum of the pole-pole values p at the
// distances above, before it is divided by the factor.
template <class T>
T dipole_dipole_sum(const std::array<T, 3>& p, T s, T t)
{
    return ((p[1] * T(2)) / (s + t) - p[0] / (T(2) * t)) - p[2] / (T(2) * s);
}

// The symmetric array, current poles at -s, +s and potential poles at -t, +t:
// the distances s - t and s + t.
template <class T>
std::array<T, 2> symmetric_distances(T s, T t)
{
    return {s - t, s + t};
}

// A free four-pole layout: C+ P+, C- P+, C+ P-, C- P-, whose potentials are
// summed with the signs +, -, -, +.
template <class T>
std::array<T, 4> four_pole_distances(T c_plus, T c_minus, T p_plus, T p_minus)
{
    return {std::fabs(c_plus - p_plus), std::fabs(c_minus - p_plus), std::fabs(c_plus - p_minus),
            std::fabs(c_minus - p_minus)};
}

// The four-pole geometric factor 1/r1 - 1/r2 - 1/r3 + 1/r4 (2 pi taken apart).
template <class T>
T four_pole_factor(const std::array<T, 4>& r)
{
    return ((T(1) / r[0] - T(1) / r[1]) - T(1) / r[2]) + T(1) / r[3];
}

// The four-pole potential sum of q = pole-pole value / distance.
template <class T>
T four_pole_sum(const std::array<T, 4>& q)
{
    return ((q[0] - q[1]) - q[2]) + q[3];
}
