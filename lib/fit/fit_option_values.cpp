// SPDX-License-Identifier: Apache-2.0
#include "fit_option_values.h"

#include <cmath>

#include "data_unit.h"
#include "smooth_fit.h"

std::string read_error_floor(const option_word& w, double& percent)
{
    double v = 0;
    if (!parse_number(w.value, v) || v < 0 || v >= 100) return option_needs(w, "a percentage from 0 to below 100");
    percent = v;
    return "";
}

std::string read_input_type(const option_word& w, int& input_type)
{
    const int type = parse_input_type(w.value);
    if (type == 0) return option_needs(w, "ohm (resistances) or ohm-m (apparent resistivities)");
    input_type = type;
    return "";
}

std::string read_smooth_layers(const option_word& w, int& layers)
{
    if (!parse_whole(w.value, least_smooth_layers, most_smooth_layers, layers))
        return option_needs(w, "a whole number from " + std::to_string(least_smooth_layers) + " to " +
                                   std::to_string(most_smooth_layers));
    return "";
}

std::string read_smooth_depth(const option_word& w, double& depth)
{
    double v = 0;
    if (!parse_number(w.value, v) || !(v > 0)) return option_needs(w, "a depth in metres above 0");
    depth = v;
    return "";
}

std::string read_posterior_samples(const option_word& w, long& samples)
{
    double v = 0;
    if (!parse_number(w.value, v) || v < 1000 || v > 1e10 || v != std::floor(v))
        return option_needs(w, "a whole number from 1000 to 10^10");
    samples = static_cast<long>(v);
    return "";
}

std::string read_seed(const option_word& w, unsigned long& seed)
{
    double v = 0;
    if (!parse_number(w.value, v) || v < 0 || v > 4294967295.0 || v != std::floor(v))
        return option_needs(w, "a whole number from 0 to 4294967295");
    seed = static_cast<unsigned long>(v);
    return "";
}
