// SPDX-License-Identifier: Apache-2.0
#include "guidance.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <vector>

#include "fortran_write.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Segments whose mean disagreement is below this are taken as agreeing,
// however clean the data (2 %); else below twice the spread the noise
// gives the mean of k differences of two readings, 2 sigma sqrt(2 / k),
// sigma the larger of the fit's relative RMS and the error floor.
constexpr double least_disagreement = 0.02;

std::string large_readings_line(const fit_summary& s)
{
    std::string list;
    int count = 0;
    for (int i = 1; i <= s.snd->n; ++i) {
        if (std::string(reading_flag(s, i)) != "large") continue;
        list += (list.empty() ? "" : ",") + std::to_string(i);
        ++count;
    }
    if (count == 0) return "";
    return "guide: " + std::string(count == 1 ? "reading " : "readings ") + list +
           (count == 1 ? " is" : " are") +
           " beyond 3 times the RMS off the curve; if the field notes doubt " +
           (count == 1 ? "it" : "them") + ", fit again with --mask " + list + "\n";
}

// The fit's RMS as a relative spread (the log10 RMS turned into natural
// log units, which are relative for small values).
double relative_rms(const fit_summary& s, int rms_method)
{
    const double rms = s.fit->plain_rms / 100;
    return rms_method == 1 ? rms * std::log(10.0) : rms;
}

}  // namespace

segment_disagreement segments_disagree(const sounding& snd)
{
    std::vector<float> mn2;
    for (int i = 1; i <= snd.n; ++i) {
        const measurement& m = snd.m[at(i)];
        if (m.masked || !(m.observed > 0)) continue;
        bool known = false;
        for (float v : mn2) known = known || v == m.inner;
        if (!known) mn2.push_back(m.inner);
    }
    segment_disagreement worst;
    for (std::size_t a = 0; a < mn2.size(); ++a)
        for (std::size_t b = a + 1; b < mn2.size(); ++b) {
            double sum = 0;
            int n = 0;
            for (int i = 1; i <= snd.n; ++i) {
                const measurement& p = snd.m[at(i)];
                if (p.masked || p.inner != mn2[a] || !(p.observed > 0)) continue;
                for (int j = 1; j <= snd.n; ++j) {
                    const measurement& q = snd.m[at(j)];
                    if (q.masked || q.inner != mn2[b] || !(q.observed > 0) || q.spacing != p.spacing) continue;
                    sum += std::log(static_cast<double>(q.observed) / p.observed);
                    ++n;
                }
            }
            if (n == 0) continue;
            const double mean = sum / n;
            if (worst.overlaps == 0 || std::fabs(mean) > std::fabs(worst.log_ratio))
                worst = {mean, mn2[a], mn2[b], n};
        }
    return worst;
}

std::string guidance_lines(const guidance_input& g)
{
    const fit_summary& s = *g.summary;
    if (s.snd == nullptr || s.fit == nullptr || s.fit->residuals.empty()) return "";
    std::string t = large_readings_line(s);
    if (!g.shifted && s.array_type == array_kind::symmetric) {
        const segment_disagreement d = segments_disagree(*s.snd);
        const double sigma = std::max(relative_rms(s, s.rms_method), s.fit->weighted ? s.fit->error_floor : 0.0);
        const double noise = d.overlaps > 0 ? 2 * sigma * std::sqrt(2.0 / d.overlaps) : 0.0;
        if (d.overlaps > 0 && std::fabs(d.log_ratio) > std::max(least_disagreement, noise)) {
            char percent[32];
            std::snprintf(percent, sizeof percent, "%.0f", 100 * std::fabs(std::expm1(d.log_ratio)));
            t += "guide: the MN/2 segments " + free_number(d.mn2_a) + " and " + free_number(d.mn2_b) +
                 " disagree by " + percent + " % where they overlap, more than the noise; fit them with "
                 "--segments shift\n";
        }
    }
    if (s.counts != nullptr && !s.counts->near_ties.empty()) {
        std::string others;
        for (std::size_t k = 0; k < s.counts->near_ties.size(); ++k)
            others += (k ? " or " : "") + std::to_string(s.counts->near_ties[k]);
        t += "guide: " + std::to_string(s.counts->recommended) + " and " + others +
             " layers fit nearly alike (a near tie); look at both with --layers N\n";
    }
    return t;
}
