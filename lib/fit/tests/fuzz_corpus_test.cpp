// SPDX-License-Identifier: Apache-2.0
// The fuzz corpus of the fit engine, replayed: every small sounding and
// start model is refused or fitted to a model that the report writes and
// reads back unchanged.
#include <gtest/gtest.h>

#include "fuzz_entries.h"

TEST(fuzz_corpus, every_input_of_the_fit_engine)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/fit_engine", fuzz_fit_engine), 0);
}
