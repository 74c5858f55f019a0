// SPDX-License-Identifier: Apache-2.0
#include "sounding_pass.h"

#include <algorithm>
#include <cassert>

#include "arrays.h"
#include "worker_pool.h"

namespace {

// The measurements to compute, as indexes into the sounding.
struct pass_work {
    const kernel_model* km;
    array_kind array_type;
    sounding* s;
    std::array<int, max_measurements> index;
    int count = 0;
};

void compute_one(void* context, int i)
{
    pass_work& w = *static_cast<pass_work*>(context);
    measurement& m = w.s->m[static_cast<std::size_t>(w.index[static_cast<std::size_t>(i)])];
    m.calculated = calculated_rho(*w.km, w.array_type, m);
}

// A thread takes part only for min_share measurements of its own: waking a
// worker costs about as much as computing that many, so a short sounding is
// computed on the calling thread alone.
constexpr int min_share = 32;

void run_pass(pass_work& work, int threads)
{
    if (threads <= 0)
        threads = default_pool_threads();
    threads = std::max(1, std::min(threads, work.count / min_share));
    run_on_pool(work.count, threads, compute_one, &work);
}

}  // namespace

void solve_pass(const forward_model& fm, array_kind array_type, sounding& s, reuse_flags& reused,
                int threads)
{
    assert(s.n >= 0 && s.n <= max_measurements);
    const kernel_model km = prepare_kernel_model(fm);
    pass_work work{&km, array_type, &s, {}};
    reused[0] = false;
    for (int i = 1; i <= s.n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        reused[k] = i > 1 && same_geometry(array_type, s.m[k - 1], s.m[k]);
        if (!reused[k])
            work.index[static_cast<std::size_t>(work.count++)] = i;
    }
    run_pass(work, threads);
    // A run of repeats takes the value of the computed measurement before it.
    for (int i = 2; i <= s.n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (reused[k])
            s.m[k].calculated = s.m[k - 1].calculated;
    }
}

void report_pass(const forward_model& fm, array_kind array_type, sounding& s, int threads)
{
    assert(s.n >= 0 && s.n <= max_measurements);
    const kernel_model km = prepare_kernel_model(fm);
    pass_work work{&km, array_type, &s, {}};
    for (int i = 1; i <= s.n; ++i)
        work.index[static_cast<std::size_t>(work.count++)] = i;
    run_pass(work, threads);
}
