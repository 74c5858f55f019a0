// SPDX-License-Identifier: Apache-2.0
// The fuzz corpus of the form file reader, replayed: every input is read or
// refused, with no crash (the sanitizer build also sees undefined behaviour).
#include <gtest/gtest.h>

#include "fuzz_entries.h"

TEST(fuzz_corpus, every_input_of_the_form_file_reader)
{
    EXPECT_GT(fuzz_replay_folder(ROVA_FUZZ_CORPUS "/form_file", fuzz_form_file), 0);
}
