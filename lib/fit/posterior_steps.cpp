// SPDX-License-Identifier: Apache-2.0
#include "posterior_steps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double two_pi_d = 6.283185307179586;

std::uint64_t splitmix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The log of the normal density of x about mean with standard deviation sd.
double log_normal_density(double x, double mean, double sd)
{
    const double z = (x - mean) / sd;
    return -0.5 * z * z - std::log(sd * std::sqrt(two_pi_d));
}

// A normal step of size sd, or of five times sd one time in two: a
// mixture of two symmetric steps is symmetric, and reaches both the near
// and the far.
double step(random_stream& r, double sd)
{
    const double scale = uniform01(r) < 0.5 ? sd : 5.0 * sd;
    return scale * normal01(r);
}

// The indexes (1-based) of the free interfaces of e.
int free_interfaces(const earth_state& e, std::array<int, max_layers + 1>& which)
{
    int n = 0;
    for (int k = 1; k <= e.nl - 1; ++k)
        if (!e.held[at(k)]) which[at(n++)] = k;
    return n;
}

void birth(proposal& p, const earth_prior& prior, const step_sizes& sizes, random_stream& r)
{
    earth_state& e = p.earth;
    if (e.nl >= prior.most) return;
    const double z = prior.depth_low * std::exp(uniform01(r) * std::log(prior.depth_high / prior.depth_low));
    int layer = 1;  // the layer z falls in
    while (layer <= e.nl - 1 && e.depth[at(layer)] < z) ++layer;
    const double parent = e.log_rho[at(layer)];
    const double u = parent + sizes.birth * normal01(r);
    for (int k = e.nl - 1; k >= layer; --k) {
        e.depth[at(k + 1)] = e.depth[at(k)];
        e.held[at(k + 1)] = e.held[at(k)];
    }
    for (int i = e.nl; i >= layer + 1; --i) e.log_rho[at(i + 1)] = e.log_rho[at(i)];
    e.depth[at(layer)] = z;
    e.held[at(layer)] = false;
    e.log_rho[at(layer + 1)] = u;
    ++e.nl;
    const double width = std::log(prior.rho_high / prior.rho_low);
    p.log_ratio = -(std::log(width) + log_normal_density(u, parent, sizes.birth));
    p.ok = true;
}

void death(proposal& p, const earth_prior& prior, const step_sizes& sizes, random_stream& r)
{
    earth_state& e = p.earth;
    std::array<int, max_layers + 1> which{};
    const int n = free_interfaces(e, which);
    if (e.nl <= prior.fewest || n == 0) return;
    const int k = which[at(uniform_index(r, n))];
    const double kept = e.log_rho[at(k)];
    const double removed = e.log_rho[at(k + 1)];
    for (int j = k; j <= e.nl - 2; ++j) {
        e.depth[at(j)] = e.depth[at(j + 1)];
        e.held[at(j)] = e.held[at(j + 1)];
    }
    e.depth[at(e.nl - 1)] = 0;
    e.held[at(e.nl - 1)] = false;
    for (int i = k + 1; i <= e.nl - 1; ++i) e.log_rho[at(i)] = e.log_rho[at(i + 1)];
    e.log_rho[at(e.nl)] = 0;
    --e.nl;
    const double width = std::log(prior.rho_high / prior.rho_low);
    p.log_ratio = std::log(width) + log_normal_density(removed, kept, sizes.birth);
    p.ok = true;
}

void move(proposal& p, const step_sizes& sizes, random_stream& r)
{
    earth_state& e = p.earth;
    std::array<int, max_layers + 1> which{};
    const int n = free_interfaces(e, which);
    if (n == 0) return;
    const int k = which[at(uniform_index(r, n))];
    e.depth[at(k)] *= std::exp(step(r, sizes.move));
    p.ok = true;
}

void change(proposal& p, const earth_prior& prior, const step_sizes& sizes, random_stream& r)
{
    earth_state& e = p.earth;
    std::array<int, max_layers + 1> which{};
    int n = 0;
    for (int i = 1; i <= e.nl; ++i)
        if (!(prior.held_rho[at(i)] > 0)) which[at(n++)] = i;
    if (n == 0) return;
    e.log_rho[at(which[at(uniform_index(r, n))])] += step(r, sizes.change);
    p.ok = true;
}

}  // namespace

random_stream make_stream(std::uint64_t seed, std::uint64_t stream)
{
    std::uint64_t x = seed ^ (0xd1b54a32d192ed03ULL * (stream + 1));
    random_stream r;
    for (std::uint64_t& v : r.s) v = splitmix64(x);
    return r;
}

std::uint64_t next_bits(random_stream& r)
{
    std::uint64_t* s = r.s;
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

double uniform01(random_stream& r)
{
    return (static_cast<double>(next_bits(r) >> 11) + 0.5) * 0x1.0p-53;
}

double normal01(random_stream& r)
{
    const double u = uniform01(r), v = uniform01(r);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(two_pi_d * v);
}

int uniform_index(random_stream& r, int n)
{
    return static_cast<int>(uniform01(r) * n) % n;
}

bool in_support(const earth_state& e, const earth_prior& prior)
{
    if (e.nl < prior.fewest || e.nl > prior.most) return false;
    const double lo = std::log(prior.rho_low), hi = std::log(prior.rho_high);
    for (int i = 1; i <= e.nl; ++i) {
        const double v = e.log_rho[at(i)];
        if (!(v >= lo && v <= hi)) return false;
    }
    double above = 0.0;
    for (int k = 1; k <= e.nl - 1; ++k) {
        const double d = e.depth[at(k)];
        if (!e.held[at(k)] && !(d >= prior.depth_low && d <= prior.depth_high)) return false;
        if (!(d - above >= prior.min_thickness) || !(d > above)) return false;
        above = d;
    }
    if (prior.sample_noise &&
        !(e.log_noise >= std::log(prior.noise_low) && e.log_noise <= std::log(prior.noise_high)))
        return false;
    return true;
}

proposal propose(const earth_state& current, const earth_prior& prior, const step_sizes& sizes,
                 random_stream& r)
{
    proposal p;
    p.earth = current;
    const bool jumps = prior.most > prior.fewest;
    bool free_depths = jumps;
    for (int k = 1; k <= current.nl - 1; ++k) free_depths = free_depths || !current.held[at(k)];
    double u = uniform01(r);
    if (jumps) {
        if (u < 1.0 / 6) p.kind = step_kind::birth;
        else if (u < 2.0 / 6) p.kind = step_kind::death;
        u = (u - 2.0 / 6) / (4.0 / 6);  // the rest of the choice, again in (0, 1)
    }
    if (!jumps || u >= 0) {
        const double noise_share = prior.sample_noise ? 0.1 : 0.0;
        if (u < noise_share) p.kind = step_kind::noise;
        else if (free_depths && u < noise_share + 0.25) p.kind = step_kind::move;
        else p.kind = step_kind::change;
    }
    switch (p.kind) {
    case step_kind::birth: birth(p, prior, sizes, r); break;
    case step_kind::death: death(p, prior, sizes, r); break;
    case step_kind::move: move(p, sizes, r); break;
    case step_kind::change: change(p, prior, sizes, r); break;
    case step_kind::noise:
        p.earth.log_noise += step(r, sizes.noise);
        p.ok = true;
        break;
    }
    if (p.ok) p.ok = in_support(p.earth, prior);
    return p;
}

earth_state draw_from_prior(const earth_prior& prior, random_stream& r, const earth_state& fallback)
{
    const double log_depths = std::log(prior.depth_high / prior.depth_low);
    const double log_rho_low = std::log(prior.rho_low), width = std::log(prior.rho_high / prior.rho_low);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        earth_state e;
        e.nl = prior.fewest + uniform_index(r, prior.most - prior.fewest + 1);
        const int free = e.nl - 1 - static_cast<int>(prior.held_depths.size());
        if (free < 0) continue;
        std::vector<std::pair<double, bool>> interfaces;
        for (double d : prior.held_depths) interfaces.push_back({d, true});
        for (int k = 0; k < free; ++k)
            interfaces.push_back({prior.depth_low * std::exp(uniform01(r) * log_depths), false});
        std::sort(interfaces.begin(), interfaces.end());
        for (std::size_t k = 0; k < interfaces.size(); ++k) {
            e.depth[k + 1] = interfaces[k].first;
            e.held[k + 1] = interfaces[k].second;
        }
        for (int i = 1; i <= e.nl; ++i)
            e.log_rho[at(i)] = prior.held_rho[at(i)] > 0 ? std::log(prior.held_rho[at(i)])
                                                         : log_rho_low + uniform01(r) * width;
        if (prior.sample_noise)
            e.log_noise = std::log(prior.noise_low) + uniform01(r) * std::log(prior.noise_high / prior.noise_low);
        if (in_support(e, prior)) return e;
    }
    return fallback;
}
