// SPDX-License-Identifier: Apache-2.0
// The fuzz corpora of the sounding data file, report, ranges table and profile
// file readers and of the report round trip, replayed:
// every input is read or refused, with no crash (the sanitizer build also
// sees undefined behaviour).
#include <gtest/gtest.h>

#include "fuzz_entries.h"

TEST(fuzz_corpus, every_input_of_the_sounding_and_report_readers)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/sounding_file", fuzz_sounding_file), 0);
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/report_read", fuzz_report_read), 0);
}

TEST(fuzz_corpus, every_input_of_the_ranges_table_reader)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/ranges_table", fuzz_ranges_table), 0);
}

TEST(fuzz_corpus, every_input_of_the_smooth_table_readers)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/smooth_table", fuzz_smooth_table), 0);
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/smooth_section", fuzz_smooth_section), 0);
}

TEST(fuzz_corpus, every_input_of_the_profile_file_and_the_report_round_trip)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/profile_file", fuzz_profile_file), 0);
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/annotation_report", fuzz_annotation_report), 0);
}
