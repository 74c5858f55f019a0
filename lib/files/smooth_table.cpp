// SPDX-License-Identifier: Apache-2.0
#include "smooth_table.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "option_reader.h"

namespace {

std::string format(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// A depth in as many decimals as its size needs for four significant digits.
std::string depth_text(double d)
{
    if (d == 0) return "0";
    return format(d >= 100 ? "%.1f" : d >= 10 ? "%.2f" : d >= 1 ? "%.3f" : "%.4f", d);
}

std::string rho_text(double rho) { return format(rho >= 100 ? "%.1f" : "%.3f", rho); }

// The number after `key` in line, when it is there.
bool number_after(const std::string& line, const std::string& key, double& v)
{
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return false;
    try {
        v = std::stod(line.substr(at + key.size()));
        return std::isfinite(v);
    } catch (const std::exception&) {
        return false;
    }
}

// What the comment lines say of the fit, as smooth_table_text writes them.
void read_comment(const std::string& line, smooth_table& t)
{
    number_after(line, "regularisation weight ", t.weight);
    if (number_after(line, "chi-square per reading ", t.chi_square))
        t.target_reached = line.find("(the target 1 reached)") != std::string::npos;
    number_after(line, ", RMS ", t.rms);
    number_after(line, "error floor ", t.error_floor);
    if (line.find(", weighted by the readings' errors") != std::string::npos) t.weighted = true;
    if (line.starts_with("# depth of investigation ")) {
        t.index_passes = line.find("below the model") == std::string::npos;
        number_after(line, t.index_passes ? "depth of investigation " : "below the model (",
                     t.investigation_depth);
        number_after(line, "first passes ", t.cutoff);
        number_after(line, "references of ", t.reference_low);
        number_after(line, " and ", t.reference_high);
        number_after(line, "smallness weight ", t.smallness);
    }
    if (line.starts_with("# smooth model: ")) {
        const std::size_t at = line.find("roughness: ");
        if (at != std::string::npos) t.roughness = line.substr(at + 11);
    }
}

}  // namespace

std::string smooth_table_text(const smooth_table& t)
{
    std::ostringstream out;
    out << "# smooth model: " << t.top.size() << " layers of fixed thickness, roughness: "
        << t.roughness << "\n";
    out << "# regularisation weight " << format("%.4g", t.weight) << ", chi-square per reading "
        << format("%.2f", t.chi_square)
        << (t.target_reached ? " (the target 1 reached)" : " (the target 1 not reached: the least misfit)")
        << ", RMS " << format("%.2f", t.rms) << " %"
        << (t.weighted ? ", weighted by the readings' errors" : "")
        << ", error floor " << format("%.3g", t.error_floor) << " %\n";
    if (!t.index.empty()) {
        out << "# depth of investigation "
            << (t.index_passes ? depth_text(t.investigation_depth) + " m"
                               : "below the model (" + depth_text(t.investigation_depth) + " m)")
            << ": where the index first passes " << format("%.2g", t.cutoff)
            << "; index from two fits towards references of " << rho_text(t.reference_low)
            << " and " << rho_text(t.reference_high) << " ohm-m, smallness weight "
            << format("%.2g", t.smallness) << "\n";
    }
    out << smooth_table_columns << "\n";
    for (std::size_t k = 0; k < t.top.size(); ++k) {
        out << depth_text(t.top[k]) << ' '
            << (k + 1 < t.top.size() ? depth_text(t.top[k + 1]) : std::string("-")) << ' '
            << format("%.4f", t.log_rho[k]) << ' ' << rho_text(std::pow(10.0, t.log_rho[k])) << ' '
            << (t.index.empty() ? std::string("-") : format("%.3f", t.index[k])) << "\n";
    }
    return out.str();
}

nlohmann::json smooth_table_json(const smooth_table& t)
{
    nlohmann::json layers = nlohmann::json::array();
    for (std::size_t k = 0; k < t.top.size(); ++k) {
        nlohmann::json row = {{"top_m", t.top[k]},
                              {"bottom_m", k + 1 < t.top.size() ? nlohmann::json(t.top[k + 1])
                                                                : nlohmann::json(nullptr)},
                              {"log10_rho", t.log_rho[k]},
                              {"rho_ohm_m", std::pow(10.0, t.log_rho[k])}};
        row["index"] = t.index.empty() ? nlohmann::json(nullptr) : nlohmann::json(t.index[k]);
        layers.push_back(row);
    }
    nlohmann::json j = {{"layers", layers},
                        {"roughness", t.roughness},
                        {"weight", t.weight},
                        {"target_reached", t.target_reached},
                        {"chi_square_per_reading", t.chi_square},
                        {"rms_percent", t.rms},
                        {"weighted", t.weighted},
                        {"error_floor_percent", t.error_floor}};
    if (!t.index.empty())
        j["depth_of_investigation"] = {{"depth_m", t.investigation_depth},
                                       {"within_model", t.index_passes},
                                       {"cutoff", t.cutoff},
                                       {"reference_low_ohm_m", t.reference_low},
                                       {"reference_high_ohm_m", t.reference_high},
                                       {"smallness_weight", t.smallness}};
    return j;
}

std::string read_smooth_table(const std::string& name, smooth_table& t)
{
    t = {};
    std::ifstream in(name);
    if (!in) return name + ": cannot be read";
    std::string line;
    int number = 0;
    bool columns = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') {
            read_comment(line, t);
            continue;
        }
        if (line.empty()) continue;
        const std::string where = name + " line " + std::to_string(number) + ": ";
        if (!columns) {
            if (line != smooth_table_columns)
                return where + "not a smooth model table (the columns should be \"" +
                       std::string(smooth_table_columns) + "\")";
            columns = true;
            continue;
        }
        std::istringstream row(line);
        std::vector<std::string> c;
        for (std::string word; row >> word;) c.push_back(word);
        if (c.size() != 5) return where + "a row should have five columns, it has " + std::to_string(c.size());
        if (t.top.size() >= smooth_table_most_rows)
            return where + "more than " + std::to_string(smooth_table_most_rows) + " thin layers";
        double top = 0, log_rho = 0, index = 0;
        if (!parse_number(c[0], top) || !parse_number(c[2], log_rho) ||
            (c[4] != "-" && !parse_number(c[4], index)))
            return where + "a column is not a number";
        if (t.top.empty() ? top != 0 : !(top > t.top.back()))
            return where + "the tops should increase from 0";
        if (!(std::fabs(log_rho) <= 10)) return where + "log10_rho " + c[2] + " is beyond 1e-10 to 1e10 ohm-m";
        if ((c[4] == "-") != (t.top.empty() ? c[4] == "-" : t.index.empty()))
            return where + "the index is given for some layers only";
        t.top.push_back(top);
        t.log_rho.push_back(log_rho);
        if (c[4] != "-") t.index.push_back(index);
    }
    if (!columns || t.top.empty()) return name + ": no smooth model rows";
    if (!t.index.empty() && t.index.size() != t.top.size())
        return name + ": the index is given for some layers only";
    return "";
}
