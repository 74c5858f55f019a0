// SPDX-License-Identifier: Apache-2.0
#include "ip_step.h"

#include <cstdio>

#include "apparent_chargeability.h"
#include "fortran_write.h"
#include "free_format.h"
#include "misfit_words.h"
#include "option_reader.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string fixed(double v, const char* f = "%9.2f")
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

const char* at_bound_word(const chargeability_range& g)
{
    return g.low_at_bound && g.high_at_bound ? "both" : g.low_at_bound ? "low" : g.high_at_bound ? "high" : "no";
}

}  // namespace

std::string take_chargeability_fix(const std::string& list, int nl, std::string& rest, ip_held& held)
{
    rest.clear();
    if (list.empty()) return "";
    for (const std::string& item : split_list(list, ',')) {
        if (item.empty() || item[0] != 'm') {
            rest += (rest.empty() ? "" : ",") + item;
            continue;
        }
        const std::size_t eq = item.find('=');
        int k = 0;
        if (!parse_whole(item.substr(1, eq == std::string::npos ? std::string::npos : eq - 1), 1, nl, k))
            return "\"" + item + "\": the model has chargeabilities m1 to m" + std::to_string(nl);
        held.held[at(k)] = true;
        if (eq == std::string::npos) continue;
        double v = 0;
        if (!parse_number(item.substr(eq + 1), v))
            return "\"" + item + "\": the chargeability should be a number";
        held.set[at(k)] = true;
        held.value[at(k)] = static_cast<float>(v);
    }
    return "";
}

std::string ip_request_of(array_kind array_type, const sounding& snd, const layer_model& fitted,
                          const layer_model& start, const ip_held& held, double equivalence,
                          chargeability_request& out)
{
    out = {};
    out.array_type = array_type;
    out.snd = snd;
    out.equivalence = equivalence;
    for (int i = 1; i <= snd.n; ++i)
        if (snd.m[at(i)].has_ma) {
            out.unit = snd.m[at(i)].ma_unit;
            break;
        }
    out.model = fitted;
    out.model.has_m = start.has_m && start.nl == fitted.nl && start.m_unit == out.unit;
    out.model.m = out.model.has_m ? start.m : std::array<float, max_layers + 1>{};
    out.model.m_unit = out.unit;
    for (int i = 1; i <= fitted.nl; ++i) {
        out.held[at(i)] = held.held[at(i)];
        if (!held.held[at(i)]) continue;
        if (held.set[at(i)]) {
            out.model.m[at(i)] = held.value[at(i)];
        } else if (!out.model.has_m) {
            return "--fix m" + std::to_string(i) + ": the start model has no chargeabilities; give the value, m" +
                   std::to_string(i) + "=V";
        }
    }
    // Held values given on the line make a start of their own; the free
    // layers then start from the readings.
    const bool given_start = out.model.has_m;
    out.model.has_m = true;
    if (!given_start)
        for (int i = 1; i <= fitted.nl; ++i)
            if (!out.held[at(i)]) out.model.m[at(i)] = -1;  // start from the readings
    return chargeability_problem(out);
}

std::string ip_console_lines(const chargeability_request& r, const chargeability_result& f)
{
    const char* unit = ip_unit_name(r.unit);
    std::string text = std::string("layer   chargeability (") + unit + ")   range\n";
    for (int i = 1; i <= f.model.nl; ++i) {
        const chargeability_range& g = f.ranges[at(i)];
        text += fortran_i(i, 5) + "   " + fixed(f.model.m[at(i)]);
        if (r.held[at(i)])
            text += "        held";
        else if (g.computed)
            text += "      " + std::string(g.low_at_bound ? "<" : " ") + fixed(g.low, "%.2f") + " - " +
                    fixed(g.high, "%.2f") + (g.high_at_bound ? ">" : "");
        text += "\n";
    }
    text += ip_misfit_words(f.ip) + "\n";
    return text;
}

std::string ip_table_text(const chargeability_request& r, const chargeability_result& f)
{
    const char* unit = ip_unit_name(r.unit);
    std::string text = "chargeability\tvalue\tlow\thigh\theld\tat bound\tunit\n";
    for (int i = 1; i <= f.model.nl; ++i) {
        const chargeability_range& g = f.ranges[at(i)];
        const float v = f.model.m[at(i)];
        const float low = g.computed ? std::min(v, static_cast<float>(g.low)) : v;
        const float high = g.computed ? std::max(v, static_cast<float>(g.high)) : v;
        text += "m" + std::to_string(i) + "\t" + free_number(v) + "\t" + free_number(low) + "\t" +
                free_number(high) + "\t" + (r.held[at(i)] ? "yes" : "no") + "\t" +
                (g.computed ? at_bound_word(g) : "no") + "\t" + unit + "\n";
    }
    text += "ip misfit\tRMS\tchi-square\tunit\n";
    text += "ip\t" + free_number(static_cast<float>(f.ip.rms)) + "\t" +
            (f.ip.weighted ? free_number(static_cast<float>(f.ip.chi_square)) : std::string()) + "\t" + unit +
            "\n";
    return text;
}

std::string joint_lines(const joint_result& j)
{
    return "joint fit: resistivity misfit " + fixed(j.resistivity_rms, "%.2f") + " % (the resistivity fit alone " +
           fixed(100.0 * j.scale_resistivity, "%.2f") + " %), " + std::to_string(j.iterations) +
           " iterations\n"
           "joint fit: the report holds the joint model; the factors and ranges of the resistivities\n"
           "and depths above are those of the resistivity fit alone, the chargeabilities' ranges those\n"
           "of the joint fit\n";
}
