// SPDX-License-Identifier: Apache-2.0
#include "column_units.h"

#include <cctype>

#include "number_scan.h"

namespace {

// Turns the unit written after a column name into a factor and checks that it fits what the column
// holds. unit_of_name cuts the text out of the header; read_column_unit normalises it with
// lowered, looks it up in the units table and compares the entry's quantity with the one
// quantity_of gives for the role. The quantity is the link between roles and units, so
// working_unit goes through it too. Problems come back as message text, and an empty string means
// success.
enum class quantity { none, voltage, current, resistance, length, resistivity };

struct unit_entry {
    const char* name;  // lower case, blanks removed
    quantity q;
    double factor;
};

// name      quantity               factor
const unit_entry units[] = {
    {"v", quantity::voltage, 1},           {"mv", quantity::voltage, 1e-3},
    {"uv", quantity::voltage, 1e-6},       {"\xc2\xb5v", quantity::voltage, 1e-6},
    {"\xce\xbcv", quantity::voltage, 1e-6},
    {"a", quantity::current, 1},           {"ma", quantity::current, 1e-3},
    {"ohm", quantity::resistance, 1},      {"\xce\xa9", quantity::resistance, 1},
    {"mohm", quantity::resistance, 1e-3},  {"kohm", quantity::resistance, 1e3},
    {"m", quantity::length, 1},            {"ft", quantity::length, 0.3048},
    {"ohm-m", quantity::resistivity, 1},   {"ohm.m", quantity::resistivity, 1},
    {"ohmm", quantity::resistivity, 1},    {"\xce\xa9m", quantity::resistivity, 1},
    {"\xce\xa9" "-m", quantity::resistivity, 1}, {"\xce\xa9\xc2\xb7m", quantity::resistivity, 1},
};

const char* const known_units =
    "V, mV, uV (\xc2\xb5V); A, mA; ohm, mohm, kohm; m, ft; ohm-m, ohm.m, \xce\xa9m";

// Roles that are not listed fall to length, so a new role that is not a distance needs its own
// case here.
quantity quantity_of(column_role r)
{
    switch (r) {
    case column_role::voltage: return quantity::voltage;
    case column_role::current: return quantity::current;
    case column_role::resistance: return quantity::resistance;
    case column_role::rhoa: return quantity::resistivity;
    case column_role::none: return quantity::none;
    default: return quantity::length;
    }
}

std::string lowered(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// For "V (mV)" the opening bracket is at 2 and the size is 6, so two characters from 3 on are
// taken: "mV". A bracket at position 0 leaves no name before it and counts as no unit.
std::string unit_of_name(std::string_view name)
{
    name = trim_blanks(name);
    if (name.empty() || (name.back() != ')' && name.back() != ']')) return "";
    std::size_t open = name.find_last_of(name.back() == ')' ? '(' : '[');
    if (open == std::string_view::npos || open == 0) return "";
    return std::string(trim_blanks(name.substr(open + 1, name.size() - open - 2)));
}

std::string working_unit(column_role r)
{
    switch (quantity_of(r)) {
    case quantity::voltage: return "V";
    case quantity::current: return "A";
    case quantity::resistance: return "ohm";
    case quantity::length: return "m";
    case quantity::resistivity: return "ohm-m";
    default: return "";
    }
}

std::string read_column_unit(std::string_view unit, column_role r, column_unit& out)
{
    // Reset first, so a column without a unit, or a refused one, leaves factor 1 and an empty
    // written.
    out = column_unit{};
    if (trim_blanks(unit).empty() || r == column_role::none) return "";
    // Blanks inside the unit go too, so "Ohm - m" matches "ohm-m".
    std::string key = lowered(unit);
    for (const unit_entry& u : units) {
        if (key != u.name) continue;
        if (u.q != quantity_of(r))
            return "the unit " + std::string(unit) + " does not fit a column of " + role_label(r) +
                   ", which is in " + working_unit(r) + " or a multiple of it";
        out.written = std::string(unit);
        out.factor = u.factor;
        return "";
    }
    return "the unit " + std::string(unit) + " is not known; known units are " + known_units;
}
