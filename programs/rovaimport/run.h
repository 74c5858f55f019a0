// SPDX-License-Identifier: Apache-2.0
// The run of rovaimport, from the command line to the files written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs rovaimport with args (without the program's name): the help, the
// version or an import. Returns the exit status: 0 when the files are
// written, 1 on any failure, when nothing has been written.
int rovaimport_run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
