// SPDX-License-Identifier: Apache-2.0
// The blocked kernel and the exponential in eight lanes (AVX2 and FMA). Only
// the exponential fuses, explicitly; every step of the recurrence is the
// single-precision operation of the scalar form (the file is built without
// contraction), so each lane gives the bits of transform_kernel.
#include <immintrin.h>

#include <algorithm>
#include <cassert>

#include "exponential.h"
#include "exponential_avx2.h"
#include "resistivity_transform.h"
#include "vector_paths.h"

using exp_avx2::exp8;

void exp_float8_avx2(const float* x, float* y)
{
    _mm256_storeu_ps(y, exp8(_mm256_loadu_ps(x)));
}

namespace {

inline bool all_lanes(__m256 mask) { return _mm256_movemask_ps(mask) == 0xff; }

// W = (1 - u) / (1 + u), u = k e, in every lane; bit i of the result's
// mask is set where 1 + u is zero.
inline __m256 step_w(__m256 k, __m256 e, int& zero_lanes)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 u = _mm256_mul_ps(k, e);
    const __m256 below = _mm256_add_ps(one, u);
    zero_lanes = _mm256_movemask_ps(_mm256_cmp_ps(below, _mm256_setzero_ps(), _CMP_EQ_OQ));
    return _mm256_div_ps(_mm256_sub_ps(one, u), below);
}

// One register of eight points and what was decided for it.
struct lane_block {
    const float* lambda;  // the eight points
    __m256 two_lambda;  // -2 lambda
    bool finite;        // every lambda finite
    bool settled;       // values already known (homogeneous or constant)
    __m256 value;
    int start;          // the deepest layer the recurrence computes
    bool cut;           // W is exactly 1 below start
    __m256 w;
    __m256 e[max_layers + 1];
    unsigned ones;    // bit m: the exponential of layer m is 1.0f in every lane
    int exact_lanes;  // lanes taken over by exact_from_layer
    float surface[8]; // their W at the surface
};

// The decisions of one register, from the top layer down until the
// recurrence needs no more; the exponentials are computed by
// layer_exponential as the recurrence comes to them.
[[gnu::always_inline]] inline void prepare_block(const kernel_model& km, const float* lane,
                                                 lane_block& b)
{
    const forward_model& fm = km.fm;
    const int n = fm.nlayer;
    const __m256 one_bound = _mm256_set1_ps(exp_one_bound);
    const __m256 cut_bound = _mm256_set1_ps(exp_cut_bound);
    const __m256 lam = _mm256_load_ps(lane);
    b.lambda = lane;
    b.exact_lanes = 0;
    b.two_lambda = _mm256_mul_ps(_mm256_set1_ps(-2.0f), lam);
    b.finite = all_lanes(_mm256_cmp_ps(lam, _mm256_set1_ps(__builtin_inff()), _CMP_LT_OQ));
    b.settled = false;
    b.w = _mm256_set1_ps(1.0f);
    b.start = n - 1;
    b.cut = false;
    b.ones = 0;
    if (km.homogeneous && b.finite) {
        b.settled = true;
        b.value = _mm256_setzero_ps();
        return;
    }
    // Every layer thin against every 1/lambda: the constant kernel.
    if (km.ones_valid &&
        all_lanes(_mm256_cmp_ps(_mm256_mul_ps(b.two_lambda, _mm256_set1_ps(km.thk_max)), one_bound,
                                _CMP_GE_OQ))) {
        b.settled = true;
        b.value = _mm256_set1_ps(km.ones_value);
        return;
    }
    const bool cut = km.cut_allowed && b.finite;
    for (int m = 1; m <= n - 1; ++m) {
        const __m256 x = _mm256_mul_ps(b.two_lambda, _mm256_set1_ps(fm.thk[m]));
        if (all_lanes(_mm256_cmp_ps(x, one_bound, _CMP_GE_OQ))) {
            b.ones |= 1u << m;
            continue;
        }
        // The exponential is at most 2^-25 exactly where x <= exp_cut_bound:
        // the layer's own exponential is not needed either.
        if (cut && all_lanes(_mm256_cmp_ps(x, cut_bound, _CMP_LE_OQ))) {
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
                 ? _mm256_set1_ps(1.0f)
                 : exp8(_mm256_mul_ps(b.two_lambda, _mm256_set1_ps(fm.thk[m])));
}

// Lanes whose step m has 1 + u zero (bits of zero_lanes) leave the
// single-precision recurrence: exact_from_layer gives their W at the surface.
[[gnu::noinline, gnu::cold]] void take_exact(const forward_model& fm, int m, __m256 t,
                                             int zero_lanes, lane_block& b)
{
    zero_lanes &= ~b.exact_lanes;
    if (zero_lanes == 0)
        return;
    alignas(32) float tl[8];
    _mm256_store_ps(tl, t);
    for (int p = 0; p < 8; ++p)
        if (zero_lanes & (1 << p))
            b.surface[p] = exact_from_layer(fm, b.lambda[p], m, tl[p]);
    b.exact_lanes |= zero_lanes;
}

// Step m of the recurrence for a register that takes part in it.
[[gnu::always_inline]] inline void block_step(const forward_model& fm, int m, lane_block& b)
{
    const int n = fm.nlayer;
    int zero_lanes = 0;
    if (m == b.start) {
        if (b.cut) {
            b.w = _mm256_set1_ps(1.0f);
        } else {
            const float k = (fm.rho[n - 1] - fm.rho[n]) / (fm.rho[n - 1] + fm.rho[n]);
            b.w = step_w(_mm256_set1_ps(k), b.e[n - 1], zero_lanes);
            if (zero_lanes != 0)
                take_exact(fm, m, _mm256_set1_ps(fm.rho[n]), zero_lanes, b);
        }
        return;
    }
    const __m256 rho_m = _mm256_set1_ps(fm.rho[m]);
    const __m256 t = _mm256_mul_ps(_mm256_set1_ps(fm.rho[m + 1]), b.w);
    const __m256 k = _mm256_div_ps(_mm256_sub_ps(rho_m, t), _mm256_add_ps(rho_m, t));
    b.w = step_w(k, b.e[m], zero_lanes);
    if (zero_lanes != 0)
        take_exact(fm, m, t, zero_lanes, b);
}

// The registers' recurrences side by side, layer by layer, so that their
// chains of divisions overlap; the exponentials of the layer above are
// computed between one layer's steps and the next, so that they overlap the
// divisions too.
template <int R>
bool kernel_registers(const kernel_model& km, const float* lane, float* out)
{
    lane_block b[R];
    for (lane_block& one : b)
        one.two_lambda = _mm256_setzero_ps();  // set by prepare_block; told to the compiler
    int top = 0;
    for (int r = 0; r < R; ++r) {
        prepare_block(km, lane + 8 * r, b[r]);
        if (!b[r].settled)
            top = std::max(top, b[r].start);
    }
    const auto takes_part = [&](int r, int m) { return !b[r].settled && m <= b[r].start; };
    // A cut register's first step sets W = 1 without its exponential.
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
        float* o = out + 8 * r;
        _mm256_store_ps(o, b[r].settled ? b[r].value
                                        : _mm256_sub_ps(b[r].w, _mm256_set1_ps(1.0f)));
        if (b[r].exact_lanes != 0)
            for (int p = 0; p < 8; ++p)
                if (b[r].exact_lanes & (1 << p))
                    o[p] = b[r].surface[p] - 1.0f;
        any_exact |= b[r].exact_lanes != 0;
    }
    return any_exact;
}

// The most points of one group of registers run side by side: four
// registers, as many as overlap well in eight lanes.
constexpr int group_max = 32;

// One to four registers of count points; lanes past count repeat the last
// point and are dropped.
bool kernel_group(const kernel_model& km, const float* lambda, float* value, int count)
{
    static_assert(kernel_block_max == 8 && kernel_wide_max % group_max == 0,
                  "groups of one to four registers of eight points");
    alignas(32) float lane[group_max];
    alignas(32) float out[group_max];
    const int registers = (count + 7) / 8;
    for (int p = 0; p < 8 * registers; ++p)
        lane[p] = lambda[p < count ? p : count - 1];
    bool any_exact = false;
    switch (registers) {
    case 1: any_exact = kernel_registers<1>(km, lane, out); break;
    case 2: any_exact = kernel_registers<2>(km, lane, out); break;
    case 3: any_exact = kernel_registers<3>(km, lane, out); break;
    default: any_exact = kernel_registers<4>(km, lane, out); break;
    }
    for (int p = 0; p < count; ++p)
        value[p] = out[p];
    return any_exact;
}

}  // namespace

// Decided per register of eight points: a homogeneous model gives 0; where
// every layer is thin against every 1/lambda the value is the model's
// constant kernel; a layer whose exponential would be 1.0f in every lane is
// not computed; the first layer from the top whose exponential is at most
// 2^-25 in every lane gives u of at most 2^-25, so 1 - u and 1 + u round to 1
// and W is exactly 1.0f whatever lies below (when the recurrence is finite,
// km.cut_allowed, and every lambda finite): the recurrence starts there.
bool transform_kernel_block_avx2(const kernel_model& km, const float* lambda, float* value,
                                 int count)
{
    assert(count >= 1 && count <= kernel_wide_max);
    bool any_exact = false;
    for (int first = 0; first < count; first += group_max)
        any_exact |= kernel_group(km, lambda + first, value + first,
                                  std::min(group_max, count - first));
    return any_exact;
}
