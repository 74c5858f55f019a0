// SPDX-License-Identifier: Apache-2.0
// What a column of an imported table holds, from the name in its header or
// in --columns. Names are matched without regard to case, blanks, '_', '/'
// and '.', and a unit in parentheses or brackets at the end is ignored, so
// "AB/2 (m)", "ab2" and "AB_2" all name the half current-electrode distance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class column_role {
    none,        // a column the import does not use
    ab2,         // AB/2 (m)
    mn2,         // MN/2 (m)
    spacing,     // "spacing": the Wenner spacing a, or the pole-pole distance
    outer,       // dipole-dipole outer-pole distance
    inner,       // dipole-dipole inner-pole distance
    c_plus,      // electrode positions: C1 (C+), C2 (C-), P1 (P+), P2 (P-)
    c_minus,
    p_plus,
    p_minus,
    letter_a,    // "a": the Wenner spacing alone, the A position among a, b, m, n
    letter_b,
    letter_m,
    letter_n,
    rhoa,        // apparent resistivity (ohm-m)
    resistance,  // R = dV / I (ohm)
    voltage,     // V
    current,     // I
    station,     // the station or sounding a row belongs to
    date,        // the day the row was read
    chargeability,  // the apparent chargeability (IP) of the reading (chargeability_column.h)
};

// Whether a role may be named by several columns: the repeated readings of
// one value (R1 R2 R3, rhoa1 rhoa2, V1 V2 V3 with I, I1 I2 with V).
bool is_repeatable(column_role r);

// The role of a header name; column_role::none for a name not known. A value
// name with a number after it names one of its repeats: "R1", "rhoa2",
// "m3" (a reading: a resistance, or an apparent resistivity when its unit
// is ohm-m).
column_role role_of_name(std::string_view name);

// How messages name a role ("AB/2", "rhoa").
std::string role_label(column_role r);

// The roles of a --columns list such as "mn2,ab2,-,-,-,R" ('-' skips a
// column). False with a message in problem for an empty item, a name that
// is not known or a role named twice; R, rhoa, V and I may be named several
// times, for repeated readings.
bool parse_column_list(std::string_view list, std::vector<column_role>& out, std::string& problem);
