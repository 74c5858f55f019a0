// SPDX-License-Identifier: Apache-2.0
#include "import_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "chargeability_column.h"
#include "column_units.h"
#include "file_error.h"
#include "fortran_write.h"
#include "message_quote.h"
#include "number_scan.h"
#include "sounding_file.h"
#include "types.h"

namespace {

constexpr std::size_t role_count = static_cast<std::size_t>(column_role::chargeability) + 1;

// Which column of the table gives each role, and how messages name it.
struct column_map {
    std::array<int, role_count> index;  // 0-based column, -1 when absent (the first of repeats)
    std::array<std::vector<int>, role_count> repeats;  // every column of a repeatable role
    std::vector<std::string> labels;    // by column
    std::vector<double> factor;         // by column: the unit's factor to the working unit
    std::vector<std::string> units;     // the units applied, for the summary
    std::vector<std::string> converted_units;  // those that changed a value, for the file's notes
    std::vector<std::pair<std::string, std::vector<std::string>>> unit_roles;  // each unit and its columns
    std::vector<ip_unit> ip_units;      // by chargeability column: its header's unit
    std::vector<bool> ip_given;         // whether the header names it
    column_map() { index.fill(-1); }
    void add(column_role r, int column)
    {
        if (index[static_cast<std::size_t>(r)] < 0) index[static_cast<std::size_t>(r)] = column;
        repeats[static_cast<std::size_t>(r)].push_back(column);
    }
    bool has(column_role r) const { return index[static_cast<std::size_t>(r)] >= 0; }
    int& at(column_role r) { return index[static_cast<std::size_t>(r)]; }
    int of(column_role r) const { return index[static_cast<std::size_t>(r)]; }
};

// A chargeability column: its header and its unit (chargeability_header).
bool take_chargeability_column(const std::string& header, int column, column_map& m)
{
    ip_unit unit{};
    bool given = false;
    if (!chargeability_header(header, unit, given)) return false;
    m.add(column_role::chargeability, column);
    m.ip_units.push_back(unit);
    m.ip_given.push_back(given);
    return true;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The unit of a column, for the summary: each unit once, with the columns it
// was read for (the repeats of a value named once).
void add_unit(column_map& m, const std::string& unit, const std::string& role)
{
    // A linear search in a vector keeps the units in the order the header gives them, which is the
    // order of the summary.
    auto at = std::find_if(m.unit_roles.begin(), m.unit_roles.end(),
                           [&unit](const auto& e) { return e.first == unit; });
    if (at == m.unit_roles.end()) {
        m.unit_roles.push_back({unit, {role}});
        return;
    }
    if (std::find(at->second.begin(), at->second.end(), role) == at->second.end()) at->second.push_back(role);
}

std::string base_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Takes a 0-based column and prints it 1-based, so callers pass the index as the map holds it.
[[noreturn]] void throw_at(const std::string& file, int line, int column, const std::string& label,
                           const std::string& what)
{
    throw file_error(file + ", line " + std::to_string(line) + ", column " + std::to_string(column + 1) +
                     " (" + label + "): " + what);
}

// The same for a problem of several columns together (the geometry of a
// reading): "line 2, columns 1 and 2 (ab2, mn2): ...".
[[noreturn]] void throw_at_columns(const std::string& file, int line, const std::vector<column_role>& roles,
                                   const column_map& m, const std::string& what)
{
    // One column gets the singular wording of throw_at. Every role passed must be present in the
    // map, because its column is used as a subscript into labels.
    if (roles.size() == 1) {
        const int c = m.of(roles[0]);
        throw_at(file, line, c, m.labels[static_cast<std::size_t>(c)], what);
    }
    std::string numbers, labels;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const int c = m.of(roles[i]);
        // The last number is joined by "and", those before it by commas: columns 0, 1 and 2 print
        // as "1, 2 and 3".
        const char* joint = i == 0 ? "" : i + 1 == roles.size() ? " and " : ", ";
        numbers += joint + std::to_string(c + 1);
        labels += (i == 0 ? "" : ", ") + m.labels[static_cast<std::size_t>(c)];
    }
    throw file_error(file + ", line " + std::to_string(line) + ", columns " + numbers + " (" + labels +
                     "): " + what);
}

// A header name for messages: as it is when short and plain, else quoted
// and escaped.
std::string shown_name(const std::string& name)
{
    bool plain = name.size() <= quoted_prefix_length;
    // Where char is signed, bytes above 0x7f are negative and fail the first test; where it is
    // unsigned they fail the second. A name in UTF-8 is therefore quoted on either kind of
    // platform.
    for (char c : name) plain = plain && c >= 0x20 && c < 0x7f;
    return plain ? name : quoted_text(name);
}

bool is_number(std::string_view text, char decimal)
{
    float v = 0;
    std::string problem;
    return read_number(text, decimal, v, problem);
}

// Every field that is not blank is a number: a row of data.
bool is_data_row(const csv_row& row, char decimal)
{
    // One field that is neither blank nor a number is enough to make the row something other than
    // data. A row without any filled field would count as data, but csv_read does not keep such
    // rows.
    for (const csv_field& f : row.fields)
        if (!f.text.empty() && !is_number(f.text, decimal)) return false;
    return true;
}

// The columns from the header: the first row that names a known column.
// Rows above it may be titles, but not data.
column_map columns_from_header(const std::string& file, const csv_table& t, char decimal,
                               std::size_t& header)
{
    for (header = 0; header < t.rows.size(); ++header) {
        const csv_row& row = t.rows[header];
        if (is_data_row(row, decimal) && header == 0)
            throw_line_error(file, row.line,
                             "holds numbers, not a header naming the columns; name them with --columns");
        if (is_data_row(row, decimal)) break;
        bool any = false;
        for (const csv_field& f : row.fields) any = any || role_of_name(f.text) != column_role::none;
        if (!any) continue;
        column_map m;
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            const csv_field& f = row.fields[i];
            m.labels.push_back(f.text.empty() ? "column " + std::to_string(i + 1) : shown_name(f.text));
            m.factor.push_back(1.0);
            if (take_chargeability_column(f.text, static_cast<int>(i), m)) continue;
            column_role r = role_of_name(f.text);
            if (r == column_role::none) continue;
            std::string unit = unit_of_name(f.text);
            column_unit u;
            std::string problem = read_column_unit(unit, r, u);
            // A reading named m1, m2, ... is an apparent resistivity when its unit says so.
            if (!problem.empty() && r == column_role::resistance &&
                read_column_unit(unit, column_role::rhoa, u).empty()) {
                r = column_role::rhoa;
                problem.clear();
            }
            if (!problem.empty()) throw_at(file, row.line, static_cast<int>(i), m.labels.back(), problem);
            if (m.has(r) && !is_repeatable(r))
                throw_line_error(file, row.line,
                                 "columns " + std::to_string(m.of(r) + 1) + " and " + std::to_string(i + 1) +
                                     " both name " + role_label(r));
            m.add(r, static_cast<int>(i));
            m.factor.back() = u.factor;
            if (!u.written.empty()) add_unit(m, u.written, role_label(r));
        }
        for (auto& [unit, roles] : m.unit_roles) {
            std::string text = unit + " (" + joined(roles) + ")";
            if (unit == "ft") text += ", converted to m";
            m.units.push_back(text);
            // The file's notes name the units that changed a value.
            bool working = false;
            for (column_role r : {column_role::voltage, column_role::current, column_role::resistance,
                                  column_role::ab2, column_role::rhoa})
                working = working || unit == working_unit(r);
            if (!working) m.converted_units.push_back(text);
        }
        return m;
    }
    throw_line_error(file, t.rows[0].line,
                     "no column name is known (such as AB/2, MN/2, a, rhoa, R, V, I); "
                     "name the columns with --columns");
}

// The columns of a --columns list (which names no role twice).
column_map columns_from_list(const std::vector<column_role>& roles)
{
    column_map m;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        m.labels.push_back(role_label(roles[i]));
        m.factor.push_back(1.0);
        if (roles[i] != column_role::none) m.add(roles[i], static_cast<int>(i));
    }
    return m;
}

// With --columns, a first row none of whose named fields is a number is a header.
bool is_header_row(const csv_row& row, const column_map& m, char decimal)
{
    // Looks at the first column of each role. Fields beyond the end of a short row are passed
    // over, and a single number among the named fields makes the row data.
    for (int column : m.index) {
        if (column < 0 || static_cast<std::size_t>(column) >= row.fields.size()) continue;
        if (is_number(row.fields[static_cast<std::size_t>(column)].text, decimal)) return false;
    }
    return true;
}

bool has_positions(const column_map& m)
{
    return m.has(column_role::c_plus) && m.has(column_role::c_minus) && m.has(column_role::p_plus) &&
           m.has(column_role::p_minus);
}

bool has_letters(const column_map& m)
{
    return m.has(column_role::letter_a) && m.has(column_role::letter_b) && m.has(column_role::letter_m) &&
           m.has(column_role::letter_n);
}

bool has_some_of_bmn(const column_map& m)
{
    return m.has(column_role::letter_b) || m.has(column_role::letter_m) || m.has(column_role::letter_n);
}

// The column of the Wenner or pole-pole spacing: "spacing", else "a".
column_role spacing_role(const column_map& m)
{
    return m.has(column_role::spacing) ? column_role::spacing : column_role::letter_a;
}

// The arrays whose columns the table has in full.
std::vector<import_array> arrays_of_columns(const column_map& m)
{
    // Pole-pole is not offered, because it uses the same single spacing column as Wenner: the
    // columns cannot tell the two apart, so it has to be asked for. Column a counts as a spacing
    // only without b, m or n beside it, where it would be the position of an electrode.
    std::vector<import_array> out;
    if (has_positions(m) || has_letters(m)) out.push_back(import_array::four_pole);
    if (m.has(column_role::ab2) && m.has(column_role::mn2)) out.push_back(import_array::schlumberger);
    if (m.has(column_role::outer) && m.has(column_role::inner)) out.push_back(import_array::dipole_dipole);
    if (m.has(column_role::spacing) || (m.has(column_role::letter_a) && !has_some_of_bmn(m)))
        out.push_back(import_array::wenner);
    return out;
}

import_array choose_array(const std::string& file, const column_map& m, import_array asked)
{
    // An array that was asked for is returned without a look at the columns. require_columns must
    // follow, before any column of the geometry is used.
    if (asked != import_array::from_columns) return asked;
    std::vector<import_array> fit = arrays_of_columns(m);
    if (fit.size() == 1) return fit[0];
    // A table with both AB/2, MN/2 and a spacing column lands here: either array could be meant,
    // and the choice changes the geometry, so none is picked. The message names the first two that
    // fit.
    if (fit.size() > 1)
        throw_file_error(file, "the columns fit both the " + array_title(fit[0]) + " and the " +
                                   array_title(fit[1]) + " array; say which with --array");
    std::string partial;
    // Reached when no array is complete, so the letters present are a partial set and the message
    // adds what they lack.
    if (has_some_of_bmn(m) || m.has(column_role::letter_a)) {
        partial = "; the positions need all four columns a, b, m and n";
    }
    throw_file_error(file, "the columns give no array: name AB/2 and MN/2 (Schlumberger), a (Wenner), "
                           "outer and inner (dipole-dipole) or C1, C2, P1 and P2 (four-pole), or say "
                           "--array" + partial);
}

// The geometry roles of an array, in the file's order.
std::vector<column_role> geometry_roles(import_array a, const column_map& m)
{
    switch (a) {
    case import_array::schlumberger: return {column_role::ab2, column_role::mn2};
    case import_array::wenner:
    case import_array::pole_pole: return {spacing_role(m)};
    case import_array::dipole_dipole: return {column_role::outer, column_role::inner};
    default:
        // Positions win when both sets are complete. They are also returned when neither is, so
        // that the message about missing columns names positions.
        if (has_positions(m) || !has_letters(m))
            return {column_role::c_plus, column_role::c_minus, column_role::p_plus, column_role::p_minus};
        return {column_role::letter_a, column_role::letter_b, column_role::letter_m, column_role::letter_n};
    }
}

void require_columns(const std::string& file, import_array a, const std::vector<column_role>& roles,
                     const column_map& m)
{
    std::string missing;
    for (column_role r : roles)
        if (!m.has(r)) missing += (missing.empty() ? "" : ", ") + role_label(r);
    if (missing.empty()) return;
    // A comma in the list shows that more than one column is missing, which selects the plural.
    throw_file_error(file, "the " + array_title(a) + " array needs the column" +
                               (missing.find(',') == std::string::npos ? " " : "s ") + missing +
                               ", which the table does not name");
}

// The value roles: apparent resistivity, else a resistance, else V and I.
std::vector<column_role> value_roles(const std::string& file, const column_map& m)
{
    if (m.has(column_role::rhoa)) return {column_role::rhoa};
    if (m.has(column_role::resistance)) return {column_role::resistance};
    if (m.has(column_role::voltage) && m.has(column_role::current))
        return {column_role::voltage, column_role::current};
    std::string half;
    if (m.has(column_role::voltage)) half = "; there is a V column but no I column";
    if (m.has(column_role::current)) half = "; there is an I column but no V column";
    throw_file_error(file, "no column gives the values: name rhoa (apparent resistivity), R "
                           "(resistance) or V and I" + half);
}

// Used for the geometry, where a number that cannot be read ends the import. row_values reads the
// value columns itself, because it leaves bad ones out instead.
float field_number(const std::string& file, const csv_row& row, int column, const column_map& m,
                   char decimal)
{
    const std::string& label = m.labels[static_cast<std::size_t>(column)];
    if (static_cast<std::size_t>(column) >= row.fields.size())
        throw_at(file, row.line, column, label,
                 "missing; the line has only " + std::to_string(row.fields.size()) + " columns");
    const csv_field& f = row.fields[static_cast<std::size_t>(column)];
    // From here on a field exists, so its own line is reported; after a quoted field that spans
    // lines it can differ from the line of the row.
    if (f.text.empty()) throw_at(file, f.line, column, label, "the value is missing");
    double v = 0;
    std::string problem;
    if (!read_number(f.text, decimal, v, problem)) throw_at(file, f.line, column, label, problem);
    // The product is taken in double and rounded once: 10 in ft gives 3.048.
    return static_cast<float>(v * m.factor[static_cast<std::size_t>(column)]);
}

// Input type 2 is apparent resistivity and the other type used here is resistance, read as such or
// as V / I.
std::string values_text(int input_type, bool divided)
{
    if (input_type == 2) return "apparent resistivity in ohm-m";
    return divided ? "resistance in ohm (V / I)" : "resistance in ohm";
}

// The text of a field, "" when the row is too short for it.
std::string field_text(const csv_row& row, int column)
{
    // A column of -1, an absent role, also gives "", so callers can pass the map's answer
    // unchecked.
    if (column < 0 || static_cast<std::size_t>(column) >= row.fields.size()) return "";
    return row.fields[static_cast<std::size_t>(column)].text;
}

// One row's readings before they are combined: its geometry and the values
// that can be used.
struct pending_reading {
    sounding_row geometry{};  // the numbers before the value
    std::size_t value_index = 0;
    std::vector<float> values;
    std::vector<float> ma_values;  // its chargeabilities (repeats)
    int line = 0;
};

// A value of a row that cannot be used: left out with a warning, or, with
// --strict, the refusal of the file.
struct left_out_values {
    const std::string& file;
    bool strict;
    // The result is shared with import_table, which compares out.left_out before and after a row
    // to see whether the row was already warned about.
    import_result& out;
    void leave_out(int line, int column, const std::string& label, const std::string& text,
                   const std::string& why)
    {
        std::string where = file + ", line " + std::to_string(line) + ", column " +
                            std::to_string(column + 1) + " (" + label + ")";
        // Thrown before anything is counted or noted, so a strict import ends at the first bad
        // value.
        if (strict) throw file_error(where + ": " + why);
        ++out.left_out;
        out.left_out_notes.push_back("line " + std::to_string(line) + " " + label + " " +
                                     (text.empty() ? std::string("(none)") : text));
        out.warnings.push_back(where + ": left out: " + why);
    }
};

// The chargeabilities of a row, one per chargeability column that is not
// empty; a cell that is not a number, or beyond the unit's full scale, is
// left out with a warning.
void row_chargeabilities(const csv_row& row, const column_map& m, char decimal, ip_unit unit,
                         std::vector<float>& out, left_out_values& bad)
{
    for (int c : m.repeats[static_cast<std::size_t>(column_role::chargeability)]) {
        if (static_cast<std::size_t>(c) >= row.fields.size()) continue;
        const std::string& text = row.fields[static_cast<std::size_t>(c)].text;
        if (text.empty()) continue;
        double v = 0;
        std::string problem;
        const std::string& label = m.labels[static_cast<std::size_t>(c)];
        if (!read_number(text, decimal, v, problem)) {
            bad.leave_out(row.line, c, label, text, problem);
            continue;
        }
        if (std::fabs(v) > chargeability_full_scale(unit)) {
            bad.leave_out(row.line, c, label, text,
                          quoted_text(text) + " is beyond the full scale of a chargeability in " + ip_unit_name(unit));
            continue;
        }
        out.push_back(static_cast<float>(v));
    }
}

// One value of a row: the column of a reading (an apparent resistivity, a
// resistance or a voltage) and the column of the current it is divided by
// (-1 for none).
struct value_pair {
    int value = -1, current = -1;
};

// The values of each row: every column of the value; with V and I, each
// voltage over the one current, the one voltage over each current, or the
// voltages and currents paired in the order of their columns.
std::vector<value_pair> value_pairs(const std::string& file, const column_map& m,
                                    const std::vector<column_role>& value)
{
    const std::vector<int>& values = m.repeats[static_cast<std::size_t>(value[0])];
    std::vector<value_pair> out;
    if (value.size() == 1) {
        for (int c : values) out.push_back({c, -1});
        return out;
    }
    const std::vector<int>& currents = m.repeats[static_cast<std::size_t>(column_role::current)];
    if (values.size() > 1 && currents.size() > 1 && values.size() != currents.size())
        throw_file_error(file, "V is read in " + std::to_string(values.size()) + " columns and I in " +
                                   std::to_string(currents.size()) +
                                   "; repeated voltages and currents pair only in equal numbers (V1 with I1, "
                                   "V2 with I2, ...), or one of them is read once");
    const std::size_t n = std::max(values.size(), currents.size());
    for (std::size_t k = 0; k < n; ++k)
        out.push_back({values[values.size() == 1 ? 0 : k], currents[currents.size() == 1 ? 0 : k]});
    return out;
}

// "V1 (mV) / I (mA)", ... for the summary: the resistances of each row.
std::vector<std::string> pair_labels(const column_map& m, const std::vector<value_pair>& pairs)
{
    std::vector<std::string> out;
    if (pairs.size() < 2 || pairs[0].current < 0) return out;
    for (const value_pair& p : pairs)
        out.push_back(m.labels[static_cast<std::size_t>(p.value)] + " / " +
                      m.labels[static_cast<std::size_t>(p.current)]);
    return out;
}

// The values of one row that a reading can be made of: each a number, above
// 0 and, with the geometry, within what the suite computes with.
void row_values(const csv_row& row, const column_map& m, const std::vector<value_pair>& pairs,
                const sounding_data& d, char decimal, pending_reading& p, left_out_values& bad)
{
    auto missing = [&row](int column) {
        return static_cast<std::size_t>(column) >= row.fields.size()
                   ? "missing; the line has only " + std::to_string(row.fields.size()) + " columns"
                   : std::string("the value is missing");
    };
    const bool repeated = pairs.size() > 1;
    const bool shared_value = repeated && pairs[0].value == pairs[1].value;
    const bool shared_current = repeated && pairs[0].current >= 0 && pairs[0].current == pairs[1].current;
    bool current_refused = false;  // a current read once and left out: the row has no value
    for (const value_pair& pair : pairs) {
        const int c = pair.value, ic = pair.current;
        const std::string text = field_text(row, c);
        const std::string current_text = ic >= 0 ? field_text(row, ic) : "";
        // A repeat not read on this row is an empty cell (both cells of a
        // pair), not a bad reading.
        const bool not_read = shared_value                     ? current_text.empty()
                              : shared_current || ic < 0 ? text.empty()
                                                         : text.empty() && current_text.empty();
        if (repeated && not_read) continue;
        if (current_refused) break;
        double current = 1;
        if (ic >= 0) {
            const std::string label = m.labels[static_cast<std::size_t>(ic)];
            std::string problem;
            double i = 0;
            if (!read_number(current_text, decimal, i, problem)) {
                bad.leave_out(row.line, ic, label, current_text, current_text.empty() ? missing(ic) : problem);
                current_refused = !repeated || shared_current;
                continue;
            }
            current = i * m.factor[static_cast<std::size_t>(ic)];
            if (!(current > 0)) {
                bad.leave_out(row.line, ic, label, current_text,
                              current == 0 ? "the current is 0" : quoted_text(current_text) + " is not above 0");
                current_refused = !repeated || shared_current;
                continue;
            }
        }
        const std::string label = m.labels[static_cast<std::size_t>(c)];
        std::string problem;
        double read = 0;
        if (!read_number(text, decimal, read, problem)) {
            bad.leave_out(row.line, c, label, text, text.empty() ? missing(c) : problem);
            if (shared_value) break;  // the one voltage serves every current
            continue;
        }
        // The field, its unit and V / I in double precision, rounded once to
        // the reading.
        const float v = static_cast<float>(read * m.factor[static_cast<std::size_t>(c)] / current);
        sounding_row r = p.geometry;
        r[p.value_index] = v;
        measurement mm = sounding_measurement(d.input_type, d.array_type, r.data());
        if (!(v > 0)) {
            bad.leave_out(row.line, c, label, text, quoted_text(text) + " is not above 0");
            continue;
        }
        if (std::string why = measurement_problem(d.array_type, mm); !why.empty()) {
            bad.leave_out(row.line, c, label, text, quoted_text(text) + ": " + why);
            continue;
        }
        p.values.push_back(v);
    }
}

// The readings of rows of one geometry made one, each keeping the line of
// its first row.
std::vector<pending_reading> merged_by_geometry(std::vector<pending_reading> rows, int& merged)
{
    std::vector<pending_reading> out;
    for (pending_reading& p : rows) {
        auto same = std::find_if(out.begin(), out.end(), [&p](const pending_reading& q) {
            return std::equal(q.geometry.begin(), q.geometry.begin() + static_cast<long>(q.value_index),
                              p.geometry.begin());
        });
        if (same == out.end()) {
            out.push_back(std::move(p));
            continue;
        }
        same->values.insert(same->values.end(), p.values.begin(), p.values.end());
        same->ma_values.insert(same->ma_values.end(), p.ma_values.begin(), p.ma_values.end());
        ++merged;
    }
    return out;
}


// The title row above the header: its fields that are not blank, one blank between.
std::string title_of_row(const csv_row& row)
{
    std::string title;
    for (const csv_field& f : row.fields)
        if (!f.text.empty()) title += (title.empty() ? "" : " ") + f.text;
    return title;
}

// The first value of a column in the rows of readings (of the station
// asked for, when one is), "" when none.
std::string first_value(const csv_table& t, std::size_t first, int column,
                        const std::vector<std::string>& stations, const std::string& station)
{
    if (column < 0) return "";
    for (std::size_t i = first; i < t.rows.size(); ++i) {
        if (!station.empty() && stations[i - first] != station) continue;
        if (std::string v = field_text(t.rows[i], column); !v.empty()) return v;
    }
    return "";
}

// The station of each row from first on, as the station column names it: a
// blank cell belongs to the station above it (a sheet that names each
// station once, on its first row). "" for rows before any name, and for
// every row when there is no station column.
std::vector<std::string> row_stations(const csv_table& t, std::size_t first, int column)
{
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = first; i < t.rows.size(); ++i) {
        if (std::string name = field_text(t.rows[i], column); !name.empty()) current = name;
        out.push_back(column < 0 ? "" : current);
    }
    return out;
}

// The stations named, each once, in the order they first appear.
std::vector<std::string> stations_named(const std::vector<std::string>& rows)
{
    std::vector<std::string> out;
    for (const std::string& s : rows)
        if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

// "S-1, S-2, S-3", the first ten and how many more.
std::string listed(const std::vector<std::string>& names)
{
    constexpr std::size_t shown = 10;
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        out += (i ? ", " : "") + shown_name(names[i]);
    if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
    return out;
}

// The station the readings are of: the one the column names, or the one
// asked for. A sheet of several stations is a profile, never one sounding.
std::string chosen_station(const std::string& file, const column_map& m, const std::vector<std::string>& rows,
                           const std::string& asked)
{
    const std::vector<std::string> found = stations_named(rows);
    const int column = m.of(column_role::station);
    if (!asked.empty()) {
        if (column < 0)
            throw_file_error(file, "--station " + shown_name(asked) +
                                       ": no column names the station (a header such as Station)");
        if (std::find(found.begin(), found.end(), asked) == found.end())
            throw_file_error(file, "--station " + shown_name(asked) + ": no row is of that station; the " +
                                       "station column names " + listed(found));
        return asked;
    }
    if (found.size() > 1)
        throw_file_error(file, "the station column (column " + std::to_string(column + 1) + ", " +
                                   m.labels[static_cast<std::size_t>(column)] + ") names " +
                                   std::to_string(found.size()) + " stations: " + listed(found) +
                                   "; import them as a profile with --profile, or one of them alone with "
                                   "--station NAME");
    return found.empty() ? "" : found[0];
}

// The columns of a table and where its readings begin.
struct table_columns {
    column_map m;
    std::size_t first = 0;   // the first row after the header
    std::string file_title;  // the title row above the header, "" when none
};

// The columns: from the header, or from --columns (a header then skipped).
// Columns beyond the header or the list are not used, but are named in
// messages.
table_columns read_columns(const std::string& name, const csv_table& t, const import_request& req, char decimal)
{
    table_columns c;
    if (req.have_columns) {
        c.m = columns_from_list(req.columns);
        if (is_header_row(t.rows[0], c.m, decimal)) c.first = 1;
    } else {
        std::size_t header = 0;
        c.m = columns_from_header(name, t, decimal, header);
        c.first = header + 1;
        if (header > 0) c.file_title = title_of_row(t.rows[0]);
    }
    std::size_t widest = 0;
    for (const csv_row& r : t.rows) widest = std::max(widest, r.fields.size());
    while (c.m.labels.size() < widest) {
        c.m.labels.push_back("column " + std::to_string(c.m.labels.size() + 1));
        c.m.factor.push_back(1.0);
    }
    return c;
}

// What each row is read as: the columns of the geometry and the values.
struct reading_columns {
    std::vector<column_role> geometry;
    std::vector<value_pair> pairs;
};

// The array and the columns it needs, the values and the chargeabilities'
// unit, set in out.
reading_columns choose_readings(const std::string& name, const column_map& m, const import_request& req,
                                import_result& out)
{
    out.units = m.units;
    out.array = choose_array(name, m, req.array);
    reading_columns kind;
    kind.geometry = geometry_roles(out.array, m);
    require_columns(name, out.array, kind.geometry, m);
    std::vector<column_role> value = value_roles(name, m);
    bool divided = value.size() == 2;
    kind.pairs = value_pairs(name, m, value);
    out.pairs = pair_labels(m, kind.pairs);
    sounding_data& d = out.data;
    d.input_type = value[0] == column_role::rhoa ? 2 : 1;
    d.array_type = out.array == import_array::pole_pole       ? array_kind::pole_pole
                   : out.array == import_array::dipole_dipole ? array_kind::dipole_dipole
                   : out.array == import_array::four_pole     ? array_kind::four_pole
                                                              : array_kind::symmetric;
    out.values = values_text(d.input_type, divided);
    if (m.has(column_role::chargeability))
        if (std::string p = chargeability_unit(m.ip_units, m.ip_given, req.ip_unit_given, req.ip_unit_asked,
                                               d.ma_unit);
            !p.empty())
            throw_file_error(name, p);
    return kind;
}

// The reading of one row: its geometry, which must read, and the values
// that can be used. False, with a warning when no value of the row did,
// for a row that gives no reading.
bool read_row(const std::string& name, const csv_row& row, const column_map& m, const reading_columns& kind,
              char decimal, left_out_values& bad, pending_reading& p)
{
    import_result& out = bad.out;
    const sounding_data& d = out.data;
    p.line = row.line;
    std::size_t k = 0;
    for (column_role g : kind.geometry) p.geometry[k++] = field_number(name, row, m.of(g), m, decimal);
    if (out.array == import_array::wenner) {
        float a = p.geometry[0];
        p.geometry[0] = 1.5f * a;
        p.geometry[1] = 0.5f * a;
        k = 2;
    }
    p.value_index = k;
    sounding_row probe = p.geometry;
    probe[k] = 1;
    if (std::string why = measurement_problem(d.array_type, sounding_measurement(2, d.array_type, probe.data()));
        !why.empty())
        throw_at_columns(name, row.line, kind.geometry, m, why);
    int warned = out.left_out;
    row_values(row, m, kind.pairs, d, decimal, p, bad);
    row_chargeabilities(row, m, decimal, d.ma_unit, p.ma_values, bad);
    if (!p.values.empty()) return true;
    ++out.rows_left_out;
    // A row whose values were each named needs no second warning.
    if (warned == out.left_out) {
        out.left_out_notes.push_back("line " + std::to_string(row.line) + " no value");
        out.warnings.push_back(name + ", line " + std::to_string(row.line) +
                               ": the row has no reading; it is left out");
    }
    return false;
}

// The readings of the rows from first on (of the station asked for, when
// one is), in the order of the file, merged by geometry when asked; a value
// that cannot be used is left out. Throws when none is left or more than a
// sounding holds.
std::vector<pending_reading> read_rows(const std::string& name, const csv_table& t, const table_columns& c,
                                       const reading_columns& kind, const std::vector<std::string>& stations,
                                       const import_request& req, char decimal, import_result& out)
{
    left_out_values bad{name, req.strict, out};
    std::vector<pending_reading> rows;
    for (std::size_t i = c.first; i < t.rows.size(); ++i) {
        if (!req.station.empty() && stations[i - c.first] != req.station) continue;
        pending_reading p;
        if (read_row(name, t.rows[i], c.m, kind, decimal, bad, p)) rows.push_back(std::move(p));
    }
    if (req.merge_repeats) rows = merged_by_geometry(std::move(rows), out.merged);
    if (rows.empty()) throw_file_error(name, "no reading can be used");
    if (rows.size() > static_cast<std::size_t>(max_measurements))
        throw_line_error(name, rows[static_cast<std::size_t>(max_measurements)].line,
                         "reading " + std::to_string(max_measurements + 1) + "; a sounding holds at most " +
                             std::to_string(max_measurements));
    return rows;
}

// Each reading made of its repeats (the value and its error) added to the
// sounding, with its chargeability when the table has them.
void add_readings(const std::vector<pending_reading>& rows, const column_map& m, bool median, import_result& out)
{
    sounding_data& d = out.data;
    for (const pending_reading& p : rows) {
        sounding_row r = p.geometry;
        float error = 0;
        combine_repeats(p.values, median, r[p.value_index], error);
        out.most_repeats = std::max(out.most_repeats, static_cast<int>(p.values.size()));
        d.rows.push_back(r);
        d.errors.push_back(error);
        if (m.has(column_role::chargeability)) {
            float ma = 0, ma_error = 0;
            if (!p.ma_values.empty()) combine_chargeabilities(p.ma_values, ma, ma_error);
            d.has_ma.push_back(!p.ma_values.empty());
            d.ma.push_back(ma);
            d.ma_errors.push_back(ma_error);
        }
        if (out.first_line == 0) out.first_line = p.line;
        out.last_line = std::max(out.last_line, p.line);
    }
}

// The title and notes of the file: where it is from, what was done.
void add_notes(const std::string& name, const csv_table& t, const table_columns& c,
               const std::vector<std::string>& stations, const import_request& req, import_result& out)
{
    sounding_data& d = out.data;
    d.title = !req.title.empty() ? req.title : !c.file_title.empty() ? c.file_title : base_name(name);
    std::string from = "Imported from " + base_name(name) + ", " + line_span(out.first_line, out.last_line);
    if (!out.station.empty()) from += ", station " + out.station;
    if (std::string date = first_value(t, c.first, c.m.of(column_role::date), stations, req.station); !date.empty())
        from += ", date " + date;
    d.notes.push_back(from);
    std::string what = array_title(out.array) + " array, " + out.values;
    if (out.most_repeats > 1)
        what += std::string(", ") + (req.median ? "median" : "mean") + " of repeats, spread as error";
    if (out.array == import_array::wenner) what += "; a as AB/2 = 1.5 a, MN/2 = 0.5 a";
    if (c.m.has(column_role::chargeability)) what += std::string("; chargeability in ") + ip_unit_name(d.ma_unit);
    if (!c.m.converted_units.empty()) what += "; units: " + joined(c.m.converted_units);
    d.notes.push_back(what);
    if (out.left_out || out.rows_left_out)
        d.notes.push_back("Left out: " + joined(out.left_out_notes));
}

}  // namespace

// decimal is the one mark accepted. The text is scanned with a point, so a decimal comma is
// changed to one first; problem is set on failure.
bool read_number(std::string_view text, char decimal, float& out, std::string& problem)
{
    std::string t(trim_blanks(text));
    char other = decimal == ',' ? '.' : ',';
    // Must be found before the commas are replaced: "1,5" turns into "1.5", which would then seem
    // to hold the other mark.
    bool has_other = t.find(other) != std::string::npos;
    if (decimal == ',')
        for (char& c : t)
            if (c == ',') c = '.';
    // A number with the other mark is refused and not guessed at, since "1,234" could be a
    // fraction or a thousands separator.
    if (!has_other) {
        const scan_result scanned = scan_real_checked(t, 0, out);
        if (scanned == scan_result::number) return true;
        if (scanned == scan_result::too_large) {
            problem = quoted_text(trim_blanks(text)) + " is too large (at most 3.4e+38)";
            return false;
        }
    }
    problem = quoted_text(trim_blanks(text)) + " is not a number";
    // Looks at the original text, because t may have lost its commas by now.
    bool has_both = text.find('.') != std::string_view::npos && text.find(',') != std::string_view::npos;
    if (has_both)
        problem += " (it has a point and a comma; save the numbers without thousands separators)";
    else if (has_other)
        problem += decimal == ',' ? " with a decimal comma (--decimal-point reads points)"
                                  : " with a decimal point (--decimal-comma reads commas)";
    return false;
}

bool read_number(std::string_view text, char decimal, double& out, std::string& problem)
{
    float checked = 0;
    // The float version decides what counts as a number and whether it fits a float; this one then
    // reads the same text again for the digits a float would lose.
    if (!read_number(text, decimal, checked, problem)) return false;
    std::string t(trim_blanks(text));
    for (char& c : t) {
        if (c == ',') c = '.';
        // strtod does not know the Fortran exponent letter, so "1.5D2" is read as "1.5E2", which
        // is 150.
        if (c == 'D' || c == 'd') c = 'E';
    }
    out = std::strtod(t.c_str(), nullptr);
    return true;
}

std::string line_span(int first, int last)
{
    if (first == last) return "line " + std::to_string(first);
    return "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// The name has to match exactly, in lower case; out is left as it was when none does.
bool parse_array_name(std::string_view name, import_array& out)
{
    const std::pair<const char*, import_array> arrays[] = {
        {"schlumberger", import_array::schlumberger},   {"wenner", import_array::wenner},
        {"pole-pole", import_array::pole_pole},         {"dipole-dipole", import_array::dipole_dipole},
        {"four-pole", import_array::four_pole},
    };
    for (const auto& [n, a] : arrays)
        if (name == n) {
            out = a;
            return true;
        }
    return false;
}

std::string array_title(import_array a)
{
    switch (a) {
    case import_array::schlumberger: return "Schlumberger";
    case import_array::wenner: return "Wenner";
    case import_array::pole_pole: return "pole-pole";
    case import_array::dipole_dipole: return "dipole-dipole";
    case import_array::four_pole: return "four-pole";
    default: return "";
    }
}

// values must not be empty, since the mean divides by their number. import_table ensures it by
// dropping rows without a value.
void combine_repeats(const std::vector<float>& values, bool median, float& value, float& error)
{
    std::size_t k = values.size();
    double sum = 0;
    for (float v : values) sum += v;
    double mean = sum / static_cast<double>(k);
    double centre = mean;
    if (median) {
        std::vector<float> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        // For an odd number the middle one: 3, 4, 9 gives 4. For an even number the mean of the
        // middle two: 3, 4, 6, 9 gives 5.
        centre = k % 2 ? sorted[k / 2] : (static_cast<double>(sorted[k / 2 - 1]) + sorted[k / 2]) / 2;
    }
    value = static_cast<float>(centre);
    error = 0;
    // A single value has no spread and k - 1 would be 0, so its error stays 0.
    if (k < 2) return;
    double squares = 0;
    // The spread is taken about the mean, also when the median is the value reported.
    for (float v : values) squares += (v - mean) * (v - mean);
    // The standard error of the mean: 10, 12, 14 has mean 12 and squares 8, so 8 / 2 / 3 = 1.33
    // and the root is 1.155.
    double sd_of_mean = std::sqrt(squares / static_cast<double>(k - 1) / static_cast<double>(k));
    // Stored as a fraction of the value, here 1.155 / 12 = 0.096. The values are above 0, so the
    // centre is too.
    error = static_cast<float>(sd_of_mean / centre);
}

char decimal_of_numbers(const std::string& name, const csv_table& t)
{
    // Commas separate the fields in such a table, so the point is taken without a search.
    if (t.delimiter == ',') return '.';
    // Lines count from 1, so 0 means that the mark has not been seen.
    int point_line = 0, comma_line = 0;
    for (const csv_row& row : t.rows)
        for (const csv_field& f : row.fields) {
            float v = 0;
            std::string problem;
            // A mark counts only in a field that reads as a number with it, which keeps names such
            // as "ohm.m" out. A field with both marks is evidence for neither.
            bool has_point = f.text.find('.') != std::string::npos;
            bool has_comma = f.text.find(',') != std::string::npos;
            if (has_point && !has_comma && read_number(f.text, '.', v, problem) && !point_line)
                point_line = f.line;
            if (has_comma && !has_point && read_number(f.text, ',', v, problem) && !comma_line)
                comma_line = f.line;
        }
    if (point_line && comma_line)
        throw_file_error(name, "the numbers use both decimal marks, a point (line " +
                                   std::to_string(point_line) + ") and a comma (line " +
                                   std::to_string(comma_line) +
                                   "); say which with --decimal-point or --decimal-comma");
    if (point_line) return '.';
    // Also the answer when no number has a mark; whole numbers read the same either way.
    return ',';
}

import_result import_table(const std::string& name, const csv_table& t, const import_request& req)
{
    if (t.rows.empty()) throw_file_error(name, "the file is empty (it has no line with content)");
    import_result out;
    out.decimal = req.decimal ? req.decimal : decimal_of_numbers(name, t);
    const table_columns columns = read_columns(name, t, req, out.decimal);
    const reading_columns kind = choose_readings(name, columns.m, req, out);
    if (columns.first >= t.rows.size())
        throw_file_error(name, "no readings follow the header on line " +
                                   std::to_string(t.rows[columns.first - 1].line));
    const std::vector<std::string> stations = row_stations(t, columns.first, columns.m.of(column_role::station));
    out.station = chosen_station(name, columns.m, stations, req.station);
    add_readings(read_rows(name, t, columns, kind, stations, req, out.decimal, out), columns.m, req.median, out);
    add_notes(name, t, columns, stations, req, out);
    return out;
}
