// SPDX-License-Identifier: Apache-2.0
// The JSON document of a fit (--json): everything the run found, in one
// document a script reads with any JSON library. Its layout is stated in
// rova-files(5). fit_document is the one place where the document's parts
// are put together: a new part is one more function and one more line there.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "fit_table.h"
#include "smooth_table.h"

// What the document is made of: the tables' summary of the fit (with the
// layer counts and the ranges when they were made) and the files of the run.
struct fit_run_results {
    const fit_summary* summary = nullptr;
    std::string data, report, form;
    const smooth_table* smooth = nullptr;  // --smooth: the smooth model, under "smooth"
    std::string guidance;                  // the guide lines (guidance.h), "" none
};

nlohmann::json fit_document(const fit_run_results& r);

// The document as written into the file: indented by two, ending in a line
// end.
std::string fit_document_text(const nlohmann::json& document);
