#include "resistivity_transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "exponential.h"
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

float thin_layer_step(float rho_m, float t, float x)
{
    assert(x >= exp_one_bound && x <= 0.0f);
    const double xd = x;
    const double one_minus_e = -xd * (1.0 + 0.5 * xd);  // -expm1(x), |x| <= 2^-25
    const double one_plus_e = 2.0 - one_minus_e;
    const double r = rho_m;
    const double td = t;
    return static_cast<float>((r * one_minus_e + td * one_plus_e) /
                              (r * one_plus_e + td * one_minus_e));
}

namespace {

// W from K and the layer's exponential e = exp_float(x); rho_m and t give
// the step where 1 + u is zero its exact form.
inline float step_w(float k, float e, float rho_m, float t, float x)
{
    const float u = k * e;
    const float below = 1.0f + u;
    if (below == 0.0f)
        return thin_layer_step(rho_m, t, x);
    return (1.0f - u) / below;
}

}  // namespace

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
    float x = -2.0f * lambda * thk[n - 1];
    float w = step_w(k, exp_float(x), rho[n - 1], rho[n], x);
    // Upwards: w is T at the top of layer m+1 divided by rho[m+1].
    for (int m = n - 2; m >= 1; --m) {
        const float t = rho[m + 1] * w;
        k = (rho[m] - t) / (rho[m] + t);
        x = -2.0f * lambda * thk[m];
        w = step_w(k, exp_float(x), rho[m], t, x);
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
void transform_kernel_block_portable(const forward_model& fm, const float* lambda, float* value,
                                     int count)
{
    assert(count >= 1 && count <= kernel_block_max);
    assert(model_meaningful(fm));
    const int n = fm.nlayer;
    const auto& rho = fm.rho;
    const auto& thk = fm.thk;

    float w[kernel_block_max];
    for (int m = n - 1; m >= 1; --m) {
        float x[kernel_block_max];
        float e[kernel_block_max];
        for (int p = 0; p < count; ++p) {
            assert(lambda[p] > 0.0f);
            x[p] = -2.0f * lambda[p] * thk[m];
            e[p] = exp_float(x[p]);
        }
        for (int p = count; p < kernel_block_max; ++p)
            x[p] = 0.0f, e[p] = 0.0f;

        if (m == n - 1) {
            const float k = (rho[n - 1] - rho[n]) / (rho[n - 1] + rho[n]);
            for (int p = 0; p < kernel_block_max; ++p)
                w[p] = step_w(k, e[p], rho[n - 1], rho[n], x[p]);
            continue;
        }
        const float rho_m = rho[m];
        const float rho_below = rho[m + 1];
        for (int p = 0; p < kernel_block_max; ++p) {
            const float t = rho_below * w[p];
            const float k = (rho_m - t) / (rho_m + t);
            w[p] = step_w(k, e[p], rho_m, t, x[p]);
        }
    }
    for (int p = 0; p < count; ++p)
        value[p] = w[p] - 1.0f;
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
    for (int i = 1; i <= n - 1; ++i)
        km.thk_max = std::max(km.thk_max, fm.thk[i]);

    // Every exponential 1.0f: the recurrence with e = 1, as far as no step
    // needs thin_layer_step (whose result depends on lambda).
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

void transform_kernel_block(const kernel_model& km, const float* lambda, float* value, int count)
{
    if (vector_paths_available())
        transform_kernel_block_avx2(km, lambda, value, count);
    else
        transform_kernel_block_portable(km.fm, lambda, value, count);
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
