// SPDX-License-Identifier: Apache-2.0
// The fuzz corpus of the CSV import, replayed: every input is imported or
// refused, and what is imported rova reads back with the same readings.
#include <gtest/gtest.h>

#include "fuzz_entries.h"

TEST(fuzz_corpus, every_input_of_the_csv_import)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/csv_import", fuzz_csv_import), 0);
}
