// SPDX-License-Identifier: Apache-2.0
// The one catch that keeps a finished fit: every kind of failure reaches
// the caller's keeper with its message, and steps that run through never do.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "file_error.h"
#include "kept_fit.h"

namespace {

TEST(keep_fit, every_failure_reaches_the_keeper_with_its_message)
{
    struct row {
        void (*steps)();
        const char* message;
    } rows[] = {
        {[] { throw file_error("d.crd, line 3: not a number"); }, "d.crd, line 3: not a number"},
        {[] { throw std::bad_alloc(); }, "out of memory"},
        {[] { throw 7; }, "an unexpected failure"},
    };
    for (const row& r : rows) {
        std::vector<std::string> said;
        EXPECT_FALSE(keep_fit(r.steps, [&said](const std::string& failure) { said.push_back(failure); }));
        EXPECT_EQ(said, std::vector<std::string>{r.message});
    }
    bool kept = false;
    int ran = 0;
    EXPECT_TRUE(keep_fit([&ran] { ++ran; }, [&kept](const std::string&) { kept = true; }));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(kept);
}

}  // namespace
