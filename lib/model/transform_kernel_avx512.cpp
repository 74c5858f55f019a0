// SPDX-License-Identifier: Apache-2.0
// The blocked kernel in sixteen lanes (AVX-512F): the steps and decisions of
// transform_kernel_avx2.cpp with sixteen points a register, so that each
// instruction does the work of two. The exponential is the eight-lane one's
// in double precision, eight lanes a half; only it fuses, explicitly. Every
// step of the recurrence is the single-precision operation of the scalar
// form (the file is built without contraction), so each lane gives the bits
// of transform_kernel.

// GCC 12 takes the undefined upper halves the AVX-512 conversions start from
// for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <algorithm>
#include <cassert>

#include "exponential.h"
#include "exponential_data.h"
#include "resistivity_transform.h"
#include "vector_paths.h"

namespace {

constexpr int lanes = 16;
constexpr unsigned all_mask = 0xffff;

// Eight lanes in double precision, the common path of exp_float.
inline __m256 exp_half(__m512d xd)
{
    using namespace exp_data;
    const __m512d inv = _mm512_set1_pd(inv_ln2_n);
    const __m512d sh = _mm512_set1_pd(shift);
    __m512d kd = _mm512_fmadd_pd(inv, xd, sh);
    const __m512i ki = _mm512_castpd_si512(kd);
    kd = _mm512_sub_pd(kd, sh);
    const __m512d r = _mm512_fmsub_pd(inv, xd, kd);
    // Entry k % 32 of the table, held in four registers: the permutes pick
    // by the low four bits of k among entries 0-15 and 16-31, bit 4 chooses
    // (much quicker than a gather, the same entries).
    const __m512i low = _mm512_permutex2var_epi64(_mm512_loadu_si512(table), ki,
                                                  _mm512_loadu_si512(table + 8));
    const __m512i high = _mm512_permutex2var_epi64(_mm512_loadu_si512(table + 16), ki,
                                                   _mm512_loadu_si512(table + 24));
    __m512i t = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(ki, _mm512_set1_epi64(16)), low, high);
    t = _mm512_add_epi64(t, _mm512_slli_epi64(ki, 47));
    const __m512d s = _mm512_castsi512_pd(t);
    const __m512d z = _mm512_fmadd_pd(_mm512_set1_pd(c0), r, _mm512_set1_pd(c1));
    const __m512d r2 = _mm512_mul_pd(r, r);
    __m512d y = _mm512_fmadd_pd(_mm512_set1_pd(c2), r, _mm512_set1_pd(1.0));
    y = _mm512_fmadd_pd(z, r2, y);
    y = _mm512_mul_pd(y, s);
    return _mm512_cvtpd_ps(y);
}

// exp_float in sixteen lanes; lanes with |x| >= 88 or NaN take the results
// of the scalar form's special cases.
inline __m512 exp16(__m512 x)
{
    using namespace exp_data;
    const __m256 lo = exp_half(_mm512_cvtps_pd(_mm512_castps512_ps256(x)));
    const __m256 hi =
        exp_half(_mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(x), 1))));
    __m512 y = _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(lo)), _mm256_castps_pd(hi), 1));

    // |x| >= 88 or NaN: the bits above the sign compared as integers.
    const __m512i magnitude =
        _mm512_and_si512(_mm512_castps_si512(x), _mm512_set1_epi32(0x7fffffff));
    const __mmask16 special = _mm512_cmpgt_epi32_mask(
        magnitude, _mm512_set1_epi32(static_cast<int>((special_top << 20) - 1)));
    if (special == 0)
        return y;
    y = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, _mm512_set1_ps(least_below), _CMP_LT_OQ), y,
                             _mm512_set1_ps(least_subnormal));
    y = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, _mm512_set1_ps(zero_below), _CMP_LT_OQ), y,
                             _mm512_setzero_ps());
    y = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, _mm512_set1_ps(overflow_above), _CMP_GT_OQ), y,
                             _mm512_set1_ps(__builtin_inff()));
    y = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q), y, _mm512_add_ps(x, x));
    return y;
}

inline bool all_lanes(__mmask16 mask) { return mask == all_mask; }

// W = (1 - u) / (1 + u), u = k e, in every lane; bit i of zero_lanes is set
// where 1 + u is zero.
inline __m512 step_w(__m512 k, __m512 e, unsigned& zero_lanes)
{
    const __m512 one = _mm512_set1_ps(1.0f);
    const __m512 u = _mm512_mul_ps(k, e);
    const __m512 below = _mm512_add_ps(one, u);
    zero_lanes = _mm512_cmp_ps_mask(below, _mm512_setzero_ps(), _CMP_EQ_OQ);
    return _mm512_div_ps(_mm512_sub_ps(one, u), below);
}

// One register of sixteen points and what was decided for it.
struct lane_block {
    const float* lambda;  // the sixteen points
    __m512 two_lambda;    // -2 lambda
    bool finite;          // every lambda finite
    bool settled;         // values already known (homogeneous or constant)
    __m512 value;
    int start;            // the deepest layer the recurrence computes
    bool cut;             // W is exactly 1 below start
    __m512 w;
    __m512 e[max_layers + 1];
    unsigned ones;         // bit m: the exponential of layer m is 1.0f in every lane
    unsigned exact_lanes;  // lanes taken over by exact_from_layer
    float surface[lanes];  // their W at the surface
};

// The decisions of one register, from the top layer down until the
// recurrence needs no more (transform_kernel_block_avx2 tells them).
[[gnu::always_inline]] inline void prepare_block(const kernel_model& km, const float* lane,
                                                 lane_block& b)
{
    const forward_model& fm = km.fm;
    const int n = fm.nlayer;
    const __m512 one_bound = _mm512_set1_ps(exp_one_bound);
    const __m512 cut_bound = _mm512_set1_ps(exp_cut_bound);
    const __m512 lam = _mm512_load_ps(lane);
    b.lambda = lane;
    b.exact_lanes = 0;
    b.two_lambda = _mm512_mul_ps(_mm512_set1_ps(-2.0f), lam);
    b.finite = all_lanes(_mm512_cmp_ps_mask(lam, _mm512_set1_ps(__builtin_inff()), _CMP_LT_OQ));
    b.settled = false;
    b.w = _mm512_set1_ps(1.0f);
    b.start = n - 1;
    b.cut = false;
    b.ones = 0;
    if (km.homogeneous && b.finite) {
        b.settled = true;
        b.value = _mm512_setzero_ps();
        return;
    }
    if (km.ones_valid &&
        all_lanes(_mm512_cmp_ps_mask(_mm512_mul_ps(b.two_lambda, _mm512_set1_ps(km.thk_max)),
                                     one_bound, _CMP_GE_OQ))) {
        b.settled = true;
        b.value = _mm512_set1_ps(km.ones_value);
        return;
    }
    const bool cut = km.cut_allowed && b.finite;
    for (int m = 1; m <= n - 1; ++m) {
        const __m512 x = _mm512_mul_ps(b.two_lambda, _mm512_set1_ps(fm.thk[m]));
        if (all_lanes(_mm512_cmp_ps_mask(x, one_bound, _CMP_GE_OQ))) {
            b.ones |= 1u << m;
            continue;
        }
        if (cut && all_lanes(_mm512_cmp_ps_mask(x, cut_bound, _CMP_LE_OQ))) {
            b.start = m;
            b.cut = true;
            return;
        }
    }
}

// The exponential of layer m of a register that takes part in step m.
[[gnu::always_inline]] inline void layer_exponential(const forward_model& fm, int m,
                                                     lane_block& b)
{
    b.e[m] = (b.ones >> m) & 1u
                 ? _mm512_set1_ps(1.0f)
                 : exp16(_mm512_mul_ps(b.two_lambda, _mm512_set1_ps(fm.thk[m])));
}

// Lanes whose step m has 1 + u zero (bits of zero_lanes) leave the
// single-precision recurrence: exact_from_layer gives their W at the surface.
[[gnu::noinline, gnu::cold]] void take_exact(const forward_model& fm, int m, __m512 t,
                                             unsigned zero_lanes, lane_block& b)
{
    zero_lanes &= ~b.exact_lanes;
    if (zero_lanes == 0)
        return;
    alignas(64) float tl[lanes];
    _mm512_store_ps(tl, t);
    for (int p = 0; p < lanes; ++p)
        if (zero_lanes & (1u << p))
            b.surface[p] = exact_from_layer(fm, b.lambda[p], m, tl[p]);
    b.exact_lanes |= zero_lanes;
}

// Step m of the recurrence for a register that takes part in it.
[[gnu::always_inline]] inline void block_step(const forward_model& fm, int m, lane_block& b)
{
    const int n = fm.nlayer;
    unsigned zero_lanes = 0;
    if (m == b.start) {
        if (b.cut) {
            b.w = _mm512_set1_ps(1.0f);
        } else {
            const float k = (fm.rho[n - 1] - fm.rho[n]) / (fm.rho[n - 1] + fm.rho[n]);
            b.w = step_w(_mm512_set1_ps(k), b.e[n - 1], zero_lanes);
            if (zero_lanes != 0)
                take_exact(fm, m, _mm512_set1_ps(fm.rho[n]), zero_lanes, b);
        }
        return;
    }
    const __m512 rho_m = _mm512_set1_ps(fm.rho[m]);
    const __m512 t = _mm512_mul_ps(_mm512_set1_ps(fm.rho[m + 1]), b.w);
    const __m512 k = _mm512_div_ps(_mm512_sub_ps(rho_m, t), _mm512_add_ps(rho_m, t));
    b.w = step_w(k, b.e[m], zero_lanes);
    if (zero_lanes != 0)
        take_exact(fm, m, t, zero_lanes, b);
}

// The registers' recurrences side by side, layer by layer, with the
// exponentials of the layer above computed between one layer's steps and
// the next (as in the eight-lane form).
template <int R>
bool kernel_registers(const kernel_model& km, const float* lane, float* out)
{
    lane_block b[R];
    for (lane_block& one : b)
        one.two_lambda = _mm512_setzero_ps();  // set by prepare_block; told to the compiler
    int top = 0;
    for (int r = 0; r < R; ++r) {
        prepare_block(km, lane + lanes * r, b[r]);
        if (!b[r].settled)
            top = std::max(top, b[r].start);
    }
    const auto takes_part = [&](int r, int m) { return !b[r].settled && m <= b[r].start; };
    const auto needs_exponential = [&](int r, int m) {
        return takes_part(r, m) && !(b[r].cut && m == b[r].start);
    };
    for (int r = 0; r < R; ++r)
        if (needs_exponential(r, top))
            layer_exponential(km.fm, top, b[r]);
    for (int m = top; m >= 1; --m) {
        for (int r = 0; r < R; ++r)
            if (m > 1 && needs_exponential(r, m - 1))
                layer_exponential(km.fm, m - 1, b[r]);
        for (int r = 0; r < R; ++r)
            if (takes_part(r, m))
                block_step(km.fm, m, b[r]);
    }
    bool any_exact = false;
    for (int r = 0; r < R; ++r) {
        float* o = out + lanes * r;
        _mm512_store_ps(o, b[r].settled ? b[r].value
                                        : _mm512_sub_ps(b[r].w, _mm512_set1_ps(1.0f)));
        if (b[r].exact_lanes != 0)
            for (int p = 0; p < lanes; ++p)
                if (b[r].exact_lanes & (1u << p))
                    o[p] = b[r].surface[p] - 1.0f;
        any_exact |= b[r].exact_lanes != 0;
    }
    return any_exact;
}

}  // namespace

void exp_float16_avx512(const float* x, float* y)
{
    _mm512_storeu_ps(y, exp16(_mm512_loadu_ps(x)));
}

// Decided per register of sixteen points as transform_kernel_block_avx2
// decides them per register of eight. Lanes past count repeat the last point
// and are dropped.
bool transform_kernel_block_avx512(const kernel_model& km, const float* lambda, float* value,
                                   int count)
{
    assert(count >= 1 && count <= kernel_wide_max);
    static_assert(kernel_wide_max == 2 * lanes || kernel_wide_max == 4 * lanes,
                  "up to two or four registers of sixteen points");
    alignas(64) float lane[kernel_wide_max];
    alignas(64) float out[kernel_wide_max];
    const int registers = (count + lanes - 1) / lanes;
    for (int p = 0; p < lanes * registers; ++p)
        lane[p] = lambda[p < count ? p : count - 1];
    bool any_exact = false;
    if (registers == 1)
        any_exact = kernel_registers<1>(km, lane, out);
    else if (registers == 2 || kernel_wide_max == 2 * lanes)
        any_exact = kernel_registers<2>(km, lane, out);
    else if constexpr (kernel_wide_max == 4 * lanes)
        any_exact = registers == 3 ? kernel_registers<3>(km, lane, out)
                                   : kernel_registers<4>(km, lane, out);
    for (int p = 0; p < count; ++p)
        value[p] = out[p];
    return any_exact;
}
