// SPDX-License-Identifier: Apache-2.0
// Starting the outside driver programs (the mouse drivers, the Hercules
// driver) that the interpretation program needs at run time.
#pragma once

#include <string>
#include <vector>

// The file run for `name`: the first of ./name, ./name.COM and ./name.EXE that
// is an executable regular file in the current folder; "" when there is none.
// The search path is never used.
std::string find_outside_program(const std::string& name);

// Runs that file directly (no shell) with `args` and waits until it has
// ended. Its outcome is ignored, as is a program that is not there or does
// not start: the dialogue goes on either way.
void run_outside_program(const std::string& name, const std::vector<std::string>& args);
