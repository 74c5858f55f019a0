// SPDX-License-Identifier: Apache-2.0
// The smooth model of a sounding as a table, one row per thin layer (top,
// bottom, log10 resistivity, resistivity, depth-of-investigation index),
// under comment lines that say how it was found; and the same as the
// "smooth" part of a fit's JSON document. The report cannot hold it (at most
// 10 layers), so it has a file of its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct smooth_table {
    std::vector<double> top;      // per thin layer, m; the last is the half-space
    std::vector<double> log_rho;  // log10 ohm-m
    std::vector<double> index;    // the index per layer, empty when not computed
    std::string roughness;        // how the roughness is measured
    double weight = 0;            // the regularisation weight
    bool target_reached = false;  // chi-square per reading 1 reached
    double chi_square = 0;        // per reading
    double rms = 0;               // percent, unweighted
    bool weighted = false;        // by the readings' errors (else the error floor)
    double error_floor = 0;       // percent
    double investigation_depth = 0;  // m
    bool index_passes = false;
    double cutoff = 0, reference_low = 0, reference_high = 0, smallness = 0;
};

// The most thin layers a table holds (those of a smooth fit).
inline constexpr std::size_t smooth_table_most_rows = 60;

// The columns of the table's rows.
inline constexpr const char* smooth_table_columns = "top_m bottom_m log10_rho rho_ohm_m index";

// The table's text: comment lines starting with "#", the column names, then
// one row per layer; the half-space's bottom and an index not computed are
// written "-".
std::string smooth_table_text(const smooth_table& t);

// The "smooth" part of the JSON document.
nlohmann::json smooth_table_json(const smooth_table& t);

// Reads a table written by smooth_table_text, the comment lines' figures
// too; "" or why not, naming the file and line.
std::string read_smooth_table(const std::string& name, smooth_table& t);
