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

// Forward points per call of the kernel: two registers of the kernel.
constexpr int sweep_width = 2 * kernel_block_max;

// The backward sweep computed ahead: its values in the order of the visit.
// It is computed alongside the forward sweep from the first call on, and in
// calls of its own, kernel_wide_max points each, once the forward sweep has
// ended. Its end (the first term exactly 0, unless the span was all zero, or
// point 1) rarely comes before point 1, and where it does the kernel is
// mostly settled there; so only the values of one call at most are computed
// in vain.
// Its abscissae are all computed first, for several transforms at once (see
// the transforms below).
struct backward_ahead {
    float lambda[span_first - first_point];  // in the order of the visit
    int next = span_first - 1;         // next point to compute
    float value[span_first - first_point];
    int count = 0;                     // values computed
    int checked = 0;                   // values tested against the sweep's end
    bool ended = false;                // a computed value ends the sweep
};

// The next points of the backward sweep, at most width, from b.lambda[first]
// on: their count.
int backward_points(backward_ahead& b, int width, int& first)
{
    const int count = std::min(b.next - first_point + 1, width);
    first = span_first - 1 - b.next;
    b.next -= count;
    return count;
}

// Whether the computed values reach the backward sweep's end: the first term
// of at most cmax, unless the span was all zero, or point 1.
void check_backward_end(backward_ahead& b, float cmax, bool allzero)
{
    for (; b.checked < b.count && !b.ended; ++b.checked) {
        const int point = span_first - 1 - b.checked;
        if ((std::fabs(weight(point) * b.value[b.checked]) <= cmax && !allzero) ||
            point == first_point)
            b.ended = true;
    }
    if (b.next < first_point)
        b.ended = true;
}

// The forward sweep (fixed span included) a pair of blocks at a time, each
// call of the kernel also computing the backward sweep's next pair until a
// computed value ends that sweep (tested once the span is summed).
struct forward_cursor {
    kernel_block_fn kernel = nullptr;
    const void* context = nullptr;
    double y = 0;
    int next = span_first;
    float value[kernel_wide_max];
    int ready = 0, taken = 0, computed = 0;
};

float next_forward_term(forward_cursor& f, backward_ahead& b, int& point)
{
    if (f.taken == f.ready) {
        float lambda[kernel_wide_max];
        const int count = std::min(last_point - f.next + 1, sweep_width);
        for (int p = 0; p < count; ++p) {
            lambda[p] = static_cast<float>(f.y);
            f.y = f.y * step_up;
        }
        int total = count;
        int back = 0;
        if (!b.ended) {
            // The backward points in registers of their own: the forward
            // group padded with its last point.
            for (int p = count; p < sweep_width; ++p)
                lambda[p] = lambda[count - 1];
            int first = 0;
            back = backward_points(b, sweep_width, first);
            for (int p = 0; p < back; ++p)
                lambda[sweep_width + p] = b.lambda[first + p];
            total = sweep_width + back;
        }
        f.kernel(f.context, lambda, f.value, total);
        for (int p = 0; p < back; ++p)
            b.value[b.count + p] = f.value[sweep_width + p];
        b.count += back;
        f.ready = count;
        f.taken = 0;
        f.computed += count + back;
        f.next += count;
    }
    point = f.next - (f.ready - f.taken);
    return weight(point) * f.value[f.taken++];
}

// One transform of hankel_j0_wide and where it stands.
struct wide_transform {
    float r = 0;
    filter_sum s;
    forward_cursor up;
    backward_ahead down;
    float cmax = 0;
    bool allzero = false;
    int forward_end = 0;
    int backward_terms = 0;  // terms of the backward sweep, all computed
    int computed = 0;
};

// The backward abscissae of n transforms side by side: each is a chain of
// products in double precision, and n chains overlap.
void backward_abscissae(wide_transform* t, int n)
{
    double y[hankel_wide_transforms];
    for (int i = 0; i < n; ++i)
        y[i] = abscissa_c / t[i].r;
    for (int k = 0; k < span_first - first_point; ++k)
        for (int i = 0; i < n; ++i) {
            t[i].down.lambda[k] = static_cast<float>(y[i]);
            y[i] = y[i] * step_down;
        }
}

// The fixed span and the forward sweep summed, and every value of the
// backward sweep computed, up to its end.
void forward_and_backward_values(kernel_block_fn kernel, const void* context, wide_transform& t)
{
    forward_cursor& up = t.up;
    backward_ahead& down = t.down;
    up.kernel = kernel;
    up.context = context;
    up.y = abscissa_c / t.r * step_up;
    float cmax = 0.0f;
    int point = 0;
    for (int i = span_first; i <= span_last; ++i) {
        const float c = next_forward_term(up, down, point);
        add_term(t.s, c);
        cmax = std::max(cmax, std::fabs(c));
    }
    t.allzero = cmax == 0.0f;
    t.cmax = cmax * tolerance;

    do {
        check_backward_end(down, t.cmax, t.allzero);
        const float c = next_forward_term(up, down, point);
        add_term(t.s, c);
        t.forward_end = point;
        if (std::fabs(c) <= t.cmax)
            break;
    } while (point < last_point);

    t.computed = up.computed;
    for (;;) {
        check_backward_end(down, t.cmax, t.allzero);
        if (down.ended)
            break;
        int first = 0;
        const int count = backward_points(down, kernel_wide_max, first);
        kernel(context, down.lambda + first, down.value + down.count, count);
        down.count += count;
        t.computed += count;
    }
    // The value that ended the sweep is its last term.
    t.backward_terms = down.checked;
}

}  // namespace

void hankel_j0_wide(kernel_block_fn kernel, const void* context, const float* r, int n,
                    float* h, hankel_stats* stats)
{
    assert(n >= 1 && n <= hankel_wide_transforms);
    wide_transform t[hankel_wide_transforms];
    for (int i = 0; i < n; ++i) {
        assert(r[i] > 0.0f);
        t[i].r = r[i];
    }
    backward_abscissae(t, n);
    for (int i = 0; i < n; ++i)
        forward_and_backward_values(kernel, context, t[i]);

    // The backward terms of the transforms side by side, each in its order:
    // the chains of additions overlap.
    int most = 0;
    for (int i = 0; i < n; ++i)
        most = std::max(most, t[i].backward_terms);
    for (int k = 0; k < most; ++k) {
        const float w = weight(span_first - 1 - k);
        for (int i = 0; i < n; ++i)
            if (k < t[i].backward_terms)
                add_term(t[i].s, w * t[i].down.value[k]);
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
