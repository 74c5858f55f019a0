// SPDX-License-Identifier: Apache-2.0
// The joint fit of resistivities, depths and chargeabilities: one least-
// squares problem of the readings' resistivity residuals (as the resistivity
// fit has them, weighted as it weights them) and their chargeability
// residuals (weighted by their errors), each set divided by the misfit its
// own separate fit reached, so that both weigh alike per reading. It starts
// from the separate fits (the resistivity fit, then the chargeabilities for
// its model), so its misfit is never above theirs. The range of each
// chargeability is found by profiles of the joint problem: the chargeability
// held, every other parameter (resistivities and depths included) refitted,
// so the ranges take in the resistivity model's uncertainty.
#pragma once

#include <string>

#include "chargeability_fit.h"
#include "fit_engine.h"

struct joint_result {
    layer_model model;            // the joint model: r, d and m (m to a thousandth of the unit)
    chargeability_result ip;      // its chargeabilities, their ranges (of the joint
                                  // problem) and the IP misfit
    double misfit = 0;            // the joint misfit minimised (1 at the separate fits'
                                  // misfits), its threshold in ip.threshold
    double resistivity_rms = 0;   // percent, as the resistivity fit's rms
    double scale_resistivity = 0, scale_ip = 0;  // the two divisors
    int iterations = 0;
    bool converged = false;
};

// Why the two requests cannot be fitted jointly ("" when they can): segment
// factors, and what fit_problem or chargeability_problem say.
std::string joint_problem(const fit_request& resistivity, const chargeability_request& ip);

// The joint fit from the separate fits: resistivity (of the request
// resistivity) and after (of ip, for resistivity's model).
joint_result joint_fit(const fit_request& resistivity, const fit_result& separate,
                       const chargeability_request& ip, const chargeability_result& after);
