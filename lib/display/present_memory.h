// SPDX-License-Identifier: Apache-2.0
// The memory presenter: no window; the pointer follows a script of samples
// given by a test, one sample a read. It owns its script; the kit's drawing
// code hands it over and reads from it.
#pragma once

#include <vector>

#include "kit.h"

void memory_script_set(std::vector<locator_sample> script);
void memory_script_rewind();  // the next read gives the first sample again
bool memory_read(locator_sample& sample);  // false when the script is used up
