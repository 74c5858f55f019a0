// SPDX-License-Identifier: Apache-2.0
// The chargeability part of a JSON document, as rovafit and rovaprofile
// write it under the key "ip"; the layout is stated in rova-files(5).
#pragma once

#include <nlohmann/json.hpp>

#include "chargeability_fit.h"

// The document's part under the key "ip": "unit", "mode" ("after" or
// "joint"), "layers" (one object per layer: "layer", "chargeability", "low",
// "high", "held", "low_at_bound", "high_at_bound"; low and high null where
// no range was computed), "threshold" (null without ranges) and "misfit"
// ("rms" in the unit, "weighted", "weighted_misfit" (chi-square per reading,
// null unweighted), "readings_used"), and "readings" (one object per reading
// with a chargeability: "reading", "observed", "error" (null when none),
// "calculated", "masked").
nlohmann::json ip_document(const chargeability_request& r, const chargeability_result& f, bool joint);
