// SPDX-License-Identifier: Apache-2.0
#include "annotation.h"

#include <charconv>
#include <cmath>

#include "free_format.h"

namespace {

// The shortest text that reads back as the same float.
std::string shortest(float value)
{
    char buffer[32];
    // to_chars writes no terminating null, so the string is built from the two ends; 32 characters
    // hold any float in its shortest form.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The value of a word "name=value" as a finite float; false when it is not one.
bool word_value(std::string_view value, float& out)
{
    float v = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    // The number must fill the whole word, so "0.05x" is refused, and so are "inf" and "nan",
    // which from_chars itself accepts.
    if (r.ec != std::errc{} || r.ptr != value.data() + value.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The unit of a word "ma_unit=" or "m_unit="; false when it is not one.
bool unit_value(std::string_view value, ip_unit& out)
{
    for (ip_unit u : {ip_unit::mv_per_v, ip_unit::ms, ip_unit::percent})
        if (value == ip_unit_name(u)) {
            out = u;
            return true;
        }
    return false;
}

std::string unit_problem(std::string_view value)
{
    return "the chargeability unit \"" + std::string(value) + "\" should be mV/V, ms or %";
}

}  // namespace

std::string measurement_annotation(const measurement& m)
{
    std::string words;
    if (m.error > 0) words += " err=" + shortest(m.error);
    if (m.masked) words += " masked";
    if (m.shift > 0) words += " shifted=" + shortest(m.shift);
    if (m.has_ma) {
        words += " ma=" + shortest(m.ma);
        if (m.ma_error > 0) words += " ma_err=" + shortest(m.ma_error);
        if (m.ma_unit != ip_unit::mv_per_v) words += std::string(" ma_unit=") + ip_unit_name(m.ma_unit);
    }
    return words.empty() ? "" : "  !" + words;
}

std::string read_annotation(std::string_view line, measurement& m)
{
    const std::size_t mark = line.find('!');
    if (mark == std::string_view::npos) return "";
    std::string problem;
    for (std::string_view word : free_items(line.substr(mark + 1))) {
        if (word == "masked") {
            m.masked = true;
        } else if (word.substr(0, 4) == "err=") {
            const std::string_view value = word.substr(4);
            float e = 0;
            if (!word_value(value, e) || e < 0 || e > 1)
                problem = "the error \"" + std::string(value) +
                          "\" of the annotation should be a fraction from 0 to 1";
            else
                m.error = e;
        } else if (word.substr(0, 8) == "shifted=") {
            const std::string_view value = word.substr(8);
            float f = 0;
            if (!word_value(value, f) || f <= 0)
                problem = "the factor \"" + std::string(value) +
                          "\" of the annotation should be a positive number";
            else
                m.shift = f;
        } else if (word.substr(0, 3) == "ma=") {
            const std::string_view value = word.substr(3);
            float v = 0;
            if (!word_value(value, v))
                problem = "the chargeability \"" + std::string(value) +
                          "\" of the annotation should be a number";
            else {
                m.ma = v;
                m.has_ma = true;
            }
        } else if (word.substr(0, 7) == "ma_err=") {
            const std::string_view value = word.substr(7);
            float e = 0;
            if (!word_value(value, e) || e < 0)
                problem = "the chargeability error \"" + std::string(value) +
                          "\" of the annotation should be a number of at least 0";
            else
                m.ma_error = e;
        } else if (word.substr(0, 8) == "ma_unit=") {
            if (!unit_value(word.substr(8), m.ma_unit)) problem = unit_problem(word.substr(8));
        }
    }
    if (problem.empty() && m.has_ma && std::fabs(m.ma) > chargeability_full_scale(m.ma_unit))
        problem = "the chargeability " + shortest(m.ma) + " " + ip_unit_name(m.ma_unit) +
                  " of the annotation is beyond the unit's full scale";
    if (problem.empty() && (m.ma_error > 0 || m.ma_unit != ip_unit::mv_per_v) && !m.has_ma)
        problem = "the annotation gives a chargeability error or unit but no chargeability (ma=)";
    return problem;
}

std::string chargeability_unit_problem(const sounding& s, int i)
{
    const measurement& x = s.m[static_cast<std::size_t>(i)];
    if (!x.has_ma) return "";
    for (int k = 1; k < i; ++k) {
        const measurement& e = s.m[static_cast<std::size_t>(k)];
        if (e.has_ma && e.ma_unit != x.ma_unit)
            return std::string("the chargeability is in ") + ip_unit_name(x.ma_unit) +
                   ", that of reading " + std::to_string(k) + " in " + ip_unit_name(e.ma_unit) +
                   "; a sounding has one unit";
    }
    return "";
}

std::string layer_annotation(const layer_model& model, int i)
{
    if (!model.has_m) return "";
    std::string words = "  ! m=" + shortest(model.m[static_cast<std::size_t>(i)]);
    if (model.m_unit != ip_unit::mv_per_v) words += std::string(" m_unit=") + ip_unit_name(model.m_unit);
    return words;
}

std::string read_layer_annotation(std::string_view line, int i, layer_model& model)
{
    const std::size_t mark = line.find('!');
    if (mark == std::string_view::npos) return "";
    bool has = false;
    float v = 0;
    std::string_view text;
    for (std::string_view word : free_items(line.substr(mark + 1))) {
        if (word.substr(0, 2) == "m=") {
            text = word.substr(2);
            if (!word_value(text, v)) return "the chargeability \"" + std::string(text) + "\" should be a number";
            has = true;
        } else if (word.substr(0, 7) == "m_unit=") {
            if (!unit_value(word.substr(7), model.m_unit)) return unit_problem(word.substr(7));
        }
    }
    if (!has) return "";
    if (v < 0 || v >= chargeability_full_scale(model.m_unit))
        return "the chargeability \"" + std::string(text) + "\" should be from 0 to below " +
               shortest(static_cast<float>(chargeability_full_scale(model.m_unit))) + " " +
               ip_unit_name(model.m_unit);
    model.m[static_cast<std::size_t>(i)] = v;
    model.has_m = true;
    return "";
}
