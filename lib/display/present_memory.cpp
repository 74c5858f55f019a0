// SPDX-License-Identifier: Apache-2.0
#include "present_memory.h"

#include <cstddef>

namespace {

// Plays back stored pointer samples through a shared cursor, which reading advances and setting or
// rewinding returns to zero.
std::vector<locator_sample> script;
std::size_t script_next = 0;

}  // namespace

void memory_script_set(std::vector<locator_sample> samples)
{
    script = std::move(samples);
    script_next = 0;
}

void memory_script_rewind() { script_next = 0; }

bool memory_read(locator_sample& sample)
{
    // An exhausted or empty script leaves sample unchanged.
    if (script_next >= script.size())
        return false;
    sample = script[script_next++];
    return true;
}
