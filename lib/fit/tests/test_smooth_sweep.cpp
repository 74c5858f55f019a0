// SPDX-License-Identifier: Apache-2.0
// The long sweep of the smooth fit (registered with ROVA_LONG_TESTS=ON, run
// with ctest -L long): on every synthetic earth of the table the test's own
// search finds no model more than 5 % smoother at the target.
#include <gtest/gtest.h>

#include "peer_search.h"
#include "smooth_earths.h"

namespace {

TEST(smooth_sweep, no_smoother_model_on_any_earth)
{
    for (const earth& e : earths) {
        const smooth_request r = request_of(e);
        expect_no_smoother_model(r, smooth_fit(r), e.name);
    }
}

}  // namespace
