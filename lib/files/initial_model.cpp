// SPDX-License-Identifier: Apache-2.0
#include "initial_model.h"

#include <cmath>
#include <cstddef>

// Fills the model in place from index 1, in geometric steps between the bounds of the settings:
// with NL = 5, c is 2, so r[5] lies at 0.9 and d[4] at 0.8 of the log range.
void initial_model(const settings& set, layer_model& model)
{
    const int nl = set.nlayer;
    model.nl = nl;
    const float c = 10.0f / static_cast<float>(nl);
    const float er = c * 0.09f;
    const float ed = c * 0.1f;
    for (int i = 1; i <= nl; ++i)
        model.r[static_cast<std::size_t>(i)] =
            std::pow(set.ymax / set.ymin, static_cast<float>(i) * er) * set.ymin;
    for (int i = 1; i <= nl - 1; ++i)
        model.d[static_cast<std::size_t>(i)] =
            std::pow(set.xmax / set.xmin, static_cast<float>(i) * ed) * set.xmin;
}
