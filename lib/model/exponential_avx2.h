// SPDX-License-Identifier: Apache-2.0
// The eight-lane exponential for the files built for AVX2 and FMA only.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "exponential_data.h"

namespace exp_avx2 {

// Four lanes in double precision, the common path of exp_float.
inline __m128 exp4(__m256d xd)
{
    using namespace exp_data;
    const __m256d inv = _mm256_set1_pd(inv_ln2_n);
    const __m256d sh = _mm256_set1_pd(shift);
    __m256d kd = _mm256_fmadd_pd(inv, xd, sh);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, sh);
    const __m256d r = _mm256_fmsub_pd(inv, xd, kd);
    const __m256i index = _mm256_and_si256(ki, _mm256_set1_epi64x(31));
    __m256i t = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(table), index, 8);
    t = _mm256_add_epi64(t, _mm256_slli_epi64(ki, 47));
    const __m256d s = _mm256_castsi256_pd(t);
    const __m256d z = _mm256_fmadd_pd(_mm256_set1_pd(c0), r, _mm256_set1_pd(c1));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(c2), r, _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    y = _mm256_mul_pd(y, s);
    return _mm256_cvtpd_ps(y);
}

// exp_float in eight lanes; lanes with |x| >= 88 or NaN take the results of
// the scalar form's special cases.
inline __m256 exp8(__m256 x)
{
    using namespace exp_data;
    const __m128 lo = exp4(_mm256_cvtps_pd(_mm256_castps256_ps128(x)));
    const __m128 hi = exp4(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)));
    __m256 y = _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);

    // |x| >= 88 or NaN: the bits above the sign compared as integers.
    const __m256i magnitude =
        _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(0x7fffffff));
    const __m256i special =
        _mm256_cmpgt_epi32(magnitude, _mm256_set1_epi32(static_cast<int>((special_top << 20) - 1)));
    if (_mm256_testz_si256(special, special))
        return y;
    y = _mm256_blendv_ps(y, _mm256_set1_ps(least_subnormal),
                         _mm256_cmp_ps(x, _mm256_set1_ps(least_below), _CMP_LT_OQ));
    y = _mm256_blendv_ps(y, _mm256_setzero_ps(),
                         _mm256_cmp_ps(x, _mm256_set1_ps(zero_below), _CMP_LT_OQ));
    y = _mm256_blendv_ps(y, _mm256_set1_ps(__builtin_inff()),
                         _mm256_cmp_ps(x, _mm256_set1_ps(overflow_above), _CMP_GT_OQ));
    y = _mm256_blendv_ps(y, _mm256_add_ps(x, x), _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
    return y;
}

}  // namespace exp_avx2
