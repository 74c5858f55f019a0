// SPDX-License-Identifier: Apache-2.0
// The JSON document of a fitted profile (--json): per station the summary
// of its fit (RMS, weighted misfit, error floor, layer count), its model and
// its ranges, the rows of the profile table a script would otherwise parse.
// The layout is stated in rova-files(5).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "misfit_words.h"
#include "profile_table.h"

struct profile_document_station {
    const table_station* row = nullptr;
    fit_misfit misfit;
};

// profile is the profile file's name; layer_count the count of the whole
// profile (0: none was chosen).
nlohmann::json profile_document(const std::string& profile, int layer_count,
                                const std::vector<profile_document_station>& stations);
