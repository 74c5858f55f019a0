// SPDX-License-Identifier: Apache-2.0
// The libFuzzer entry of one fuzz target; FUZZ_ENTRY names its function.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FUZZ_ENTRY(data, size);
}
