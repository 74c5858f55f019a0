// SPDX-License-Identifier: Apache-2.0
#include "forward_twin.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "array_terms.h"
#include "hankel_filter.h"  // j0_weight: the single-precision model's table

#if defined(__x86_64__)
// GCC 12 takes the undefined halves the AVX-512 insertions and extractions
// start from for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
// The C library's vector exponential of four doubles (libmvec, AVX2).
// Declared for AVX2 code, as its callers are: a vector argument passes in a
// 256-bit register only where AVX is enabled (clang refuses the call otherwise).
extern "C" __attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_exp(__m256d x);
// Its eight-lane AVX-512 form, the same algorithm and tables: it gave the
// same bits as two four-lane calls on 1.6e8 arguments in -700..0.
extern "C" __attribute__((target("avx512f"))) __m512d _ZGVeN8v_exp(__m512d x);
#endif

namespace {

constexpr int last_point = 283;
constexpr int span_first = 131;  // the fixed span 131..149, always visited
constexpr int span_last = 149;
constexpr double step_up = 1.2214027581601699;    // e^0.2
constexpr double step_down = 0.8187307530779818;  // e^-0.2
constexpr double abscissa_c = 0.7358852661479794; // lambda_130 * r
// Below this the single-precision W rounds to 1.0f and its kernel is 0.
constexpr double kernel_zero = 2.9802322387695312e-08;  // 2^-25

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The weights, and below[i] = the sum of the weights 1..i-1 (the tail left
// when the backward sweep stops at i).
struct weight_table {
    std::array<double, last_point + 1> w{};
    std::array<double, last_point + 2> below{};
    weight_table()
    {
        for (int i = 1; i <= last_point; ++i) w[at(i)] = static_cast<double>(j0_weight(i));
        for (int i = 2; i <= last_point + 1; ++i) below[at(i)] = below[at(i - 1)] + w[at(i - 1)];
    }
};

// Where lambda times the depth of the deepest interface is below this, the
// kernel has reached its limit rho[n]/rho[1] - 1 to within about as much,
// so the rest of the backward sweep adds that value times the sum of the
// weights left, which is what visiting the points would add.
constexpr double flat_tail = 1e-6;

const weight_table& weights()
{
    static const weight_table table;
    return table;
}

// Filter points are computed a few at a time: their recurrences are
// independent, so their chains of divisions overlap. A block is the unit of
// the sums (its points' terms are summed within it, then added in order);
// up to batch blocks are computed side by side.
constexpr int block = 4;
constexpr int batch = 8;

// One block of points of the recurrence, kept for the reverse pass. Only
// what the passes write is read (the first `count` points, the layers of the
// model), so the arrays are left unset: clearing them took a few per cent.
struct block_values {
    int count = 0;
    double lambda[block];
    double weight[block];  // of each point in the sum
    double t1[block];      // T1 at each point
    double below[max_twin_layers + 1][block];  // T of the layer below m
    double e[max_twin_layers + 1][block];      // e^(-2 lambda thk[m])
    double w[max_twin_layers + 1][block];      // T_m / rho_m
};

// T1 by the recurrence from the bottom up, in the exponential form of the
// single-precision model: K = (rho - T')/(rho + T'), u = K E, T = rho
// (1 - u)/(1 + u), E = e^(-2 lambda thk), here with the two quotients of a
// layer taken as one.
void forward_block_scalar(const twin_model& tm, block_values& b)
{
    const int n = tm.nlayer;
    double t[block];
    for (int p = 0; p < b.count; ++p) t[p] = tm.rho[at(n)];
    for (int m = n - 1; m >= 1; --m) {
        const double rho = tm.rho[at(m)];
        const double thk2 = -2.0 * tm.thk[at(m)];
        for (int p = 0; p < b.count; ++p) b.e[m][p] = std::exp(thk2 * b.lambda[p]);
        for (int p = 0; p < b.count; ++p) {
            b.below[m][p] = t[p];
            const double plus = rho + t[p], minus = (rho - t[p]) * b.e[m][p];
            b.w[m][p] = (plus - minus) / (plus + minus);
            t[p] = rho * b.w[m][p];
        }
    }
    for (int p = 0; p < b.count; ++p) b.t1[p] = t[p];
}

// Fills the lanes of b past its points for the vector passes: the last
// point's abscissa (its values are discarded) and no weight.
void pad_block(block_values& b)
{
    for (int p = b.count; p < block; ++p) {
        b.lambda[p] = b.lambda[b.count > 0 ? b.count - 1 : 0];
        b.weight[p] = 0.0;
    }
}

// Adds weight * dT1/dx of the first `visited` points of b to grad, by a
// reverse pass in the hyperbolic form T = rho (T' + rho th)/(rho + T' th),
// th = tanh(lambda thk) = (1 - E)/(1 + E), 1 - th^2 = 4E/(1 + E)^2.
void reverse_block_scalar(const twin_model& tm, const block_values& b, int visited,
                          twin_gradient& grad)
{
    const int n = tm.nlayer;
    double g[block];  // weight * dT1/dT_m
    for (int p = 0; p < visited; ++p) g[p] = b.weight[p];
    for (int m = 1; m <= n - 1; ++m) {
        const double rho = tm.rho[at(m)];
        double drho = 0.0, dthk = 0.0;
        for (int p = 0; p < visited; ++p) {
            const double tb = b.below[m][p];
            const double em = b.e[m][p];
            const double inv = 1.0 / (1.0 + em);
            const double th = (1.0 - em) * inv;
            const double s2 = 4.0 * em * inv * inv;
            const double bb = rho + tb * th;
            const double q = s2 / (bb * bb);  // (1 - th^2) / B^2
            drho += g[p] * (b.w[m][p] - rho * tb * q);
            dthk += g[p] * rho * (rho * rho - tb * tb) * q * b.lambda[p];
            g[p] *= rho * rho * q;
        }
        grad.rho[at(m)] += drho;
        grad.thk[at(m)] += dthk;
    }
    for (int p = 0; p < visited; ++p) grad.rho[at(n)] += g[p];
}

#if defined(__x86_64__)
// The same two passes on the four points of a block at once, in AVX2 lanes,
// with the C library's vector exponential (within a few units in the last
// place of the scalar one). Points past b.count repeat the last point and
// are discarded; in the reverse pass they carry no weight.
__attribute__((target("avx2,fma"))) __m256d lambdas_of(const block_values& b)
{
    return _mm256_loadu_pd(b.lambda);
}

// The forward pass of up to batch blocks, side by side: first every
// exponential (they do not depend on the recurrence), then the blocks'
// recurrences interleaved, so that their chains of divisions overlap.
__attribute__((target("avx2,fma"))) void forward_blocks_avx2(const twin_model& tm,
                                                             block_values* b, int count)
{
    const int n = tm.nlayer;
    __m256d l[batch];
    for (int k = 0; k < count; ++k) l[k] = lambdas_of(b[k]);
    // Below this the exponential is under 1e-304, which changes nothing it
    // is added to; held there, the vector exponential keeps to its fast
    // path (on underflow it calls the scalar one lane by lane).
    const __m256d least = _mm256_set1_pd(-700.0);
    for (int m = n - 1; m >= 1; --m) {
        const __m256d thk2 = _mm256_set1_pd(-2.0 * tm.thk[at(m)]);
        for (int k = 0; k < count; ++k)
            _mm256_storeu_pd(b[k].e[m], _ZGVdN4v_exp(_mm256_max_pd(_mm256_mul_pd(thk2, l[k]), least)));
    }
    __m256d t[batch];
    for (int k = 0; k < count; ++k) t[k] = _mm256_set1_pd(tm.rho[at(n)]);
    for (int m = n - 1; m >= 1; --m) {
        const __m256d rho = _mm256_set1_pd(tm.rho[at(m)]);
        for (int k = 0; k < count; ++k) {
            const __m256d e = _mm256_loadu_pd(b[k].e[m]);
            _mm256_storeu_pd(b[k].below[m], t[k]);
            const __m256d plus = _mm256_add_pd(rho, t[k]);
            const __m256d minus = _mm256_mul_pd(_mm256_sub_pd(rho, t[k]), e);
            const __m256d w =
                _mm256_div_pd(_mm256_sub_pd(plus, minus), _mm256_add_pd(plus, minus));
            _mm256_storeu_pd(b[k].w[m], w);
            t[k] = _mm256_mul_pd(rho, w);
        }
    }
    for (int k = 0; k < count; ++k) _mm256_storeu_pd(b[k].t1, t[k]);
}

// (x0 + x1) + (x2 + x3), in the lanes: the sums of neighbours, then of
// the two pairs.
__attribute__((target("avx2,fma"))) double lane_sum(__m256d v)
{
    const __m256d pairs = _mm256_add_pd(v, _mm256_permute_pd(v, 0x5));
    const __m256d all = _mm256_add_pd(pairs, _mm256_permute4x64_pd(pairs, 0x4e));
    return _mm256_cvtsd_f64(all);
}

// The reverse pass of block b in lanes; the weights of the points not
// visited are 0.
__attribute__((target("avx2,fma"))) void reverse_block_avx2(const twin_model& tm,
                                                            const block_values& b,
                                                            twin_gradient& grad)
{
    const int n = tm.nlayer;
    __m256d g = _mm256_loadu_pd(b.weight);
    const __m256d l = _mm256_loadu_pd(b.lambda);
    const __m256d one = _mm256_set1_pd(1.0), four = _mm256_set1_pd(4.0);
    for (int m = 1; m <= n - 1; ++m) {
        const double rho_m = tm.rho[at(m)];
        const __m256d rho = _mm256_set1_pd(rho_m);
        const __m256d tb = _mm256_loadu_pd(b.below[m]);
        const __m256d em = _mm256_loadu_pd(b.e[m]);
        const __m256d inv = _mm256_div_pd(one, _mm256_add_pd(one, em));
        const __m256d th = _mm256_mul_pd(_mm256_sub_pd(one, em), inv);
        const __m256d s2 = _mm256_mul_pd(_mm256_mul_pd(four, em), _mm256_mul_pd(inv, inv));
        const __m256d bb = _mm256_add_pd(rho, _mm256_mul_pd(tb, th));
        const __m256d q = _mm256_div_pd(s2, _mm256_mul_pd(bb, bb));
        const __m256d w = _mm256_loadu_pd(b.w[m]);
        const __m256d drho = _mm256_mul_pd(g, _mm256_sub_pd(w, _mm256_mul_pd(rho, _mm256_mul_pd(tb, q))));
        const __m256d diff = _mm256_sub_pd(_mm256_mul_pd(rho, rho), _mm256_mul_pd(tb, tb));
        const __m256d dthk = _mm256_mul_pd(g, _mm256_mul_pd(_mm256_mul_pd(rho, diff), _mm256_mul_pd(q, l)));
        grad.rho[at(m)] += lane_sum(drho);
        grad.thk[at(m)] += lane_sum(dthk);
        g = _mm256_mul_pd(g, _mm256_mul_pd(_mm256_mul_pd(rho, rho), q));
    }
    grad.rho[at(n)] += lane_sum(g);
}

// The same passes two blocks to a register of eight lanes where the
// processor has AVX-512F (its divider takes eight lanes in about the time of
// four): the low half holds block 2j, the high half block 2j+1 (or a copy of
// 2j when there is none). Every operation is the four-lane one, so the
// values are the same bits.
__attribute__((target("avx512f"))) __m512d lambdas_of_pair(const block_values* b, int k, int count)
{
    const __m256d lo = lambdas_of(b[k]);
    const __m256d hi = k + 1 < count ? lambdas_of(b[k + 1]) : lo;
    return _mm512_insertf64x4(_mm512_castpd256_pd512(lo), hi, 1);
}

__attribute__((target("avx512f"))) void store_pair(double* lo, double* hi, __m512d v)
{
    _mm256_storeu_pd(lo, _mm512_castpd512_pd256(v));
    if (hi != nullptr) _mm256_storeu_pd(hi, _mm512_extractf64x4_pd(v, 1));
}

__attribute__((target("avx512f"))) __m512d load_pair(const double* lo, const double* hi)
{
    return _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(lo)),
                              _mm256_loadu_pd(hi != nullptr ? hi : lo), 1);
}

__attribute__((target("avx512f"))) void forward_blocks_avx512(const twin_model& tm,
                                                              block_values* b, int count)
{
    const int n = tm.nlayer;
    const int pairs = (count + 1) / 2;
    __m512d l[batch / 2];
    block_values* hi[batch / 2];
    for (int j = 0; j < pairs; ++j) {
        l[j] = lambdas_of_pair(b, 2 * j, count);
        hi[j] = 2 * j + 1 < count ? &b[2 * j + 1] : nullptr;
    }
    const __m512d least = _mm512_set1_pd(-700.0);  // as in forward_blocks_avx2
    for (int m = n - 1; m >= 1; --m) {
        const __m512d thk2 = _mm512_set1_pd(-2.0 * tm.thk[at(m)]);
        for (int j = 0; j < pairs; ++j)
            store_pair(b[2 * j].e[m], hi[j] ? hi[j]->e[m] : nullptr,
                       _ZGVeN8v_exp(_mm512_max_pd(_mm512_mul_pd(thk2, l[j]), least)));
    }
    __m512d t[batch / 2];
    for (int j = 0; j < pairs; ++j) t[j] = _mm512_set1_pd(tm.rho[at(n)]);
    for (int m = n - 1; m >= 1; --m) {
        const __m512d rho = _mm512_set1_pd(tm.rho[at(m)]);
        for (int j = 0; j < pairs; ++j) {
            double* high_below = hi[j] ? hi[j]->below[m] : nullptr;
            const __m512d e = load_pair(b[2 * j].e[m], hi[j] ? hi[j]->e[m] : nullptr);
            store_pair(b[2 * j].below[m], high_below, t[j]);
            const __m512d plus = _mm512_add_pd(rho, t[j]);
            const __m512d minus = _mm512_mul_pd(_mm512_sub_pd(rho, t[j]), e);
            const __m512d w =
                _mm512_div_pd(_mm512_sub_pd(plus, minus), _mm512_add_pd(plus, minus));
            store_pair(b[2 * j].w[m], hi[j] ? hi[j]->w[m] : nullptr, w);
            t[j] = _mm512_mul_pd(rho, w);
        }
    }
    for (int j = 0; j < pairs; ++j) store_pair(b[2 * j].t1, hi[j] ? hi[j]->t1 : nullptr, t[j]);
}

// Each half summed as lane_sum sums a block, then added to x: the low half
// first, the high half only when it holds a visited block.
__attribute__((target("avx512f"))) void add_halves(double& x, __m512d v, bool high)
{
    const __m512d pairs = _mm512_add_pd(v, _mm512_permute_pd(v, 0x55));
    const __m512d all = _mm512_add_pd(pairs, _mm512_permutex_pd(pairs, 0x4e));
    x += _mm512_cvtsd_f64(all);
    if (high) x += _mm256_cvtsd_f64(_mm512_extractf64x4_pd(all, 1));
}

// The reverse pass of blocks a and c (c may be null), as reverse_block_avx2
// takes each.
__attribute__((target("avx512f"))) void reverse_pair_avx512(const twin_model& tm,
                                                            const block_values& a,
                                                            const block_values* c,
                                                            twin_gradient& grad)
{
    const int n = tm.nlayer;
    const block_values& h = c != nullptr ? *c : a;
    __m512d g = load_pair(a.weight, h.weight);
    const __m512d l = load_pair(a.lambda, h.lambda);
    const __m512d one = _mm512_set1_pd(1.0), four = _mm512_set1_pd(4.0);
    const bool high = c != nullptr;
    for (int m = 1; m <= n - 1; ++m) {
        const __m512d rho = _mm512_set1_pd(tm.rho[at(m)]);
        const __m512d tb = load_pair(a.below[m], h.below[m]);
        const __m512d em = load_pair(a.e[m], h.e[m]);
        const __m512d inv = _mm512_div_pd(one, _mm512_add_pd(one, em));
        const __m512d th = _mm512_mul_pd(_mm512_sub_pd(one, em), inv);
        const __m512d s2 = _mm512_mul_pd(_mm512_mul_pd(four, em), _mm512_mul_pd(inv, inv));
        const __m512d bb = _mm512_add_pd(rho, _mm512_mul_pd(tb, th));
        const __m512d q = _mm512_div_pd(s2, _mm512_mul_pd(bb, bb));
        const __m512d w = load_pair(a.w[m], h.w[m]);
        const __m512d drho =
            _mm512_mul_pd(g, _mm512_sub_pd(w, _mm512_mul_pd(rho, _mm512_mul_pd(tb, q))));
        const __m512d diff = _mm512_sub_pd(_mm512_mul_pd(rho, rho), _mm512_mul_pd(tb, tb));
        const __m512d dthk =
            _mm512_mul_pd(g, _mm512_mul_pd(_mm512_mul_pd(rho, diff), _mm512_mul_pd(q, l)));
        add_halves(grad.rho[at(m)], drho, high);
        add_halves(grad.thk[at(m)], dthk, high);
        g = _mm512_mul_pd(g, _mm512_mul_pd(_mm512_mul_pd(rho, rho), q));
    }
    add_halves(grad.rho[at(n)], g, high);
}

bool cpu_has_avx512()
{
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
}

bool cpu_has_avx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2;
}
#else
bool cpu_has_avx2() { return false; }
bool cpu_has_avx512() { return false; }
void forward_blocks_avx512(const twin_model& tm, block_values* b, int count)
{
    for (int k = 0; k < count; ++k) forward_block_scalar(tm, b[k]);
}
void reverse_pair_avx512(const twin_model& tm, const block_values& a, const block_values* c,
                         twin_gradient& grad)
{
    reverse_block_scalar(tm, a, a.count, grad);
    if (c != nullptr) reverse_block_scalar(tm, *c, c->count, grad);
}
void forward_blocks_avx2(const twin_model& tm, block_values* b, int count)
{
    for (int k = 0; k < count; ++k) forward_block_scalar(tm, b[k]);
}
void reverse_block_avx2(const twin_model& tm, const block_values& b, twin_gradient& grad)
{
    reverse_block_scalar(tm, b, b.count, grad);
}
#endif

int widest_lanes()
{
    return cpu_has_avx512() ? 8 : cpu_has_avx2() ? 4 : 1;
}

std::atomic<int> lanes_allowed{8};

// The lanes the points are computed in: 8, 4 or 1.
int lanes_used() { return std::min(lanes_allowed.load(std::memory_order_relaxed), widest_lanes()); }

// The forward pass of the first `count` blocks of b in lanes; the one-point
// code instead computes each block as it is visited, since it gains nothing
// from computing ahead (and past the end of a sweep its exponentials
// underflow, which is slow).
void forward_blocks(const twin_model& tm, block_values* b, int count)
{
    const int lanes = lanes_used();
    if (lanes == 8)
        forward_blocks_avx512(tm, b, count);
    else if (lanes == 4)
        forward_blocks_avx2(tm, b, count);
}

// Adds the terms of the first `count` blocks of b, visited[k] points of
// block k, to grad in the order of the blocks.
void reverse_blocks(const twin_model& tm, const block_values* b, const int* visited, int count,
                    twin_gradient& grad)
{
    const int lanes = lanes_used();
    for (int k = 0; k < count; k += lanes == 8 ? 2 : 1) {
        if (lanes == 8)
            reverse_pair_avx512(tm, b[k], k + 1 < count ? &b[k + 1] : nullptr, grad);
        else if (lanes == 4)
            reverse_block_avx2(tm, b[k], grad);
        else
            reverse_block_scalar(tm, b[k], visited[k], grad);
    }
}

// to += c from over the first n layers (the others are 0 in both).
void add_scaled(twin_gradient& to, const twin_gradient& from, double c, int n)
{
    for (std::size_t i = 0; i <= at(n); ++i) {
        to.rho[i] += c * from.rho[i];
        to.thk[i] += c * from.thk[i];
    }
}

}  // namespace

int twin_lanes(int widest)
{
    lanes_allowed = widest;
    return widest_lanes();
}

twin_model make_twin_model(const layer_model& model)
{
    twin_model tm;
    tm.nlayer = model.nl;
    for (int i = 1; i <= model.nl; ++i) tm.rho[at(i)] = static_cast<double>(model.r[at(i)]);
    double above = 0.0;
    for (int i = 1; i <= model.nl - 1; ++i) {
        const double d = static_cast<double>(model.d[at(i)]);
        tm.thk[at(i)] = d - above;
        above = d;
    }
    return tm;
}

// pole_pole = (r H + 1) rho1 with H = (1/r) sum w (T1/rho1 - 1), that is
// rho1 + sum w (T1 - rho1).
double twin_pole_pole(const twin_model& tm, double r, twin_gradient* grad)
{
    const weight_table& table = weights();
    const double rho1 = tm.rho[1];
    double depth = 0.0;
    for (int m = 1; m <= tm.nlayer - 1; ++m) depth += tm.thk[at(m)];
    double sum = 0.0;         // sum of w (T1 - rho1)
    double weight_sum = 0.0;  // sum of the weights visited, for d/d rho1

    // Computes the first `count` blocks of b, then visits their points in
    // order until one ends the sweep (stop(k, p, zero) true); returns
    // whether the sweep ended. Blocks after the one that ended it are
    // discarded.
    block_values b[batch];
    int visited[batch];
    auto visit_blocks = [&](int count, auto stop) {
        const bool ahead = lanes_used() > 1;
        if (ahead) forward_blocks(tm, b, count);
        bool ended = false;
        int reached = 0;  // blocks visited
        for (; reached < count && !ended; ++reached) {
            const int k = reached;
            if (!ahead) forward_block_scalar(tm, b[k]);
            visited[k] = 0;
            while (visited[k] < b[k].count && !ended) {
                const int p = visited[k]++;
                sum += b[k].weight[p] * (b[k].t1[p] - rho1);
                weight_sum += b[k].weight[p];
                ended = stop(k, p, std::fabs(b[k].t1[p] / rho1 - 1.0) <= kernel_zero);
            }
        }
        if (grad == nullptr) return ended;
        for (int k = 0; k < reached; ++k)  // the points not visited add nothing
            for (int p = visited[k]; p < block; ++p) b[k].weight[p] = 0.0;
        reverse_blocks(tm, b, visited, reached, *grad);
        return ended;
    };

    // The fixed span 131..149, then the forward sweep from 150, whose
    // batches are of four blocks: it often ends within a few points.
    const double y1 = abscissa_c / r;
    double y = y1 * step_up;
    bool allzero = true;
    int i = span_first;
    while (i <= span_last) {
        int count = 0;
        for (; i <= span_last && count < batch; ++count) {
            block_values& v = b[count];
            v.count = 0;
            for (; i <= span_last && v.count < block; ++i, y *= step_up, ++v.count) {
                v.lambda[v.count] = y;
                v.weight[v.count] = table.w[at(i)];
            }
            pad_block(v);
        }
        visit_blocks(count, [&](int, int, bool zero) {
            allzero = allzero && zero;
            return false;
        });
    }
    constexpr int forward_batch = 4;
    for (bool ended = false; !ended && i <= last_point;) {
        int count = 0;
        for (; i <= last_point && count < forward_batch; ++count) {
            block_values& v = b[count];
            v.count = 0;
            for (; i <= last_point && v.count < block; ++i, y *= step_up, ++v.count) {
                v.lambda[v.count] = y;
                v.weight[v.count] = table.w[at(i)];
            }
            pad_block(v);
        }
        ended = visit_blocks(count, [](int, int, bool zero) { return zero; });
    }

    // The backward sweep from 130, ending on a zero term (unless all of the
    // span were zero) or in the flat tail, taken as one point of the weight
    // of all the points left.
    y = y1;
    i = span_first - 1;
    for (bool ended = false; !ended && i >= 1;) {
        int count = 0;
        int tail_block = -1, tail_at = -1;
        for (; i >= 1 && count < batch; ++count) {
            block_values& v = b[count];
            v.count = 0;
            for (; i >= 1 && v.count < block; --i, y *= step_down, ++v.count) {
                v.lambda[v.count] = y;
                if (y * depth < flat_tail && i > 1) {
                    v.weight[v.count] = table.below[at(i + 1)];
                    tail_block = count;
                    tail_at = v.count++;
                    i = 0;
                    break;
                }
                v.weight[v.count] = table.w[at(i)];
            }
            pad_block(v);
        }
        ended = visit_blocks(count, [&](int k, int p, bool zero) {
            return (k == tail_block && p == tail_at) || (zero && !allzero);
        });
    }

    if (grad != nullptr) grad->rho[1] += 1.0 - weight_sum;
    return rho1 + sum;
}

double twin_rho(const twin_model& tm, array_kind array_type, const measurement& m, twin_gradient* grad)
{
    twin_gradient g[4];
    twin_gradient* gp[4] = {nullptr, nullptr, nullptr, nullptr};
    if (grad != nullptr)
        for (int k = 0; k < 4; ++k) gp[k] = &g[k];
    const double s = m.spacing;
    const double t = m.inner;
    double value = 0.0;
    double c[4] = {0, 0, 0, 0};  // d value / d pole_pole of each distance
    int used = 0;

    if (array_type == array_kind::pole_pole) {
        value = twin_pole_pole(tm, s, gp[0]);
        c[0] = 1.0;
        used = 1;
    } else if (array_type == array_kind::dipole_dipole) {
        const std::array<double, 3> r = dipole_dipole_distances(s, t);
        std::array<double, 3> p;
        for (int k = 0; k < 3; ++k) p[k] = twin_pole_pole(tm, r[k], gp[k]);
        const double geo = dipole_dipole_factor(s, t);
        const double ratio = dipole_dipole_sum(p, s, t) / geo;
        value = std::fabs(ratio);
        const double sign = ratio < 0 ? -1.0 : 1.0;
        c[0] = -sign / (2.0 * t * geo);
        c[1] = sign * 2.0 / ((s + t) * geo);
        c[2] = -sign / (2.0 * s * geo);
        used = 3;
    } else if (array_type == array_kind::symmetric) {
        const std::array<double, 2> d = symmetric_distances(s, t);
        const double d1 = d[0];
        const double d2 = d[1];
        const double q1 = twin_pole_pole(tm, d1, gp[0]) / d1;
        const double q2 = twin_pole_pole(tm, d2, gp[1]) / d2;
        const double f = (d1 * d2) / (t * 2.0);
        value = (q1 - q2) * f;
        c[0] = f / d1;
        c[1] = -f / d2;
        used = 2;
    } else {
        const std::array<double, 4> r =
            four_pole_distances<double>(m.c_plus, m.c_minus, m.p_plus, m.p_minus);
        const double sign[4] = {1.0, -1.0, -1.0, 1.0};
        std::array<double, 4> q;
        for (int k = 0; k < 4; ++k) q[k] = twin_pole_pole(tm, r[k], gp[k]) / r[k];
        const double geo = four_pole_factor(r);
        value = four_pole_sum(q) / geo;
        for (int k = 0; k < 4; ++k) c[k] = sign[k] / (r[k] * geo);
        used = 4;
    }
    if (grad != nullptr) {
        *grad = {};
        for (int k = 0; k < used; ++k) add_scaled(*grad, g[k], c[k], tm.nlayer);
    }
    return value;
}
