// SPDX-License-Identifier: Apache-2.0
#include "resistivity_transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "exponential.h"
#include "exponential_scalar.h"
#include "vector_paths.h"

forward_model make_forward_model(const layer_model& model)
{
    assert(model.nl >= 2 && model.nl <= max_layers);
    forward_model fm;
    const int n = model.nl;
    fm.nlayer = n;
    for (int i = 1; i <= n; ++i)
        fm.rho[i] = model.r[i];
    fm.thk[1] = model.d[1];
    for (int i = 2; i <= n - 1; ++i)
        fm.thk[i] = model.d[i] - model.d[i - 1];
    return fm;
}

#ifndef NDEBUG
static bool model_meaningful(const forward_model& cm)
{
    if (cm.nlayer < 2 || cm.nlayer > max_layers)
        return false;
    for (int i = 1; i <= cm.nlayer; ++i)
        if (!(cm.rho[i] > 0.0f))
            return false;
    for (int i = 1; i <= cm.nlayer - 1; ++i)
        if (!(cm.thk[i] >= 0.0f))
            return false;
    return true;
}
#endif

namespace {

// 1 - exp(x) for x <= 0 with a small relative error: its series where x is
// small, else from exp_float (then 1 - e >= 1/32 and the float's own error
// stays below 2^-19 of it).
double one_minus_exp(float x)
{
    const double xd = x;
    if (xd > -1.0 / 32.0) {
        double term = -xd, sum = 0.0;
        for (int k = 2; k <= 10; ++k) {
            sum += term;
            term *= xd / k;
        }
        return sum;
    }
    return 1.0 - static_cast<double>(exp_float(x));
}

}  // namespace

namespace {

double exact_w(const forward_model& fm, float lambda, int m, float t)
{
    assert(m >= 1 && m <= fm.nlayer - 1);
    double td = t;
    double w = 0.0;
    for (; m >= 1; --m) {
        const float x = -2.0f * lambda * fm.thk[m];
        const double d = one_minus_exp(x);
        const double r = fm.rho[m];
        w = (r * d + td * (2.0 - d)) / (r * (2.0 - d) + td * d);
        if (m > 1)
            td = fm.rho[m] * w;
    }
    return w;
}

}  // namespace

float exact_from_layer(const forward_model& fm, float lambda, int m, float t)
{
    return static_cast<float>(exact_w(fm, lambda, m, t));
}

float exact_transform_kernel(const forward_model& fm, float lambda)
{
    const int n = fm.nlayer;
    return static_cast<float>(exact_w(fm, lambda, n - 1, fm.rho[n]) - 1.0);
}

float exact_transform_kernel_fn(const void* context, float lambda)
{
    return exact_transform_kernel(*static_cast<const forward_model*>(context), lambda);
}

// Each statement below rounds to single precision before the next one uses
// it; the library is built without contraction, so no step is fused.
float resistivity_transform(const forward_model& fm, float lambda)
{
    assert(lambda > 0.0f);
    assert(model_meaningful(fm));
    const int n = fm.nlayer;
    const auto& rho = fm.rho;
    const auto& thk = fm.thk;

    // Deepest interface, between layers n-1 and n.
    float k = (rho[n - 1] - rho[n]) / (rho[n - 1] + rho[n]);
    float u = k * exp_float(-2.0f * lambda * thk[n - 1]);
    if (1.0f + u == 0.0f)
        return exact_from_layer(fm, lambda, n - 1, rho[n]);
    float w = (1.0f - u) / (1.0f + u);
    // Upwards: w is T at the top of layer m+1 divided by rho[m+1].
    for (int m = n - 2; m >= 1; --m) {
        const float t = rho[m + 1] * w;
        k = (rho[m] - t) / (rho[m] + t);
        u = k * exp_float(-2.0f * lambda * thk[m]);
        if (1.0f + u == 0.0f)
            return exact_from_layer(fm, lambda, m, t);
        w = (1.0f - u) / (1.0f + u);
    }
    return w;
}

float transform_kernel(const forward_model& fm, float lambda)
{
    return resistivity_transform(fm, lambda) - 1.0f;
}

float transform_kernel_fn(const void* context, float lambda)
{
    return transform_kernel(*static_cast<const forward_model*>(context), lambda);
}

void transform_kernel_block_fn(const void* context, const float* lambda, float* value, int count)
{
    transform_kernel_block(*static_cast<const forward_model*>(context), lambda, value, count);
}

// The same operations as resistivity_transform, point by point, with the
// points of a block run side by side, layer by layer from the bottom up: the
// exponentials of one layer, then that layer's step of every point. The
// division chains of the points are independent of each other and of the
// next layer's exponentials, so the processor overlaps them. Each step runs
// over a whole block, so the compiler can put it in vector lanes (IEEE
// division and multiplication give the same bits there); points beyond count
// get a zero exponential and are dropped.
bool transform_kernel_block_portable(const forward_model& fm, const float* lambda, float* value,
                                     int count)
{
    assert(count >= 1 && count <= kernel_block_max);
    assert(model_meaningful(fm));
    const int n = fm.nlayer;
    const auto& rho = fm.rho;
    const auto& thk = fm.thk;

    float w[kernel_block_max];
    bool exact[kernel_block_max] = {};  // taken over by exact_from_layer
    bool any_exact = false;
    float surface[kernel_block_max];
    for (int m = n - 1; m >= 1; --m) {
        float e[kernel_block_max];
        for (int p = 0; p < count; ++p) {
            assert(lambda[p] > 0.0f);
            e[p] = exp_scalar::exp_float_inline(-2.0f * lambda[p] * thk[m]);
        }
        for (int p = count; p < kernel_block_max; ++p)
            e[p] = 0.0f;

        const float rho_m = rho[m];
        const float rho_below = rho[m + 1];
        for (int p = 0; p < kernel_block_max; ++p) {
            const float t = m == n - 1 ? rho[n] : rho_below * w[p];
            const float k = (rho_m - t) / (rho_m + t);
            const float u = k * e[p];
            if (1.0f + u == 0.0f && p < count && !exact[p]) {
                exact[p] = any_exact = true;
                surface[p] = exact_from_layer(fm, lambda[p], m, t);
            }
            w[p] = (1.0f - u) / (1.0f + u);
        }
    }
    for (int p = 0; p < count; ++p)
        value[p] = (exact[p] ? surface[p] : w[p]) - 1.0f;
    return any_exact;
}

kernel_model prepare_kernel_model(const forward_model& fm)
{
    assert(model_meaningful(fm));
    kernel_model km;
    km.fm = fm;
    const int n = fm.nlayer;
    float lo = fm.rho[1], hi = fm.rho[1];
    for (int i = 2; i <= n; ++i) {
        lo = std::min(lo, fm.rho[i]);
        hi = std::max(hi, fm.rho[i]);
    }
    km.homogeneous = lo == hi;
    km.cut_allowed = hi < lo * 0x1p20f;
    km.vector_lanes = vector_paths_available();
    km.wide_lanes = wide_paths_available();
    for (int i = 1; i <= n - 1; ++i)
        km.thk_max = std::max(km.thk_max, fm.thk[i]);

    // Every exponential 1.0f: the recurrence with e = 1, as far as no step
    // needs exact_from_layer (whose result depends on lambda).
    const auto& rho = fm.rho;
    float k = (rho[n - 1] - rho[n]) / (rho[n - 1] + rho[n]);
    bool valid = 1.0f + k != 0.0f;
    float w = (1.0f - k) / (1.0f + k);
    for (int m = n - 2; m >= 1 && valid; --m) {
        const float t = rho[m + 1] * w;
        k = (rho[m] - t) / (rho[m] + t);
        valid = 1.0f + k != 0.0f;
        w = (1.0f - k) / (1.0f + k);
    }
    km.ones_valid = valid;
    km.ones_value = valid ? w - 1.0f : 0.0f;
    return km;
}

namespace {

// The portable kernel of up to kernel_block_max points with the shortcuts of
// the eight-lane one, decided over the block's points as that one decides
// them over a register (transform_kernel_block_avx2): a homogeneous earth
// gives 0, every layer thin against every 1/lambda the constant kernel, a
// layer whose exponential is exactly 1.0f at every point is not computed,
// and the recurrence starts at the first layer from the top whose
// exponential is at most 2^-25 at every point (W is exactly 1 there).
bool portable_block_with_shortcuts(const kernel_model& km, const float* lambda, float* value,
                                   int count)
{
    const forward_model& fm = km.fm;
    const int n = fm.nlayer;
    float two_lambda[kernel_block_max];
    bool finite = true;
    bool all_ones = km.ones_valid;
    for (int p = 0; p < count; ++p) {
        two_lambda[p] = -2.0f * lambda[p];
        finite = finite && lambda[p] < std::numeric_limits<float>::infinity();
        all_ones = all_ones && two_lambda[p] * km.thk_max >= exp_one_bound;
    }
    if ((km.homogeneous && finite) || all_ones) {
        const float v = all_ones && !(km.homogeneous && finite) ? km.ones_value : 0.0f;
        for (int p = 0; p < count; ++p)
            value[p] = v;
        return false;
    }
    const bool cut_allowed = km.cut_allowed && finite;
    float e[max_layers + 1][kernel_block_max];
    int start = n - 1;
    bool cut = false;
    for (int m = 1; m <= n - 1 && !cut; ++m) {
        bool ones = true, small = cut_allowed;
        float x[kernel_block_max];
        for (int p = 0; p < count; ++p) {
            x[p] = two_lambda[p] * fm.thk[m];
            ones = ones && x[p] >= exp_one_bound;
            small = small && x[p] <= exp_cut_bound;
        }
        if (small) {
            start = m;
            cut = true;
        } else {
            for (int p = 0; p < count; ++p)
                e[m][p] = ones ? 1.0f : exp_scalar::exp_float_inline(x[p]);
        }
    }

    const auto& rho = fm.rho;
    float w[kernel_block_max];
    bool exact[kernel_block_max] = {};  // taken over by exact_from_layer
    bool any_exact = false;
    float surface[kernel_block_max];
    for (int m = start; m >= 1; --m) {
        if (m == start && cut) {
            for (int p = 0; p < count; ++p)
                w[p] = 1.0f;
            continue;
        }
        const float rho_m = rho[m];
        const float rho_below = rho[m + 1];
        for (int p = 0; p < count; ++p) {
            const float t = m == n - 1 ? rho[n] : rho_below * w[p];
            const float k = (rho_m - t) / (rho_m + t);
            const float u = k * e[m][p];
            if (1.0f + u == 0.0f && !exact[p]) {
                exact[p] = any_exact = true;
                surface[p] = exact_from_layer(fm, lambda[p], m, t);
            }
            w[p] = (1.0f - u) / (1.0f + u);
        }
    }
    for (int p = 0; p < count; ++p)
        value[p] = (exact[p] ? surface[p] : w[p]) - 1.0f;
    return any_exact;
}

}  // namespace

bool transform_kernel_block(const kernel_model& km, const float* lambda, float* value, int count)
{
    assert(count >= 1 && count <= kernel_wide_max);
    if (km.vector_lanes && km.wide_lanes)
        return transform_kernel_block_avx512(km, lambda, value, count);
    if (km.vector_lanes)
        return transform_kernel_block_avx2(km, lambda, value, count);
    bool any_exact = false;
    for (int first = 0; first < count; first += kernel_block_max)
        any_exact |= portable_block_with_shortcuts(km, lambda + first, value + first,
                                                   std::min(kernel_block_max, count - first));
    return any_exact;
}

void transform_kernel_block(const forward_model& fm, const float* lambda, float* value,
                            int count)
{
    transform_kernel_block(prepare_kernel_model(fm), lambda, value, count);
}

void kernel_model_block_fn(const void* context, const float* lambda, float* value, int count)
{
    transform_kernel_block(*static_cast<const kernel_model*>(context), lambda, value, count);
}

void kernel_call_block_fn(const void* context, const float* lambda, float* value, int count)
{
    const kernel_call& call = *static_cast<const kernel_call*>(context);
    if (transform_kernel_block(*call.km, lambda, value, count))
        call.exact_used = true;
}
