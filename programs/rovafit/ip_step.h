// SPDX-License-Identifier: Apache-2.0
// rovafit's chargeability step (--ip): the held chargeabilities of --fix
// (m2=25 holds layer 2 at 25 in the readings' unit; m2 alone at its start
// value), the fit of the layers' chargeabilities after the resistivity fit
// or jointly with it, its lines on the console and its rows in the table.
#pragma once

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "chargeability_document.h"
#include "chargeability_fit.h"
#include "fit_engine.h"
#include "joint_fit.h"

// How --ip fits: not at all, after the resistivity fit, or jointly with it.
enum class ip_mode { none, after, joint };

// The chargeabilities --fix holds: held[i], at value[i] when given (set[i]).
struct ip_held {
    std::array<bool, max_layers + 1> held{};
    std::array<bool, max_layers + 1> set{};
    std::array<float, max_layers + 1> value{};
};

// Takes the items mK and mK=V out of the --fix list (rest keeps the others
// in their order). "" or why not: a layer the model does not have, a value
// that is not a number.
std::string take_chargeability_fix(const std::string& list, int nl, std::string& rest, ip_held& held);

// The request of the chargeability fit of snd for the fitted resistivity
// model (start chargeabilities from start when it has them, such as a
// report continued), with the held values; "" or why it cannot be fitted.
std::string ip_request_of(array_kind array_type, const sounding& snd, const layer_model& fitted,
                          const layer_model& start, const ip_held& held, double equivalence,
                          chargeability_request& out);

// The console lines: a row per layer (chargeability and its range, or
// "held"), and the IP misfit in the suite's words.
std::string ip_console_lines(const chargeability_request& r, const chargeability_result& f);

// The table's block, after its other blocks: the header
// "chargeability\tvalue\tlow\thigh\theld\tat bound\tunit", the rows m1..mN,
// then "ip misfit\tRMS\tchi-square\tunit" with its row ("" chi-square
// unweighted).
std::string ip_table_text(const chargeability_request& r, const chargeability_result& f);


// The lines after the chargeabilities of a joint fit: its resistivity misfit
// and what the table above it shows of it.
std::string joint_lines(const joint_result& j);
