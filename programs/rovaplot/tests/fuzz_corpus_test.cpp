// SPDX-License-Identifier: Apache-2.0
// The fuzz corpus of rovaplot's report reading, replayed: every input is
// refused or drawn.
#include <gtest/gtest.h>

#include "fuzz_entries.h"

TEST(fuzz_corpus, every_input_of_the_figure_of_a_report)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/rovaplot_report", fuzz_rovaplot_report), 0);
}

TEST(fuzz_corpus, every_input_of_the_section_of_a_profile_table)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/profile_section", fuzz_profile_section), 0);
}
