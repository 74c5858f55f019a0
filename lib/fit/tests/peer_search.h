// SPDX-License-Identifier: Apache-2.0
// The test's own search for a smoother model at the smooth fit's target,
// independent of the fit engine: Levenberg-Marquardt with differences for
// the Jacobian and its own elimination.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "forward_twin.h"
#include "smooth_fit.h"

namespace {

// The test's own search: Levenberg-Marquardt with differences for the
// Jacobian on chi-square + weight * roughness at the same thin layers, the
// weight bisected (in log) until chi-square per reading is 1; the roughness it
// reaches at that misfit.
struct peer {
    const smooth_request& r;
    std::vector<double> depths;
    std::vector<double> sd;

    std::vector<double> residuals(const std::vector<double>& m) const
    {
        twin_model tm;
        tm.nlayer = static_cast<int>(m.size());
        double above = 0;
        for (std::size_t k = 0; k < m.size(); ++k) tm.rho[k + 1] = std::pow(10.0, m[k]);
        for (std::size_t k = 0; k < depths.size(); ++k) {
            tm.thk[k + 1] = depths[k] - above;
            above = depths[k];
        }
        std::vector<double> out;
        for (int i = 1; i <= r.snd.n; ++i)
            out.push_back(std::log10(twin_rho(tm, r.set.array_type, r.snd.m[i]) / r.snd.m[i].observed) / sd[0]);
        return out;
    }
    static double chi(const std::vector<double>& e)
    {
        double s = 0;
        for (double v : e) s += v * v;
        return s;
    }
    static double roughness(const std::vector<double>& m)
    {
        double s = 0;
        for (std::size_t k = 0; k + 1 < m.size(); ++k) s += (m[k + 1] - m[k]) * (m[k + 1] - m[k]);
        return s;
    }
    // Minimises chi + w R from m by damped Gauss-Newton steps.
    void minimise(std::vector<double>& m, double w) const
    {
        const std::size_t n = m.size();
        double mu = 1e-2;
        for (int it = 0; it < 40; ++it) {
            const std::vector<double> e = residuals(m);
            const double cost = chi(e) + w * roughness(m);
            std::vector<std::vector<double>> J(e.size(), std::vector<double>(n));
            for (std::size_t j = 0; j < n; ++j) {
                std::vector<double> mp = m;
                mp[j] += 1e-6;
                const std::vector<double> ep = residuals(mp);
                for (std::size_t i = 0; i < e.size(); ++i) J[i][j] = (ep[i] - e[i]) / 1e-6;
            }
            // Normal equations of the data and the roughness rows.
            std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = 0; b < n; ++b)
                    for (std::size_t i = 0; i < e.size(); ++i) A[a][b] += J[i][a] * J[i][b];
                for (std::size_t i = 0; i < e.size(); ++i) A[a][n] -= J[i][a] * e[i];
            }
            for (std::size_t k = 0; k + 1 < n; ++k) {
                A[k][k] += w; A[k + 1][k + 1] += w; A[k][k + 1] -= w; A[k + 1][k] -= w;
                const double d = m[k + 1] - m[k];
                A[k][n] += w * d; A[k + 1][n] -= w * d;
            }
            bool better = false;
            for (int tries = 0; tries < 10 && !better; ++tries) {
                std::vector<std::vector<double>> B = A;
                for (std::size_t a = 0; a < n; ++a) B[a][a] *= 1 + mu;
                for (std::size_t c = 0; c < n; ++c)  // Gaussian elimination, no pivoting needed (SPD)
                    for (std::size_t a = c + 1; a < n; ++a) {
                        const double f = B[a][c] / B[c][c];
                        for (std::size_t b = c; b <= n; ++b) B[a][b] -= f * B[c][b];
                    }
                std::vector<double> step(n);
                for (std::size_t a = n; a-- > 0;) {
                    double v = B[a][n];
                    for (std::size_t b = a + 1; b < n; ++b) v -= B[a][b] * step[b];
                    step[a] = v / B[a][a];
                }
                std::vector<double> next = m;
                for (std::size_t a = 0; a < n; ++a) next[a] += step[a];
                const double c = chi(residuals(next)) + w * roughness(next);
                if (c < cost) {
                    m = next;
                    mu /= 3;
                    better = true;
                    if (cost - c < 1e-10 * cost) return;  // converged
                } else {
                    mu *= 4;
                }
            }
            if (!better) return;
        }
    }
    // The least roughness at chi-square = target found from start.
    double least_roughness(std::vector<double> m, double target) const
    {
        double lo = -3, hi = 6, best = 1e300;
        for (int k = 0; k < 10; ++k) {  // to 0.01 in log10 of the weight
            const double lw = 0.5 * (lo + hi);
            std::vector<double> t = m;
            minimise(t, std::pow(10.0, lw));
            if (chi(residuals(t)) <= target) {
                best = std::min(best, roughness(t));
                m = t;
                lo = lw;
            } else {
                hi = lw;
            }
        }
        return best;
    }
};

// The least roughness the peer search finds at the target from the
// project's answer and from a half-space, against the project's own.
inline void expect_no_smoother_model(const smooth_request& r, const smooth_result& s, const char* name)
{
    peer p{r, std::vector<double>(s.top.begin() + 1, s.top.end()),
           {std::log10(1.0 + r.error_floor)}};
    const double target = r.snd.n;
    const double from_answer = p.least_roughness(s.log_rho, target);
    const double from_half_space = p.least_roughness(std::vector<double>(s.log_rho.size(), 2.0), target);
    EXPECT_GE(from_answer, 0.95 * s.roughness) << name;
    EXPECT_GE(from_half_space, 0.95 * s.roughness) << name;
}

}  // namespace
