// The blocked kernel and the exponential in eight lanes (AVX2 and FMA). Only
// the exponential fuses, explicitly; every step of the recurrence is the
// single-precision operation of the scalar form (the file is built without
// contraction), so each lane gives the bits of transform_kernel.
#include <immintrin.h>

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

// W = (1 - u) / (1 + u), u = k e, in every lane; a lane where 1 + u is zero
// takes thin_layer_step.
inline __m256 step_w(__m256 k, __m256 e, __m256 rho_m, __m256 t, __m256 x)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 u = _mm256_mul_ps(k, e);
    const __m256 below = _mm256_add_ps(one, u);
    __m256 w = _mm256_div_ps(_mm256_sub_ps(one, u), below);
    const __m256 zero = _mm256_cmp_ps(below, _mm256_setzero_ps(), _CMP_EQ_OQ);
    if (_mm256_movemask_ps(zero) == 0)
        return w;
    alignas(32) float wl[8], rl[8], tl[8], xl[8], bl[8];
    _mm256_store_ps(wl, w);
    _mm256_store_ps(rl, rho_m);
    _mm256_store_ps(tl, t);
    _mm256_store_ps(xl, x);
    _mm256_store_ps(bl, below);
    for (int p = 0; p < 8; ++p)
        if (bl[p] == 0.0f)
            wl[p] = thin_layer_step(rl[p], tl[p], xl[p]);
    return _mm256_load_ps(wl);
}

}  // namespace

// Decided per register of eight points: a layer whose exponential would be
// 1.0f in every lane is not computed; the first layer from the top whose
// exponential is at most 2^-25 in every lane gives u of at most 2^-25, so
// 1 - u and 1 + u round to 1 and W is exactly 1.0f whatever lies below (when
// the recurrence is finite, km.cut_allowed): the recurrence starts there.
// Lanes past count repeat the last point and are dropped.
void transform_kernel_block_avx2(const kernel_model& km, const float* lambda, float* value,
                                 int count)
{
    assert(count >= 1 && count <= kernel_block_max);
    static_assert(kernel_block_max == 8, "one register of eight points");
    alignas(32) float lane[8];
    for (int p = 0; p < 8; ++p)
        lane[p] = lambda[p < count ? p : count - 1];
    const __m256 lam = _mm256_load_ps(lane);
    const __m256 two_lambda = _mm256_mul_ps(_mm256_set1_ps(-2.0f), lam);
    const forward_model& fm = km.fm;
    const int n = fm.nlayer;
    const __m256 one_bound = _mm256_set1_ps(exp_one_bound);

    alignas(32) float out[8];
    const bool finite = all_lanes(_mm256_cmp_ps(lam, _mm256_set1_ps(__builtin_inff()), _CMP_LT_OQ));
    if (km.homogeneous && finite) {
        for (int p = 0; p < count; ++p)
            value[p] = 0.0f;
        return;
    }
    // Every layer thin against every 1/lambda: the constant kernel.
    if (km.ones_valid &&
        all_lanes(_mm256_cmp_ps(_mm256_mul_ps(two_lambda, _mm256_set1_ps(km.thk_max)), one_bound,
                                _CMP_GE_OQ))) {
        for (int p = 0; p < count; ++p)
            value[p] = km.ones_value;
        return;
    }

    __m256 x[max_layers + 1];
    __m256 e[max_layers + 1];
    int start = n - 1;  // the deepest layer the recurrence computes
    bool cut = false;
    for (int m = 1; m <= n - 1; ++m) {
        x[m] = _mm256_mul_ps(two_lambda, _mm256_set1_ps(fm.thk[m]));
        if (all_lanes(_mm256_cmp_ps(x[m], one_bound, _CMP_GE_OQ))) {
            e[m] = _mm256_set1_ps(1.0f);
            continue;
        }
        e[m] = exp8(x[m]);
        if (km.cut_allowed && finite &&
            all_lanes(_mm256_cmp_ps(e[m], _mm256_set1_ps(0x1p-25f), _CMP_LE_OQ))) {
            start = m;
            cut = true;
            break;
        }
    }

    __m256 w;
    int m = start;
    if (cut) {
        w = _mm256_set1_ps(1.0f);
    } else {
        const float k = (fm.rho[n - 1] - fm.rho[n]) / (fm.rho[n - 1] + fm.rho[n]);
        w = step_w(_mm256_set1_ps(k), e[n - 1], _mm256_set1_ps(fm.rho[n - 1]),
                   _mm256_set1_ps(fm.rho[n]), x[n - 1]);
    }
    for (--m; m >= 1; --m) {
        const __m256 rho_m = _mm256_set1_ps(fm.rho[m]);
        const __m256 t = _mm256_mul_ps(_mm256_set1_ps(fm.rho[m + 1]), w);
        const __m256 k = _mm256_div_ps(_mm256_sub_ps(rho_m, t), _mm256_add_ps(rho_m, t));
        w = step_w(k, e[m], rho_m, t, x[m]);
    }
    _mm256_store_ps(out, _mm256_sub_ps(w, _mm256_set1_ps(1.0f)));
    for (int p = 0; p < count; ++p)
        value[p] = out[p];
}
