// SPDX-License-Identifier: Apache-2.0
// The JSON document of a fitted profile (--json): per station the summary
// of its fit (RMS, weighted misfit, error floor, layer count), its model and
// its ranges, the rows of the profile table a script would otherwise parse;
// with --ip its chargeability part as rovafit's document has it.
// The layout is stated in rova-files(5).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chargeability_fit.h"
#include "misfit_words.h"
#include "profile_table.h"

struct profile_document_station {
    const table_station* row = nullptr;
    fit_misfit misfit;
    // Fitted with --ip: the key "ip", the station's chargeability fit when
    // its readings have chargeabilities (both given), else null.
    bool ip_fitted = false;
    const chargeability_request* ip_request = nullptr;
    const chargeability_result* ip = nullptr;
};

// profile is the profile file's name; layer_count the count of the whole
// profile (0: none was chosen).
nlohmann::json profile_document(const std::string& profile, int layer_count,
                                const std::vector<profile_document_station>& stations);
