// SPDX-License-Identifier: Apache-2.0
#include "posterior_likelihood.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "arrays.h"
#include "resistivity_transform.h"

std::string make_sounding_likelihood(const settings& set, const sounding& snd,
                                     const reading_weights& weights, sounding_likelihood& out)
{
    out = {};
    out.array_type = set.array_type;
    out.rms_method = set.rms_method;
    parameter_map map;
    if (std::string problem = add_readings(map, set, snd, false, 0, weights); !problem.empty())
        return problem;
    out.from_errors = map.weighted;
    const double assumed = weights.floor > 0 ? weights.floor : default_error_floor;
    out.error_floor = map.weighted ? map.error_floor : assumed;
    const double assumed_sd = set.rms_method == 1 ? std::log10(1.0 + assumed) : assumed;
    for (int i = 1; i <= snd.n; ++i) {
        const std::size_t j = static_cast<std::size_t>(i);
        if (!(map.weight[j] > 0)) continue;
        out.readings.push_back(snd.m[j]);
        out.inverse_sd.push_back(map.weighted ? map.weight[j] / map.reference_sd : 1.0 / assumed_sd);
    }
    return "";
}

std::vector<double> sounding_values(const sounding_likelihood& l, const earth_state& e)
{
    const kernel_model km = prepare_kernel_model(make_forward_model(layer_model_of(e)));
    std::vector<double> v;
    v.reserve(l.readings.size());
    for (const measurement& m : l.readings) v.push_back(calculated_rho(km, l.array_type, m));
    return v;
}

double sounding_misfit(const sounding_likelihood& l, const earth_state& e)
{
    const kernel_model km = prepare_kernel_model(make_forward_model(layer_model_of(e)));
    double sum = 0;
    for (std::size_t i = 0; i < l.readings.size(); ++i) {
        const measurement& m = l.readings[i];
        const double calc = calculated_rho(km, l.array_type, m);
        double r;
        if (l.rms_method == 1) {
            if (!(calc > 0) || !std::isfinite(calc)) return std::numeric_limits<double>::infinity();
            r = std::log10(calc / m.observed);
        } else {
            if (!std::isfinite(calc)) return std::numeric_limits<double>::infinity();
            r = (m.observed - calc) / m.observed;
        }
        r *= l.inverse_sd[i];
        sum += r * r;
    }
    return sum;
}
