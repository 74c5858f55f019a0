// SPDX-License-Identifier: Apache-2.0
#include "sounding_file.h"

#include <cmath>
#include <vector>

#include "annotation.h"
#include "array_terms.h"
#include "file_error.h"
#include "fixed_field.h"
#include "fortran_write.h"
#include "free_format.h"
#include "message_quote.h"

int sounding_numbers(array_kind array_type)
{
    switch (array_type) {
    case array_kind::pole_pole: return 2;
    case array_kind::dipole_dipole:
    case array_kind::symmetric: return 3;
    default: return 5;
    }
}

// The geometric factors of the conversion, 2 pi being taken apart.
static float dipole_dipole_geometry(float s, float t) { return std::fabs(dipole_dipole_factor(s, t)); }

static float symmetric_geometry(float b, float a) { return (a * 4.0f) / ((b - a) * (b + a)); }

static float four_pole_geometry(const measurement& m)
{
    return four_pole_factor(four_pole_distances(m.c_plus, m.c_minus, m.p_plus, m.p_minus));
}

measurement sounding_measurement(int input_type, array_kind array_type, const float* values)
{
    measurement m;
    if (array_type == array_kind::four_pole) {
        m.c_plus = values[0];
        m.c_minus = values[1];
        m.p_plus = values[2];
        m.p_minus = values[3];
        m.observed = values[4];
    } else {
        m.spacing = values[0];
        if (array_type != array_kind::pole_pole) m.inner = values[1];
        m.observed = values[array_type == array_kind::pole_pole ? 1 : 2];
    }
    if (input_type == 1) {
        float r = m.observed;
        switch (array_type) {
        case array_kind::pole_pole: m.observed = r * m.spacing * two_pi; break;
        case array_kind::dipole_dipole: m.observed = (r * two_pi) / dipole_dipole_geometry(m.spacing, m.inner); break;
        case array_kind::symmetric: m.observed = (r * two_pi) / symmetric_geometry(m.spacing, m.inner); break;
        case array_kind::four_pole: m.observed = (r * two_pi) / four_pole_geometry(m); break;
        }
    }
    if (array_type == array_kind::dipole_dipole) m.plot_distance = dipole_centre(m);
    if (array_type == array_kind::four_pole) {
        float c = (m.c_plus + m.c_minus + m.p_plus + m.p_minus) * 0.25f;
        m.spacing = (std::fabs(m.c_minus - c) + std::fabs(m.c_plus - c)) * 0.5f;
    }
    return m;
}

std::string outside_range(const std::string& name, float v, const std::string& after_value,
                          bool position)
{
    float a = std::fabs(v);
    // A position may be 0 or negative, so just its size is limited, while other values also have a
    // lower limit. A NaN fails both comparisons and is reported. The sign is ignored, so callers
    // test it themselves.
    bool inside = position ? a <= largest_computable
                           : a >= smallest_computable && a <= largest_computable;
    if (inside) return "";
    std::string low = free_number(position ? -largest_computable : smallest_computable);
    return name + " " + message_number(v) + after_value + " is outside " + low + " to " +
           free_number(largest_computable) + ", the range single precision can compute with";
}

namespace {

const char* spacing_name(array_kind array_type)
{
    switch (array_type) {
    case array_kind::pole_pole: return "the distance";
    case array_kind::dipole_dipole: return "the outer pole distance";
    default: return "AB/2";
    }
}

// Why the numbers of a measurement are beyond what the computation can hold,
// or "".
std::string precision_problem(array_kind array_type, const measurement& m)
{
    std::string problem;
    auto check = [&problem](const std::string& name, float v, const std::string& after,
                            bool position) {
        if (problem.empty()) problem = outside_range(name, v, after, position);
    };
    if (array_type == array_kind::four_pole) {
        check("the C+ position", m.c_plus, "", true);
        check("the C- position", m.c_minus, "", true);
        check("the P+ position", m.p_plus, "", true);
        check("the P- position", m.p_minus, "", true);
        struct pole_pair { const char* names; float a, b; } pairs[] = {
            {" from C+ to P+", m.c_plus, m.p_plus}, {" from C- to P+", m.c_minus, m.p_plus},
            {" from C+ to P-", m.c_plus, m.p_minus}, {" from C- to P-", m.c_minus, m.p_minus},
        };
        for (const pole_pair& p : pairs) check("the distance", std::fabs(p.a - p.b), p.names, false);
    } else {
        check(spacing_name(array_type), m.spacing, "", false);
        if (array_type == array_kind::dipole_dipole) check("the inner pole distance", m.inner, "", false);
        if (array_type == array_kind::symmetric) check("MN/2", m.inner, "", false);
    }
    check("the observed apparent resistivity", m.observed, " ohm-m", false);
    if (!problem.empty()) return problem;
    // The symmetric array takes the difference of the potentials at AB/2 - MN/2
    // and AB/2 + MN/2; when single precision makes them one distance, that
    // difference is 0 whatever the model.
    if (array_type == array_kind::symmetric && !(m.spacing - m.inner < m.spacing + m.inner))
        return "MN/2 " + free_number(m.inner) + " is too small beside AB/2 " +
               free_number(m.spacing) + " for single precision";
    // The dipole-dipole factor's denominator multiplies the distances: large
    // ones overflow it, and every value computed for them is infinite.
    if (array_type == array_kind::dipole_dipole)
        if (float g = dipole_dipole_geometry(m.spacing, m.inner); g == 0.0f || !std::isfinite(g))
            return "the outer and inner pole distances " + free_number(m.spacing) + " and " +
                   free_number(m.inner) + " give a geometric factor single precision cannot hold";
    return "";
}

}  // namespace

std::string measurement_problem(array_kind array_type, const measurement& m)
{
    float s = m.spacing, t = m.inner;
    switch (array_type) {
    case array_kind::pole_pole:
        if (!(s > 0)) return "the distance " + free_number(s) + " should be above 0";
        break;
    case array_kind::dipole_dipole:
        if (!(s > 0) || !(t > 0) || s == t)
            return "the outer and inner pole distances " + free_number(s) + " and " + free_number(t) +
                   " should both be above 0 and differ";
        break;
    case array_kind::symmetric:
        if (!(t > 0) || !(s > t))
            return "AB/2 " + free_number(s) + " and MN/2 " + free_number(t) +
                   " should satisfy AB/2 > MN/2 > 0";
        break;
    case array_kind::four_pole:
        if (m.c_plus == m.p_plus || m.c_plus == m.p_minus || m.c_minus == m.p_plus ||
            m.c_minus == m.p_minus)
            return "a current pole stands on a potential pole";
        if (float g = four_pole_geometry(m); g == 0.0f || !std::isfinite(g) || !(s > 0))
            return "the positions give a geometric factor of 0";
        break;
    }
    if (!(m.observed > 0))
        return "the observed apparent resistivity " + message_number(m.observed) +
               " ohm-m should be above 0";
    return precision_problem(array_type, m);
}

std::string count_problem(int n)
{
    if (n < 1)
        return "the number of measurements is " + std::to_string(n) +
               ", a sounding needs at least 1";
    if (n > max_measurements)
        return "the number of measurements is " + std::to_string(n) + ", at most " +
               std::to_string(max_measurements) + " can be read";
    return "";
}

bool sounding_read(text_file& f, int input_type, array_kind array_type, sounding& out)
{
    text_line count_line = require_line(f, "the number of measurements (line 2)");
    int n = int_field(count_line, 41, 43);
    for (int l = 3; l <= 7; ++l) require_line(f, "the heading lines 3 to 7");
    bool types_ok = (input_type == 1 || input_type == 2) && known_array(array_type);
    if (!types_ok) return false;
    std::string problem = count_problem(n);
    if (!problem.empty()) throw_line_error(f.name, count_line.number, problem);

    out.n = n;
    int count = sounding_numbers(array_type);
    for (int i = 1; i <= n; ++i) {
        std::string what = "measurement " + std::to_string(i) + " of " + std::to_string(n);
        std::vector<float> values = read_free(f, count, what);
        measurement m = sounding_measurement(input_type, array_type, values.data());
        problem = measurement_problem(array_type, m);
        if (!problem.empty()) throw_line_error(f.name, last_line_number(f), what + ": " + problem);
        problem = read_annotation(f.lines[static_cast<std::size_t>(last_line_number(f) - 1)], m);
        if (!problem.empty()) throw_line_error(f.name, last_line_number(f), what + ": " + problem);
        out.m[static_cast<std::size_t>(i)] = m;
        problem = chargeability_unit_problem(out, i);
        if (!problem.empty()) throw_line_error(f.name, last_line_number(f), what + ": " + problem);
    }
    return true;
}
