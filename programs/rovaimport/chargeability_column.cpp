// SPDX-License-Identifier: Apache-2.0
#include "chargeability_column.h"

#include <cctype>
#include <cmath>

#include "number_scan.h"

namespace {

std::string squeezed_lower(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name without its unit, lowered, without blanks, '_' and '.', and
// without the digits of a repeat at its end.
std::string bare_name(std::string_view header, std::string& unit)
{
    header = trim_blanks(header);
    unit.clear();
    if (!header.empty() && (header.back() == ')' || header.back() == ']')) {
        const std::size_t open = header.find_last_of(header.back() == ')' ? '(' : '[');
        if (open != std::string_view::npos && open > 0) {
            unit = std::string(trim_blanks(header.substr(open + 1, header.size() - open - 2)));
            header = trim_blanks(header.substr(0, open));
        }
    }
    std::string out;
    for (char c : header)
        if (c != ' ' && c != '\t' && c != '_' && c != '.') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!out.empty() && std::isdigit(static_cast<unsigned char>(out.back()))) out.pop_back();
    return out;
}

}  // namespace

bool parse_ip_unit(std::string_view text, ip_unit& out)
{
    const std::string u = squeezed_lower(text);
    if (u == "mv/v") out = ip_unit::mv_per_v;
    else if (u == "ms" || u == "msec") out = ip_unit::ms;
    else if (u == "%") out = ip_unit::percent;
    else return false;
    return true;
}

bool chargeability_header(std::string_view header, ip_unit& unit, bool& unit_given)
{
    std::string written;
    const std::string name = bare_name(header, written);
    unit_given = !written.empty() && parse_ip_unit(written, unit);
    if (!written.empty() && !unit_given) return false;  // another unit: another column
    if (name == "m") return unit_given;
    const bool known = name == "ma" || name == "ip" || name == "chargeability" ||
                       name == "apparentchargeability" || name == "pfe";
    if (known && !unit_given) unit = name == "pfe" ? ip_unit::percent : ip_unit::mv_per_v;
    return known;
}

std::string chargeability_unit(const std::vector<ip_unit>& header_units, const std::vector<bool>& given,
                               bool asked_given, ip_unit asked, ip_unit& out)
{
    bool have = false;
    for (std::size_t i = 0; i < header_units.size(); ++i) {
        if (!given[i]) continue;
        if (have && header_units[i] != out)
            return std::string("the chargeability columns are in ") + ip_unit_name(out) + " and " +
                   ip_unit_name(header_units[i]) + "; a sounding has one unit";
        out = header_units[i];
        have = true;
    }
    if (have && asked_given && asked != out)
        return std::string("the header gives the chargeability in ") + ip_unit_name(out) + ", --ip-unit says " +
               ip_unit_name(asked);
    if (have) return "";
    out = asked_given ? asked : header_units.empty() ? ip_unit::mv_per_v : header_units[0];
    return "";
}

void combine_chargeabilities(const std::vector<float>& values, float& value, float& error)
{
    double sum = 0;
    for (float v : values) sum += v;
    const double n = static_cast<double>(values.size());
    const double mean = sum / n;
    double squares = 0;
    for (float v : values) squares += (v - mean) * (v - mean);
    value = static_cast<float>(mean);
    error = values.size() > 1 ? static_cast<float>(std::sqrt(squares / (n - 1) / n)) : 0.0f;
}
