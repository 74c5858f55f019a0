// SPDX-License-Identifier: Apache-2.0
#include "hankel_filter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

namespace {

constexpr float weights[] = {
#include "j0_weights_283.inc"
};
static_assert(std::size(weights) == 283, "the order-0 filter has 283 weights");

constexpr int first_point = 1;
constexpr int last_point = 283;
constexpr int span_first = 131;  // the fixed span 131..149
constexpr int span_last = 149;

constexpr double step_up = 1.2214027581601699;    // e^0.2
constexpr double step_down = 0.8187307530779818;  // e^-0.2, written out, not 1/step_up
constexpr double abscissa_c = 0.7358852661479794; // lambda_130 * r
constexpr float tolerance = 0.0f;  // a sweep ends at the first term exactly 0

float weight(int i) { return weights[i - 1]; }

// Work values of one transform.
struct filter_sum {
    float sum = 0.0f;
    int evaluations = 0;
};

void add_term(filter_sum& s, float c)
{
    s.sum = s.sum + c;
    ++s.evaluations;
}

}  // namespace

float j0_weight(int i)
{
    assert(i >= first_point && i <= last_point);
    return weight(i);
}

float hankel_j0(kernel_fn kernel, const void* context, float r, hankel_stats* stats)
{
    assert(r > 0.0f);
    filter_sum s;
    const double y1 = abscissa_c / r;

    // Fixed span.
    double y = y1 * step_up;
    float cmax = 0.0f;
    int i = span_first;
    for (; i <= span_last; ++i) {
        const float c = weight(i) * kernel(context, static_cast<float>(y));
        add_term(s, c);
        cmax = std::max(cmax, std::fabs(c));
        y = y * step_up;
    }
    const bool allzero = cmax == 0.0f;
    cmax = cmax * tolerance;

    // Forward sweep, 150 upwards.
    int forward_end = i;
    for (; i <= last_point; ++i) {
        const float c = weight(i) * kernel(context, static_cast<float>(y));
        add_term(s, c);
        forward_end = i;
        if (std::fabs(c) <= cmax)
            break;
        y = y * step_up;
    }

    // Backward sweep, 130 downwards, from y1 afresh.
    int backward_end = span_first - 1;
    y = y1;
    for (i = span_first - 1; i >= first_point; --i) {
        const float c = weight(i) * kernel(context, static_cast<float>(y));
        add_term(s, c);
        backward_end = i;
        if (std::fabs(c) <= cmax && !allzero)
            break;
        y = y * step_down;
    }

    if (stats)
        *stats = {s.evaluations, s.evaluations, forward_end, backward_end, allzero};
    return s.sum / r;
}

namespace {

// Points of one sweep computed a block ahead: the abscissa advances by the
// same products as in the one-point form, so each lambda is the same.
struct block_cursor {
    kernel_block_fn kernel;
    const void* context;
    double y;          // abscissa of the next point to compute
    double step;       // step_up or step_down
    int next;          // next point to compute
    int direction;     // +1 or -1
    int end;           // last point of the sweep
    int width;         // points computed per call of the kernel
    float value[kernel_wide_max];
    int ready = 0;     // computed values not yet taken
    int taken = 0;     // index of the next value to take
    int computed = 0;
};

// The weighted term of the next point in the sweep's order.
[[gnu::always_inline]] inline float next_term(block_cursor& b, int& point)
{
    if (b.taken == b.ready) {
        const int left = (b.end - b.next) * b.direction + 1;
        const int count = std::min(left, b.width);
        float lambda[kernel_wide_max];
        for (int p = 0; p < count; ++p) {
            lambda[p] = static_cast<float>(b.y);
            b.y = b.y * b.step;
        }
        b.kernel(b.context, lambda, b.value, count);
        b.ready = count;
        b.taken = 0;
        b.computed += count;
        b.next += count * b.direction;
    }
    point = b.next - (b.ready - b.taken) * b.direction;
    return weight(point) * b.value[b.taken++];
}

float blocked_hankel_j0(kernel_block_fn kernel, const void* context, float r, int width,
                        hankel_stats* stats)
{
    assert(r > 0.0f);
    filter_sum s;
    const double y1 = abscissa_c / r;

    // Fixed span and forward sweep are one run of points from 131 up.
    block_cursor up{kernel, context, y1 * step_up, step_up, span_first, +1, last_point, width, {}};
    float cmax = 0.0f;
    int point = 0;
    for (int i = span_first; i <= span_last; ++i) {
        const float c = next_term(up, point);
        add_term(s, c);
        cmax = std::max(cmax, std::fabs(c));
    }
    const bool allzero = cmax == 0.0f;
    cmax = cmax * tolerance;

    int forward_end = 0;
    do {
        const float c = next_term(up, point);
        add_term(s, c);
        forward_end = point;
        if (std::fabs(c) <= cmax)
            break;
    } while (point < last_point);

    block_cursor down{kernel, context, y1, step_down, span_first - 1, -1, first_point, width, {}};
    int backward_end = 0;
    do {
        const float c = next_term(down, point);
        add_term(s, c);
        backward_end = point;
        if (std::fabs(c) <= cmax && !allzero)
            break;
    } while (point > first_point);

    if (stats)
        *stats = {s.evaluations, up.computed + down.computed, forward_end, backward_end, allzero};
    return s.sum / r;
}

}  // namespace

float hankel_j0(kernel_block_fn kernel, const void* context, float r, hankel_stats* stats)
{
    return blocked_hankel_j0(kernel, context, r, kernel_block_max, stats);
}

namespace {

constexpr int backward_points = span_first - first_point;  // 130 down to 1

// One transform of hankel_j0_wide and where it stands. Every value of its
// backward sweep is computed before the forward sweep: that sweep's end (the
// first term exactly 0, unless the span was all zero, or point 1) rarely
// comes before point 1, and where it does the kernel is mostly settled there,
// while the values of several transforms then fill the kernel's widest calls.
struct wide_transform {
    float r = 0;
    filter_sum s;
    float cmax = 0;
    bool allzero = false;
    int forward_end = 0;
    int backward_terms = 0;  // terms of the backward sweep
    int computed = 0;
    float* lambda = nullptr;  // the backward sweep's, in the order of the visit
    float* value = nullptr;   // (backward_points each)
};

// The transforms of one call, their backward abscissae and values one
// transform after another, so that the kernel takes them as they lie.
struct wide_transforms {
    wide_transform t[hankel_wide_transforms];
    float lambda[hankel_wide_transforms * backward_points];
    float value[hankel_wide_transforms * backward_points];
};

// The backward abscissae of n transforms side by side: each is a chain of
// products in double precision, and n chains overlap. There are always
// hankel_wide_transforms chains (the last transform's repeated), so that they
// stay in registers.
void backward_abscissae(wide_transform* t, int n)
{
    double y[hankel_wide_transforms];
    for (int i = 0; i < hankel_wide_transforms; ++i)
        y[i] = abscissa_c / t[std::min(i, n - 1)].r;
    for (int k = 0; k < backward_points; ++k)
        for (int i = 0; i < hankel_wide_transforms; ++i) {
            if (i < n)
                t[i].lambda[k] = static_cast<float>(y[i]);
            y[i] = y[i] * step_down;
        }
}

// The backward values of the n transforms, one after another,
// kernel_wide_max points a call.
void backward_values(kernel_block_fn kernel, const void* context, wide_transforms& w, int n)
{
    const int total = n * backward_points;
    for (int first = 0; first < total; first += kernel_wide_max)
        kernel(context, w.lambda + first, w.value + first, std::min(kernel_wide_max, total - first));
    for (int i = 0; i < n; ++i)
        w.t[i].computed += backward_points;
}

// Forward points per call of the kernel: four registers of eight lanes.
constexpr int sweep_width = 4 * kernel_block_max;
static_assert(sweep_width <= kernel_wide_max, "a forward call fits the kernel's widest");

// The fixed span and the forward sweep summed, sweep_width points a call
// (the sum in a local, which stays in a register across the kernel's calls).
void forward_sweep(kernel_block_fn kernel, const void* context, wide_transform& t)
{
    filter_sum s = t.s;
    float value[sweep_width];
    double y = abscissa_c / t.r * step_up;
    int next = span_first;  // next point to compute
    int ready = 0, taken = 0;
    const auto next_term = [&](int& point) {
        if (taken == ready) {
            float lambda[sweep_width];
            ready = std::min(last_point - next + 1, sweep_width);
            for (int p = 0; p < ready; ++p) {
                lambda[p] = static_cast<float>(y);
                y = y * step_up;
            }
            kernel(context, lambda, value, ready);
            t.computed += ready;
            next += ready;
            taken = 0;
        }
        point = next - (ready - taken);
        return weight(point) * value[taken++];
    };
    float cmax = 0.0f;
    int point = 0;
    for (int i = span_first; i <= span_last; ++i) {
        const float c = next_term(point);
        add_term(s, c);
        cmax = std::max(cmax, std::fabs(c));
    }
    const bool allzero = cmax == 0.0f;
    cmax = cmax * tolerance;
    int forward_end = 0;
    do {
        const float c = next_term(point);
        add_term(s, c);
        forward_end = point;
        if (std::fabs(c) <= cmax)
            break;
    } while (point < last_point);
    t.s = s;
    t.allzero = allzero;
    t.cmax = cmax;
    t.forward_end = forward_end;
}

// The terms of the backward sweep, up to the one that ends it.
int backward_terms(const wide_transform& t)
{
    for (int k = 0; k < backward_points; ++k) {
        const int point = span_first - 1 - k;
        if ((std::fabs(weight(point) * t.value[k]) <= t.cmax && !t.allzero) ||
            point == first_point)
            return k + 1;
    }
    return backward_points;
}

}  // namespace

void hankel_j0_wide(kernel_block_fn kernel, const void* context, const float* r, int n,
                    float* h, hankel_stats* stats)
{
    assert(n >= 1 && n <= hankel_wide_transforms);
    wide_transforms w;
    wide_transform* t = w.t;
    for (int i = 0; i < n; ++i) {
        assert(r[i] > 0.0f);
        t[i].r = r[i];
        t[i].lambda = w.lambda + i * backward_points;
        t[i].value = w.value + i * backward_points;
    }
    backward_abscissae(t, n);
    backward_values(kernel, context, w, n);
    for (int i = 0; i < n; ++i) {
        forward_sweep(kernel, context, t[i]);
        t[i].backward_terms = backward_terms(t[i]);
    }

    // The backward terms of the transforms side by side, each in its order:
    // the chains of additions overlap (hankel_wide_transforms sums in
    // registers, those past n unused).
    int most = 0;
    for (int i = 0; i < n; ++i)
        most = std::max(most, t[i].backward_terms);
    float sum[hankel_wide_transforms] = {};
    int terms[hankel_wide_transforms] = {};
    const float* values[hankel_wide_transforms];
    for (int i = 0; i < hankel_wide_transforms; ++i) {
        sum[i] = t[std::min(i, n - 1)].s.sum;
        terms[i] = i < n ? t[i].backward_terms : 0;
        values[i] = t[std::min(i, n - 1)].value;
    }
    for (int k = 0; k < most; ++k) {
        const float wk = weight(span_first - 1 - k);
        for (int i = 0; i < hankel_wide_transforms; ++i)
            if (k < terms[i])
                sum[i] = sum[i] + wk * values[i][k];
    }
    for (int i = 0; i < n; ++i) {
        t[i].s.sum = sum[i];
        t[i].s.evaluations += t[i].backward_terms;
    }
    for (int i = 0; i < n; ++i) {
        if (stats)
            stats[i] = {t[i].s.evaluations, t[i].computed, t[i].forward_end,
                        span_first - t[i].backward_terms, t[i].allzero};
        h[i] = t[i].s.sum / t[i].r;
    }
}

float hankel_j0_wide(kernel_block_fn kernel, const void* context, float r, hankel_stats* stats)
{
    float h = 0.0f;
    hankel_j0_wide(kernel, context, &r, 1, &h, stats);
    return h;
}
