// SPDX-License-Identifier: Apache-2.0
#include "misfit_words.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

std::string shortest_text(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string misfit_text(const std::string& rms_text, const fit_misfit& m)
{
    if (!m.weighted) return "RMS " + rms_text + " % (unweighted)";
    char chi[32];
    std::snprintf(chi, sizeof chi, "%.2f", m.chi2);
    return "RMS " + rms_text + " %, weighted misfit " + chi +
           " (chi-square per reading, error floor " + shortest_text(m.floor_percent) + " %)";
}

std::string rms_line_words(const fit_misfit& m)
{
    if (!m.weighted) return "unweighted";
    char chi[32];
    std::snprintf(chi, sizeof chi, "%.4g", m.chi2);
    return std::string("chi2=") + chi + " floor=" + shortest_text(m.floor_percent);
}

namespace {

bool read_value(std::string_view word, std::string_view key, double& v)
{
    if (word.substr(0, key.size()) != key) return false;
    const std::string text(word.substr(key.size()));
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && v >= 0;
}

}  // namespace

fit_misfit read_rms_line_words(std::string_view line)
{
    fit_misfit m;
    const std::size_t bang = line.find('!');
    if (bang == std::string_view::npos) return m;
    std::string_view rest = line.substr(bang + 1);
    bool chi = false, floor = false;
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        rest = rest.substr(start);
        const std::size_t stop = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        const std::string_view word = rest.substr(0, stop);
        rest = rest.substr(stop);
        if (word == "unweighted") {
            m.known = true;
            m.weighted = false;
        } else if (read_value(word, "chi2=", m.chi2)) {
            chi = true;
        } else if (read_value(word, "floor=", m.floor_percent)) {
            floor = true;
        }
    }
    if (chi && floor) m.known = m.weighted = true;
    return m;
}
