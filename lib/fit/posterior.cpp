// SPDX-License-Identifier: Apache-2.0
#include "posterior.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "posterior_stats.h"
#include "posterior_steps.h"
#include "worker_pool.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double unusable = -std::numeric_limits<double>::infinity();

// What a cold chain gathers of the earths it visits in one block of its
// steps: the blocks of the burn-in are left out at the end, so that a stop
// leaves out the first part of what was sampled, not all of it.
struct block_tally {
    std::array<long, max_layers + 1> counts{};
    std::vector<std::uint32_t> rho_bins;  // cells x bins
    std::vector<long> interfaces;         // per cell
    std::array<std::array<double, 2 * max_layers + 1>, max_layers + 1> sums{};  // per count
    double noise_sum = 0;
};

// The rest of what a cold chain gathers, at every step (the burn-in left
// out by step number at the end): the best earth of each count, the earths
// kept and the traces of the misfit and the count.
struct chain_tally {
    std::vector<block_tally> blocks;
    std::array<kept_earth, max_layers + 1> best{};   // per count, least -log likelihood
    std::array<double, max_layers + 1> best_log_like{};
    std::vector<kept_earth> kept;   // every `thinning` steps, the spacing doubled as they grow
    long thinning = 1;
    std::vector<long> trace_steps;  // every trace_every steps, the spacing doubled as for kept
    std::vector<double> misfit_trace, count_trace;
    long trace_every = 1;
};

constexpr int tally_blocks = 16;

struct chain {
    earth_state earth;
    double misfit = 0;     // at unit noise factor
    double log_like = 0;   // at temperature 1
    double beta = 1;       // 1 / temperature
    bool cold = true;
    random_stream stream{};
    step_sizes sizes;
    long step = 0;         // steps made
    std::array<long, 5> proposed{}, accepted{};
    long evaluations = 0;
    chain_tally tally;
};

double log_likelihood(double misfit, double log_noise, int used)
{
    if (!std::isfinite(misfit)) return unusable;
    return -0.5 * misfit * std::exp(-2.0 * log_noise) - used * log_noise;
}

// The grid of depth cells and resistivity bins.
struct grid {
    int cells = 0, bins = 0;
    double log_depth_low = 0, cell_width = 0;
    double log_rho_low = 0, bin_width = 0;
};

struct run {
    const earth_prior* prior;
    const misfit_fn* misfit;
    int used;
    const sampler_settings* settings;
    grid g;
    long steps = 0;       // per chain
    long block = 1;       // steps of a block of the tallies
    long burn_in = 0;
    std::size_t kept_per_chain = 1;
    long round_end = 0;   // the step each chain runs to in this round
    std::vector<chain> chains;
};

void tally_earth(run& w, chain& c)
{
    const std::size_t b = static_cast<std::size_t>((c.step - 1) / w.block);
    while (c.tally.blocks.size() <= b) {
        c.tally.blocks.emplace_back();
        c.tally.blocks.back().rho_bins.assign(at(w.g.cells * w.g.bins), 0);
        c.tally.blocks.back().interfaces.assign(at(w.g.cells), 0);
    }
    block_tally& t = c.tally.blocks[b];
    const earth_state& e = c.earth;
    ++t.counts[at(e.nl)];
    // the resistivity at the middle of each cell
    int layer = 1;
    for (int cell = 0; cell < w.g.cells; ++cell) {
        const double mid = std::exp(w.g.log_depth_low + (cell + 0.5) * w.g.cell_width);
        while (layer <= e.nl - 1 && e.depth[at(layer)] < mid) ++layer;
        int bin = static_cast<int>((e.log_rho[at(layer)] - w.g.log_rho_low) / w.g.bin_width);
        bin = std::clamp(bin, 0, w.g.bins - 1);
        ++t.rho_bins[at(cell * w.g.bins + bin)];
    }
    for (int k = 1; k <= e.nl - 1; ++k) {
        const double x = (std::log(e.depth[at(k)]) - w.g.log_depth_low) / w.g.cell_width;
        if (x >= 0 && x < w.g.cells) ++t.interfaces[at(static_cast<int>(x))];
    }
    std::array<double, 2 * max_layers + 1>& s = t.sums[at(e.nl)];
    for (int i = 1; i <= e.nl; ++i) s[at(i)] += e.log_rho[at(i)];
    for (int k = 1; k <= e.nl - 1; ++k) s[at(max_layers + k)] += std::log(e.depth[at(k)]);
    t.noise_sum += std::exp(e.log_noise);
}

void note_best(chain& c, int index)
{
    chain_tally& t = c.tally;
    const int nl = c.earth.nl;
    if (t.best[at(nl)].earth.nl == 0 || c.log_like > t.best_log_like[at(nl)]) {
        t.best[at(nl)] = {c.earth, c.misfit, index, c.step};
        t.best_log_like[at(nl)] = c.log_like;
    }
}

// The earths kept: every thinning steps, and when they pass four times
// the share of the chain, every other one dropped and the spacing doubled;
// so whenever the sampling ends, at least twice the share lies evenly
// spread over the chain (the burn-in left out and the rest thinned at the
// end).
void keep(run& w, chain& c, int index)
{
    chain_tally& t = c.tally;
    if (c.step % t.thinning != 0) return;
    t.kept.push_back({c.earth, c.misfit, index, c.step});
    if (t.kept.size() <= 4 * w.kept_per_chain) return;
    std::size_t n = 0;
    for (const kept_earth& k : t.kept)
        if (k.step % (2 * t.thinning) == 0) t.kept[n++] = k;
    t.kept.resize(n);
    t.thinning *= 2;
}

// The traces of the misfit and the count for the convergence measures, at
// most about trace_length values and at least half that many.
constexpr std::size_t trace_length = 8000;

void trace(chain& c)
{
    chain_tally& t = c.tally;
    if (c.step % t.trace_every != 0) return;
    t.trace_steps.push_back(c.step);
    t.misfit_trace.push_back(c.misfit);
    t.count_trace.push_back(c.earth.nl);
    if (t.trace_steps.size() <= trace_length) return;
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.trace_steps.size(); ++i) {
        if (t.trace_steps[i] % (2 * t.trace_every) != 0) continue;
        t.trace_steps[n] = t.trace_steps[i];
        t.misfit_trace[n] = t.misfit_trace[i];
        t.count_trace[n++] = t.count_trace[i];
    }
    t.trace_steps.resize(n);
    t.misfit_trace.resize(n);
    t.count_trace.resize(n);
    t.trace_every *= 2;
}

// One step of a chain: propose, accept or reject, and tally the earth it
// stands on.
void chain_step(run& w, chain& c, int index)
{
    const proposal p = propose(c.earth, *w.prior, c.sizes, c.stream);
    const int kind = static_cast<int>(p.kind);
    if (c.cold) ++c.proposed[at(kind)];
    if (p.ok) {
        const double misfit = (*w.misfit)(p.earth);
        ++c.evaluations;
        const double ll = log_likelihood(misfit, p.earth.log_noise, w.used);
        if (ll != unusable &&
            std::log(uniform01(c.stream)) < c.beta * (ll - c.log_like) + p.log_ratio) {
            c.earth = p.earth;
            c.misfit = misfit;
            c.log_like = ll;
            if (c.cold) ++c.accepted[at(kind)];
        }
    }
    ++c.step;
    if (!c.cold) return;
    note_best(c, index);
    tally_earth(w, c);
    keep(w, c, index);
    trace(c);
}

void run_chain(void* context, int i)
{
    run& w = *static_cast<run*>(context);
    chain& c = w.chains[at(i)];
    while (c.step < w.round_end) chain_step(w, c, i);
}

// The exchanges between neighbouring temperatures after a round: the cold
// chains are one level, each tempered chain a level of its own.
long exchange(run& w, random_stream& r, long& accepted)
{
    const sampler_settings& s = *w.settings;
    const int hot = s.chains - s.cold_chains;
    long tried = 0;
    for (int attempt = 0; attempt < hot; ++attempt) {
        const int level = uniform_index(r, hot);  // exchanges level and level + 1
        const int a = level == 0 ? uniform_index(r, s.cold_chains) : s.cold_chains + level - 1;
        const int b = s.cold_chains + level;
        chain& ca = w.chains[at(a)];
        chain& cb = w.chains[at(b)];
        ++tried;
        const double log_ratio = (ca.beta - cb.beta) * (cb.log_like - ca.log_like);
        if (std::log(uniform01(r)) < log_ratio) {
            std::swap(ca.earth, cb.earth);
            std::swap(ca.misfit, cb.misfit);
            std::swap(ca.log_like, cb.log_like);
            ++accepted;
        }
    }
    return tried;
}

// The quantile q of a histogram of n bins of width width from low, linear
// within the bin.
double histogram_quantile(const long* bins, int n, double low, double width, double q)
{
    long total = 0;
    for (int b = 0; b < n; ++b) total += bins[b];
    if (total == 0) return std::numeric_limits<double>::quiet_NaN();
    const double target = q * static_cast<double>(total);
    double below = 0;
    for (int b = 0; b < n; ++b) {
        const double next = below + static_cast<double>(bins[b]);
        if (next >= target && bins[b] > 0)
            return low + width * (b + (target - below) / static_cast<double>(bins[b]));
        below = next;
    }
    return low + width * n;
}

void gather(run& w, posterior_result& out)
{
    // the burn-in: its share of the blocks done (all of them when the
    // sampling ran its course)
    const long done = w.chains.empty() ? 0 : w.chains[0].step;
    const long blocks_done = (done + w.block - 1) / w.block;
    const long burn_blocks = static_cast<long>(w.settings->burn_in * static_cast<double>(blocks_done));
    w.burn_in = std::min(done, burn_blocks * w.block);
    block_tally all;
    std::vector<long> all_bins(at(w.g.cells * w.g.bins), 0);
    all.interfaces.assign(at(w.g.cells), 0);
    std::array<kept_earth, max_layers + 1> best{};
    std::array<double, max_layers + 1> best_log_like{};
    std::vector<std::vector<double>> misfit_traces, count_traces;
    std::array<long, 5> proposed{}, accepted{};
    for (chain& c : w.chains) {
        out.evaluations += c.evaluations;
        out.visited += c.step;
        if (!c.cold) continue;
        const chain_tally& ct = c.tally;
        for (std::size_t b = static_cast<std::size_t>(burn_blocks); b < ct.blocks.size(); ++b) {
            const block_tally& t = ct.blocks[b];
            for (int nl = 0; nl <= max_layers; ++nl) {
                all.counts[at(nl)] += t.counts[at(nl)];
                for (std::size_t j = 0; j < all.sums[0].size(); ++j)
                    all.sums[at(nl)][j] += t.sums[at(nl)][j];
            }
            for (std::size_t j = 0; j < all_bins.size(); ++j) all_bins[j] += t.rho_bins[j];
            for (std::size_t j = 0; j < all.interfaces.size(); ++j) all.interfaces[j] += t.interfaces[j];
            all.noise_sum += t.noise_sum;
        }
        for (int nl = 0; nl <= max_layers; ++nl)
            if (ct.best[at(nl)].earth.nl > 0 &&
                (best[at(nl)].earth.nl == 0 || ct.best_log_like[at(nl)] > best_log_like[at(nl)])) {
                best[at(nl)] = ct.best[at(nl)];
                best_log_like[at(nl)] = ct.best_log_like[at(nl)];
            }
        std::vector<kept_earth> after;
        for (const kept_earth& k : ct.kept)
            if (k.step > w.burn_in) after.push_back(k);
        const std::size_t n = std::min(after.size(), w.kept_per_chain);
        for (std::size_t i = 0; i < n; ++i) out.kept.push_back(after[i * after.size() / n]);
        if (n > 0) out.thinning = std::max(1L, (done - w.burn_in) / static_cast<long>(n));
        misfit_traces.emplace_back();
        count_traces.emplace_back();
        for (std::size_t i = 0; i < ct.trace_steps.size(); ++i) {
            if (ct.trace_steps[i] <= w.burn_in) continue;
            misfit_traces.back().push_back(ct.misfit_trace[i]);
            count_traces.back().push_back(ct.count_trace[i]);
        }
        for (std::size_t k = 0; k < 5; ++k) {
            proposed[k] += c.proposed[k];
            accepted[k] += c.accepted[k];
        }
    }
    for (std::size_t k = 0; k < 5; ++k)
        out.acceptance[k] = proposed[k] > 0 ? static_cast<double>(accepted[k]) / proposed[k] : 0;
    long samples = 0;
    for (long n : all.counts) samples += n;
    out.cold_samples = samples;
    out.burn_in = w.burn_in;
    // the most probable count; without samples the best earth's
    int most = 0;
    for (int nl = 0; nl <= max_layers; ++nl) {
        out.count_probability[at(nl)] =
            samples > 0 ? static_cast<double>(all.counts[at(nl)]) / static_cast<double>(samples) : 0;
        if (all.counts[at(nl)] > all.counts[at(most)]) most = nl;
    }
    if (samples == 0)
        for (int nl = 0; nl <= max_layers; ++nl)
            if (best[at(nl)].earth.nl > 0 && (most == 0 || best_log_like[at(nl)] > best_log_like[at(most)]))
                most = nl;
    out.most_probable = most;
    out.best = best[at(most)];
    out.mean = out.best.earth;
    if (all.counts[at(most)] > 0) {
        const double n = static_cast<double>(all.counts[at(most)]);
        for (int i = 1; i <= most; ++i) out.mean.log_rho[at(i)] = all.sums[at(most)][at(i)] / n;
        for (int k = 1; k <= most - 1; ++k)
            out.mean.depth[at(k)] = std::exp(all.sums[at(most)][at(max_layers + k)] / n);
    }
    out.noise_mean = samples > 0 ? all.noise_sum / static_cast<double>(samples) : 1.0;
    out.cells.clear();
    for (int cell = 0; cell < w.g.cells; ++cell) {
        depth_cell d;
        d.top = std::exp(w.g.log_depth_low + cell * w.g.cell_width);
        d.bottom = std::exp(w.g.log_depth_low + (cell + 1) * w.g.cell_width);
        const long* bins = &all_bins[at(cell * w.g.bins)];
        auto q = [&](double p) {
            return std::exp(histogram_quantile(bins, w.g.bins, w.g.log_rho_low, w.g.bin_width, p));
        };
        d.p5 = q(0.05);
        d.p50 = q(0.5);
        d.p95 = q(0.95);
        d.interface = samples > 0 ? static_cast<double>(all.interfaces[at(cell)]) / samples : 0;
        out.cells.push_back(d);
    }
    out.scale_reduction_misfit = split_scale_reduction(misfit_traces);
    out.scale_reduction_count = split_scale_reduction(count_traces);
    out.effective_misfit = effective_sample_size(misfit_traces);
    out.effective_count = effective_sample_size(count_traces);
}

}  // namespace

std::string prior_problem(const earth_prior& p)
{
    if (p.fewest < min_layers || p.most > max_layers || p.fewest > p.most)
        return "the layer counts must lie within " + std::to_string(min_layers) + " to " +
               std::to_string(max_layers);
    if (!(p.rho_low > 0) || !(p.rho_high > p.rho_low))
        return "the resistivity bounds must be positive and increase";
    if (!(p.depth_low > 0) || !(p.depth_high > p.depth_low))
        return "the depth bounds must be positive and increase";
    if (!(p.min_thickness >= 0) || !(p.min_thickness < p.depth_high))
        return "the least thickness must be at least 0 and below the greatest depth";
    if (static_cast<int>(p.held_depths.size()) + 1 > p.fewest)
        return "the held depths make " + std::to_string(p.held_depths.size() + 1) +
               " layers, more than the fewest of the counts";
    double above = 0;
    for (double d : p.held_depths) {
        if (!(d - above >= p.min_thickness) || !(d > above))
            return "the held depths must increase by at least the least thickness";
        above = d;
    }
    bool held_rho = false;
    for (int i = 1; i <= max_layers; ++i) {
        const double r = p.held_rho[at(i)];
        if (!(r > 0)) continue;
        held_rho = true;
        if (r < p.rho_low || r > p.rho_high)
            return "a held resistivity lies outside the resistivity bounds";
    }
    if (held_rho && p.fewest != p.most)
        return "a held resistivity belongs to one layer count";
    if (p.sample_noise && !(p.noise_low > 0 && p.noise_high > p.noise_low))
        return "the bounds of the noise factor must be positive and increase";
    return "";
}

earth_state prior_start(const earth_prior& prior)
{
    earth_state e;
    e.nl = prior.fewest;
    const int free = prior.fewest - 1 - static_cast<int>(prior.held_depths.size());
    std::vector<std::pair<double, bool>> interfaces;
    for (double d : prior.held_depths) interfaces.push_back({d, true});
    // free interfaces evenly in log depth, then pushed apart where they come
    // too close to a held one or to each other
    for (int j = 1; j <= free; ++j) {
        const double f = static_cast<double>(j) / (free + 1);
        interfaces.push_back({prior.depth_low * std::pow(prior.depth_high / prior.depth_low, f), false});
    }
    std::sort(interfaces.begin(), interfaces.end());
    for (std::size_t k = 0; k < interfaces.size(); ++k) {
        e.depth[k + 1] = interfaces[k].first;
        e.held[k + 1] = interfaces[k].second;
    }
    const double mid = 0.5 * (std::log(prior.rho_low) + std::log(prior.rho_high));
    for (int i = 1; i <= e.nl; ++i)
        e.log_rho[at(i)] = prior.held_rho[at(i)] > 0 ? std::log(prior.held_rho[at(i)]) : mid;
    return e;
}

layer_model layer_model_of(const earth_state& e)
{
    layer_model m;
    m.nl = e.nl;
    for (int i = 1; i <= e.nl; ++i) m.r[at(i)] = static_cast<float>(std::exp(e.log_rho[at(i)]));
    for (int k = 1; k <= e.nl - 1; ++k) m.d[at(k)] = static_cast<float>(e.depth[at(k)]);
    return m;
}

posterior_result sample_posterior(const earth_prior& prior, const misfit_fn& misfit,
                                  int used_readings, const sampler_settings& s)
{
    const auto started = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    run w{&prior, &misfit, used_readings, &s, {}, 0, 1, 0, 1, 0, {}};
    w.g.cells = s.cells;
    w.g.bins = s.rho_bins;
    w.g.log_depth_low = std::log(prior.depth_low);
    w.g.cell_width = std::log(prior.depth_high / prior.depth_low) / s.cells;
    w.g.log_rho_low = std::log(prior.rho_low);
    w.g.bin_width = std::log(prior.rho_high / prior.rho_low) / s.rho_bins;
    w.steps = std::max(1L, s.total / s.chains);
    w.block = std::max(1L, (w.steps + tally_blocks - 1) / tally_blocks);
    w.kept_per_chain = static_cast<std::size_t>(std::max(1, s.kept / std::max(1, s.cold_chains)));

    // the chains: the cold ones, then the tempered ones geometric up to the hottest
    // each from an earth of the prior drawn from its own stream, so that the
    // scale reduction compares chains that started apart
    const earth_state fallback = prior_start(prior);
    const int hot = s.chains - s.cold_chains;
    for (int i = 0; i < s.chains; ++i) {
        chain c;
        c.stream = make_stream(s.seed, static_cast<std::uint64_t>(i));
        c.earth = draw_from_prior(prior, c.stream, fallback);
        c.misfit = misfit(c.earth);
        ++c.evaluations;
        c.log_like = log_likelihood(c.misfit, c.earth.log_noise, used_readings);
        c.cold = i < s.cold_chains;
        const int level = i - s.cold_chains + 1;
        const double temperature = c.cold ? 1.0 : std::pow(s.hottest, static_cast<double>(level) / hot);
        c.beta = 1.0 / temperature;
        c.sizes.change *= std::sqrt(temperature);
        c.sizes.move *= std::sqrt(temperature);
        w.chains.push_back(std::move(c));
    }
    random_stream exchanges = make_stream(s.seed, static_cast<std::uint64_t>(s.chains));

    posterior_result out;
    long tried = 0, swapped = 0;
    const long segment = s.segment > 0 ? s.segment : std::clamp(w.steps / 500, 25L, 200L);
    for (long done = 0; done < w.steps;) {
        if ((s.cancel && s.cancel->load()) ||
            (s.progress && !s.progress(done * s.chains, w.steps * s.chains, seconds()))) {
            out.stopped = true;
            break;
        }
        w.round_end = std::min(w.steps, done + segment);
        run_on_pool(s.chains, s.threads, run_chain, &w);
        done = w.round_end;
        if (hot > 0) tried += exchange(w, exchanges, swapped);
    }
    out.exchange_acceptance = tried > 0 ? static_cast<double>(swapped) / tried : 0;
    gather(w, out);
    out.seconds = seconds();
    if (!out.stopped && s.progress) s.progress(out.visited, w.steps * s.chains, out.seconds);
    return out;
}
