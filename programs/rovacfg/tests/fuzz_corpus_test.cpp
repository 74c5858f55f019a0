// SPDX-License-Identifier: Apache-2.0
// The fuzz corpus of the dialogue's answers, replayed: every input is
// answered or refused, with no crash (the sanitizer build also sees undefined
// behaviour).
#include <gtest/gtest.h>

#include "fuzz_entries.h"

TEST(fuzz_corpus, every_answer_input)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/rovacfg_answers", fuzz_rovacfg_answers), 0);
}
