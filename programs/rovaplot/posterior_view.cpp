// SPDX-License-Identifier: Apache-2.0
#include "posterior_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <sstream>

#include "arrays.h"
#include "file_error.h"
#include "resistivity_transform.h"
#include "text_lines.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

layer_model read_earth(const text_line& line)
{
    std::istringstream in(line.text);
    double chain = 0, step = 0, layers = 0, misfit = 0, noise = 0;
    if (!(in >> chain >> step >> layers >> misfit >> noise) || layers != std::floor(layers) ||
        layers < min_layers || layers > max_layers)
        throw_line_error(*line.file, line.number,
                         "not an earth of the samples (chain, step, layers 2-10, misfit, noise, "
                         "then the resistivities and depths)");
    layer_model m;
    m.nl = static_cast<int>(layers);
    double above = 0;
    for (int i = 1; i <= m.nl; ++i) {
        double r = 0;
        if (!(in >> r) || !(r > 0) || !std::isfinite(r))
            throw_line_error(*line.file, line.number, "r" + std::to_string(i) + " is missing or not above 0");
        m.r[at(i)] = static_cast<float>(r);
        if (i == m.nl) break;
        double d = 0;
        if (!(in >> d) || !(d > above) || !std::isfinite(d))
            throw_line_error(*line.file, line.number,
                             "d" + std::to_string(i) + " is missing or not below the depth above");
        m.d[at(i)] = static_cast<float>(d);
        above = d;
    }
    std::string extra;
    if (in >> extra)
        throw_line_error(*line.file, line.number, "more values than " + std::to_string(m.nl) + " layers have");
    return m;
}

// The q quantile of values (sorted in place).
double quantile(std::vector<double>& v, double q)
{
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const std::size_t i = static_cast<std::size_t>(pos);
    if (i + 1 >= v.size()) return v.back();
    return v[i] + (pos - static_cast<double>(i)) * (v[i + 1] - v[i]);
}

}  // namespace

std::vector<layer_model> read_posterior_samples(const std::string& name)
{
    text_file f = open_text_file(name);
    const text_line head = require_line(f, "the header of the samples");
    if (head.text.rfind("chain\tstep\tlayers\tmisfit\tnoise", 0) != 0)
        throw_line_error(name, head.number,
                         "not the samples of rovafit --posterior (the header starts "
                         "\"chain step layers misfit noise\")");
    std::vector<layer_model> earths;
    for (text_line line; read_line(f, line);) {
        if (line.text.find_first_not_of(" \t\r") == std::string::npos) continue;
        earths.push_back(read_earth(line));
    }
    if (earths.empty()) throw_file_error(name, "holds no earth");
    return earths;
}

posterior_view make_posterior_view(const std::vector<layer_model>& earths, double log_x0,
                                   double log_x1, double log_y0, double log_y1, array_kind array_type,
                                   const sounding& snd, const std::vector<double>& plotted,
                                   int columns, int rows)
{
    posterior_view v;
    v.columns = columns;
    v.rows = rows;
    v.log_x0 = log_x0;
    v.log_x1 = log_x1;
    v.log_y0 = log_y0;
    v.log_y1 = log_y1;
    v.earths = static_cast<int>(earths.size());
    v.density.assign(at(columns * rows), 0.0f);
    v.interface.assign(at(columns), 0.0);
    std::vector<std::vector<double>> column_values(at(columns));
    const double cell = (log_x1 - log_x0) / columns;
    for (const layer_model& m : earths) {
        ++v.count_probability[at(m.nl)];
        int layer = 1;
        for (int c = 0; c < columns; ++c) {
            const double depth = std::pow(10.0, log_x0 + (c + 0.5) * cell);
            while (layer < m.nl && m.d[at(layer)] < depth) ++layer;
            const double y = std::log10(m.r[at(layer)]);
            column_values[at(c)].push_back(y);
            const int row = static_cast<int>((y - log_y0) / (log_y1 - log_y0) * rows);
            if (row >= 0 && row < rows) v.density[at(c * rows + row)] += 1.0f;
        }
        for (int k = 1; k < m.nl; ++k) {
            const double x = (std::log10(m.d[at(k)]) - log_x0) / cell;
            if (x >= 0 && x < columns) v.interface[at(static_cast<int>(x))] += 1.0;
        }
    }
    const double n = static_cast<double>(earths.size());
    for (double& p : v.count_probability) p /= n;
    for (int nl = 0; nl <= max_layers; ++nl)
        if (v.count_probability[at(nl)] > v.count_probability[at(v.most_probable)]) v.most_probable = nl;
    for (int c = 0; c < columns; ++c) {
        float top = 0;
        for (int r = 0; r < rows; ++r) top = std::max(top, v.density[at(c * rows + r)]);
        if (top > 0)
            for (int r = 0; r < rows; ++r) v.density[at(c * rows + r)] /= top;
        v.interface[at(c)] /= n;
        v.p5.push_back(std::pow(10.0, quantile(column_values[at(c)], 0.05)));
        v.p95.push_back(std::pow(10.0, quantile(column_values[at(c)], 0.95)));
    }

    // the calculated values at each plotted distance (readings of one
    // distance, as of two MN/2, pooled)
    std::map<double, std::vector<double>> at_x;
    std::vector<kernel_model> models;
    models.reserve(earths.size());
    for (const layer_model& m : earths) models.push_back(prepare_kernel_model(make_forward_model(m)));
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[at(i)];
        std::vector<double>& values = at_x[plotted[at(i)]];
        for (const kernel_model& km : models) {
            const double value = calculated_rho(km, array_type, m);
            if (value > 0 && std::isfinite(value)) values.push_back(value);
        }
    }
    for (auto& [x, values] : at_x) {
        if (values.empty()) continue;
        v.curve_x.push_back(x);
        v.curve_low.push_back(quantile(values, 0.05));
        v.curve_high.push_back(quantile(values, 0.95));
    }
    return v;
}
