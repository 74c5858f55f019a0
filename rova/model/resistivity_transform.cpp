#include "resistivity_transform.h"

#include <cassert>
#include <cmath>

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
    float u = k * std::exp(-2.0f * lambda * thk[n - 1]);
    float w = (1.0f - u) / (1.0f + u);
    // Upwards: w is T at the top of layer m+1 divided by rho[m+1].
    for (int m = n - 2; m >= 1; --m) {
        const float t = rho[m + 1] * w;
        k = (rho[m] - t) / (rho[m] + t);
        u = k * std::exp(-2.0f * lambda * thk[m]);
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
void transform_kernel_block(const forward_model& fm, const float* lambda, float* value,
                            int count)
{
    assert(count >= 1 && count <= kernel_block_max);
    assert(model_meaningful(fm));
    const int n = fm.nlayer;
    const auto& rho = fm.rho;
    const auto& thk = fm.thk;

    float w[kernel_block_max];
    for (int m = n - 1; m >= 1; --m) {
        float e[kernel_block_max];
        for (int p = 0; p < count; ++p) {
            assert(lambda[p] > 0.0f);
            e[p] = std::exp(-2.0f * lambda[p] * thk[m]);
        }
        for (int p = count; p < kernel_block_max; ++p)
            e[p] = 0.0f;

        if (m == n - 1) {
            const float k = (rho[n - 1] - rho[n]) / (rho[n - 1] + rho[n]);
            for (int p = 0; p < kernel_block_max; ++p) {
                const float u = k * e[p];
                w[p] = (1.0f - u) / (1.0f + u);
            }
            continue;
        }
        const float rho_m = rho[m];
        const float rho_below = rho[m + 1];
        for (int p = 0; p < kernel_block_max; ++p) {
            const float t = rho_below * w[p];
            const float k = (rho_m - t) / (rho_m + t);
            const float u = k * e[p];
            w[p] = (1.0f - u) / (1.0f + u);
        }
    }
    for (int p = 0; p < count; ++p)
        value[p] = w[p] - 1.0f;
}
