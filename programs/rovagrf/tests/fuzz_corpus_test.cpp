// SPDX-License-Identifier: Apache-2.0
// The fuzz corpora of rovagrf's run (reports, answers), replayed: every input
// is read or refused, with no crash (the sanitizer build also sees undefined
// behaviour).
#include <gtest/gtest.h>

#include "fuzz_entries.h"

TEST(fuzz_corpus, every_report_and_every_answer)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/rovagrf_report", fuzz_rovagrf_report), 0);
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/rovagrf_answers", fuzz_rovagrf_answers), 0);
}
