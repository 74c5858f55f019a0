// SPDX-License-Identifier: Apache-2.0
// The report's forward pass: the values a report holds for a layer model,
// computed apart from the values shown on the screen.
#pragma once

#include "types.h"

// The report's values for the current model, kept apart from the values shown
// on the screen: the forward model is made from model, every measurement's
// calculated value is computed with calculated_rho (none reuses its
// predecessor's) and rms is the misfit of those values (left at 0.0 for an
// RMS method other than 1 or 2). With layer chargeabilities, the readings'
// ma_calculated as well (chargeability_pass).
void report_values(const settings& set, const layer_model& model, sounding& s, float& rms);
