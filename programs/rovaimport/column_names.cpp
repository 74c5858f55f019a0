// SPDX-License-Identifier: Apache-2.0
#include "column_names.h"

#include <cctype>

#include "message_quote.h"
#include "number_scan.h"

namespace {

// The name without a unit at its end, in lower case, without blanks, '_',
// '/' and '.'.
std::string normalized(std::string_view name)
{
    name = trim_blanks(name);
    if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
        // The closing sign decides which opening sign is looked for, so "AB/2 (m)" loses its unit
        // and becomes "ab2". With open at 0 the name is nothing but a unit and is kept, as cutting
        // would leave it empty.
        std::size_t open = name.find_last_of(name.back() == ')' ? '(' : '[');
        if (open != std::string_view::npos && open > 0) name = trim_blanks(name.substr(0, open));
    }
    std::string out;
    for (char c : name) {
        // Plus and minus signs are kept, because "c+" and "c-" differ in nothing else.
        if (c == ' ' || c == '\t' || c == '_' || c == '/' || c == '.') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Names are compared with the result of normalized, so an entry must be written in that form: "vi"
// matches a header "V/I", but an entry "V/I" would match nothing.
struct name_entry {
    const char* name;  // normalized
    column_role role;
};

// name         role
const name_entry names[] = {
    {"ab2", column_role::ab2},
    {"mn2", column_role::mn2},
    {"spacing", column_role::spacing},
    {"outer", column_role::outer},
    {"inner", column_role::inner},
    {"c1", column_role::c_plus},
    {"c+", column_role::c_plus},
    {"c2", column_role::c_minus},
    {"c-", column_role::c_minus},
    {"p1", column_role::p_plus},
    {"p+", column_role::p_plus},
    {"p2", column_role::p_minus},
    {"p-", column_role::p_minus},
    {"a", column_role::letter_a},
    {"b", column_role::letter_b},
    {"m", column_role::letter_m},
    {"n", column_role::letter_n},
    {"rhoa", column_role::rhoa},
    {"appres", column_role::rhoa},
    {"rho", column_role::rhoa},
    {"resistivity", column_role::rhoa},
    {"apparentresistivity", column_role::rhoa},
    {"r", column_role::resistance},
    {"resistance", column_role::resistance},
    {"vi", column_role::resistance},
    {"dvi", column_role::resistance},
    {"v", column_role::voltage},
    {"dv", column_role::voltage},
    {"voltage", column_role::voltage},
    {"i", column_role::current},
    {"current", column_role::current},
    {"station", column_role::station},
    {"sounding", column_role::station},
    {"ves", column_role::station},
    {"site", column_role::station},
    {"stn", column_role::station},
    {"stationno", column_role::station},
    {"stationname", column_role::station},
    {"vesno", column_role::station},
    {"soundingno", column_role::station},
    {"date", column_role::date},
    {"ma", column_role::chargeability},
    {"ip", column_role::chargeability},
    {"chargeability", column_role::chargeability},
    {"pfe", column_role::chargeability},
};

// A repeat of a value: a value name, or m (a reading), with digits after it.
column_role repeat_role(const std::string& n)
{
    std::size_t end = n.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(n[end - 1]))) --end;
    // Without digits at the end there is no repeat, and a name of digits alone has no base. "r12"
    // gives the base "r" and so a resistance, while "v2" gives none because voltage is not
    // repeatable.
    if (end == n.size() || end == 0) return column_role::none;
    std::string base = n.substr(0, end);
    // A plain "m" is an electrode position in the table, so the reading "m3" has to be settled
    // before the table is searched.
    if (base == "m") return column_role::resistance;
    for (const name_entry& e : names)
        if (base == e.name && is_repeatable(e.role)) return e.role;
    return column_role::none;
}

}  // namespace

bool is_repeatable(column_role r)
{
    return r == column_role::rhoa || r == column_role::resistance || r == column_role::voltage ||
           r == column_role::current || r == column_role::chargeability;
}

column_role role_of_name(std::string_view name)
{
    std::string n = normalized(name);
    // The whole name is tried first, so names that end in a digit themselves, such as "c1" and
    // "mn2", find their own entry and are not taken for repeats.
    for (const name_entry& e : names)
        if (n == e.name) return e.role;
    return repeat_role(n);
}

std::string role_label(column_role r)
{
    switch (r) {
    case column_role::none: return "-";
    case column_role::ab2: return "AB/2";
    case column_role::mn2: return "MN/2";
    case column_role::spacing: return "spacing";
    case column_role::outer: return "outer";
    case column_role::inner: return "inner";
    case column_role::c_plus: return "C1";
    case column_role::c_minus: return "C2";
    case column_role::p_plus: return "P1";
    case column_role::p_minus: return "P2";
    case column_role::letter_a: return "a";
    case column_role::letter_b: return "b";
    case column_role::letter_m: return "m";
    case column_role::letter_n: return "n";
    case column_role::rhoa: return "rhoa";
    case column_role::resistance: return "R";
    case column_role::voltage: return "V";
    case column_role::current: return "I";
    case column_role::station: return "station";
    case column_role::date: return "date";
    case column_role::chargeability: return "IP";
    }
    return "-";
}

// After false, out still holds the roles read before the faulty item, so it is usable only after
// true.
bool parse_column_list(std::string_view list, std::vector<column_role>& out, std::string& problem)
{
    out.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        // Without a further comma the item runs to the end of the list. A trailing comma leaves an
        // empty last item, so "ab2," is refused at item 2, and an empty list at item 1.
        std::string_view item = trim_blanks(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (item.empty()) {
            problem = "--columns: item " + std::to_string(out.size() + 1) + " of " + quoted_text(list) +
                      " is empty (write - to skip a column)";
            return false;
        }
        column_role r = item == "-" ? column_role::none : role_of_name(item);
        if (item != "-" && r == column_role::none) {
            problem = "--columns: " + quoted_text(item) + " is not a column name this program knows";
            return false;
        }
        // The current item is not in out yet, so its number is out.size() + 1: "ab2,R,AB/2"
        // reports items 1 and 3. Skipped columns and repeatable roles may recur.
        for (std::size_t i = 0; i < out.size(); ++i)
            if (r != column_role::none && !is_repeatable(r) && out[i] == r) {
                problem = "--columns: items " + std::to_string(i + 1) + " and " + std::to_string(out.size() + 1) +
                          " both name " + role_label(r);
                return false;
            }
        out.push_back(r);
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}
