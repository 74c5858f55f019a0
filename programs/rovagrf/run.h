// SPDX-License-Identifier: Apache-2.0
// The whole run of rovagrf: report in, plot tables and plot-description file
// out, the dialogue on the given console. The tables are written in
// `table_folder` ("" for the current directory). Returns the exit status:
// 0 when every file is complete, 1 on every failure.
#pragma once

#include <string>
#include <vector>

#include "console_input.h"

int rovagrf_run(const std::vector<std::string>& args, const std::string& table_folder, console& c);
