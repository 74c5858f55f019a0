// SPDX-License-Identifier: Apache-2.0
#include "posterior_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string format(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// A number with 4 significant digits, as the tables give them.
std::string number(double v) { return format("%.4g", v); }

std::string model_row(const earth_state& e)
{
    std::string s;
    for (int i = 1; i <= e.nl; ++i) {
        s += (i > 1 ? "\t" : "") + number(std::exp(e.log_rho[at(i)]));
        if (i < e.nl) s += "\t" + number(e.depth[at(i)]);
    }
    return s;
}

}  // namespace

std::string posterior_table_text(const posterior_result& r)
{
    std::string s = "top\tbottom\tp5\tp50\tp95\tinterface\n";
    for (const depth_cell& c : r.cells)
        s += number(c.top) + "\t" + number(c.bottom) + "\t" + number(c.p5) + "\t" + number(c.p50) +
             "\t" + number(c.p95) + "\t" + format("%.4f", c.interface) + "\n";
    s += "\nlayers\tprobability\n";
    for (int nl = min_layers; nl <= max_layers; ++nl)
        if (r.count_probability[at(nl)] > 0)
            s += std::to_string(nl) + "\t" + format("%.4f", r.count_probability[at(nl)]) + "\n";
    return s;
}

std::string samples_text(const posterior_result& r)
{
    int most = 0;
    for (const kept_earth& k : r.kept) most = std::max(most, k.earth.nl);
    std::string s = "chain\tstep\tlayers\tmisfit\tnoise";
    for (int i = 1; i <= most; ++i) {
        s += "\tr" + std::to_string(i);
        if (i < most) s += "\td" + std::to_string(i);
    }
    s += "\n";
    for (const kept_earth& k : r.kept)
        s += std::to_string(k.chain + 1) + "\t" + std::to_string(k.step) + "\t" +
             std::to_string(k.earth.nl) + "\t" + format("%.3f", k.misfit) + "\t" +
             format("%.4f", std::exp(k.earth.log_noise)) + "\t" + model_row(k.earth) + "\n";
    return s;
}

