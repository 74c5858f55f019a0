// SPDX-License-Identifier: Apache-2.0
// The checks on the files rovagrf will write, made before its first question
// and before it writes anything: no output may be the report it reads, and
// the plot-description file must be creatable where it was asked.
#pragma once

#include <string>

// Throws file_error when the plot-description file or one of the plot tables
// (outp1.dat, outp2.dat, outp3.dat in table_folder, "" for the current
// folder) is the report itself, when the description is one of the tables,
// or when the description's folder does not
// exist or takes no new file, or its name is a folder.
void check_outputs(const std::string& report, const std::string& table_folder,
                   const std::string& description);
