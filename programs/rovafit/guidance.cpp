// SPDX-License-Identifier: Apache-2.0
#include "guidance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <vector>

#include "fortran_write.h"
#include "layer_count.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Segments are suggested for shifting when a factor of one of them would
// move its readings by at least this (2 %) and the factors lower the
// corrected Akaike criterion by more than strong_gain: a difference above
// 6 or 7 leaves the model without them considerably less support, where
// a difference of 2 to 4 still comes of the noise of one sounding in ten.
constexpr double least_shift = 0.02;
constexpr double strong_gain = 6;

// A reading is suggested for --mask when its residual is beyond this many
// times the RMS of the other readings used: far enough that the noise of a
// sounding does not reach it (a reading merely flagged large, beyond 3
// times the RMS, is one in a few hundred of Gaussian noise, beyond 4 one in
// some ten thousand).
constexpr double mask_factor = 5;

std::string large_readings_line(const fit_summary& s)
{
    const int n = s.fit->used;
    const double rms = s.fit->plain_rms / 100;
    std::string list;
    int count = 0;
    for (int i = 1; i <= s.snd->n; ++i) {
        if (std::string(reading_flag(s, i)) != "large" || n < 3) continue;
        const double e = s.fit->residuals[at(i)];
        const double others = std::sqrt(std::max(n * rms * rms - e * e, 0.0) / (n - 1));
        if (!(std::fabs(e) > mask_factor * others)) continue;
        list += (list.empty() ? "" : ",") + std::to_string(i);
        ++count;
    }
    if (count == 0) return "";
    return "guide: " + std::string(count == 1 ? "reading " : "readings ") + list +
           (count == 1 ? " is" : " are") + " beyond " + std::to_string(static_cast<int>(mask_factor)) +
           " times the RMS of the others off the curve; if the field notes doubt " +
           (count == 1 ? "it" : "them") + ", fit again with --mask " + list + "\n";
}

// The line of --segments shift: the fit of the request with a factor per
// MN/2 segment, from the fitted model; suggested when it lowers the
// corrected Akaike criterion clearly and moves a segment by
// least_shift or more (and by more than strong_gain).
std::string segments_line(const fit_summary& s, const fit_request& request)
{
    fit_request shifted = request;
    shifted.shift_segments = true;
    shifted.reference_mn2 = 0;
    shifted.start = s.fit->model;
    shifted.progress = {};
    shifted.cancel = nullptr;
    if (!fit_problem(shifted).empty()) return "";
    const fit_result f = fit_model(shifted);
    if (f.cancelled || f.used != s.fit->used) return "";
    const int k = 2 * s.fit->model.nl - 1;
    const double plain = corrected_aic(*s.fit, k);
    const double with = corrected_aic(f, k + static_cast<int>(f.segment_factors.size()));
    double largest = 0;
    float mn2 = 0;
    for (std::size_t i = 0; i < f.segment_factors.size(); ++i) {
        const double move = std::fabs(std::log(f.segment_factors[i]));
        if (move > largest) largest = move, mn2 = f.segment_mn2[i];
    }
    if (!(with < plain - strong_gain) || largest < least_shift) return "";
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.0f", 100 * std::expm1(largest));
    return "guide: the MN/2 segments do not join (a factor per segment fits better than the noise "
           "explains; MN/2 " + free_number(mn2) + " moves by " + percent + " %); fit them with "
           "--segments shift\n";
}

}  // namespace

std::string guidance_lines(const guidance_input& g)
{
    const fit_summary& s = *g.summary;
    if (s.snd == nullptr || s.fit == nullptr || s.fit->residuals.empty()) return "";
    std::string t = large_readings_line(s);
    if (!g.shifted && s.array_type == array_kind::symmetric && g.request != nullptr)
        t += segments_line(s, *g.request);
    if (s.counts != nullptr && !s.counts->near_ties.empty()) {
        std::string others;
        for (std::size_t k = 0; k < s.counts->near_ties.size(); ++k)
            others += (k ? " or " : "") + std::to_string(s.counts->near_ties[k]);
        t += "guide: " + std::to_string(s.counts->recommended) + " and " + others +
             " layers fit nearly alike (a near tie); look at both with --layers N\n";
    }
    return t;
}
