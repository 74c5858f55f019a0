// SPDX-License-Identifier: Apache-2.0
// The passes over a whole sounding on the worker pool against the one-by-one
// order, and the pool itself under several callers at once.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "arrays.h"
#include "model_fixture.h"
#include "sounding_pass.h"
#include "worker_pool.h"

namespace {

// n measurements, usable by every array type, with runs of repeated geometry (two and
// three in a row) between new ones.
sounding sounding_with_repeats(int n)
{
    sounding s;
    s.n = n;
    float x = 1.3f;
    for (int i = 1; i <= n; ++i) {
        measurement& m = s.m[static_cast<std::size_t>(i)];
        const bool repeat = i > 1 && (i % 7 == 3 || i % 7 == 4 || i % 11 == 5);
        if (!repeat)
            x *= 1.07f;
        m.spacing = x;
        m.inner = repeat ? x / 4.0f : x / 3.0f;  // type 3 repeats with another MN/2
        m.c_plus = -x, m.c_minus = 2.0f * x, m.p_plus = 0.25f * x, m.p_minus = 0.9f * x;
        m.observed = 100.0f;
        m.calculated = -1.0f;
    }
    return s;
}

TEST(sounding_pass, bit_identical_to_the_one_by_one_pass_on_any_number_of_threads)
{
    const struct {
        std::initializer_list<float> rho, thk;
    } models[] = {
        {{100, 20, 300, 50, 500, 10, 200, 30, 1000, 100}, {1, 1, 2, 4, 8, 16, 32, 64, 128}},
        {{40, 40, 40}, {3, 0}},
        {{1, 1, 1.7e7f}, {10, 20}},
    };
    for (const auto& model : models) {
        set_calc_model(model.rho, model.thk);
        for (const array_kind type : every_array) {
            const sounding start = sounding_with_repeats(max_measurements);
            // The SOLVE order: measurement by measurement, the reuse rule.
            sounding one = start;
            one.m[1].calculated = calculated_rho(calc_model, type, one.m[1]);
            std::vector<bool> reused_one(max_measurements + 1, false);
            for (int i = 2; i <= one.n; ++i) {
                const curve_point p = curve_point_rho(calc_model, type, one.m[i - 1], one.m[i],
                                                      one.m[i - 1].calculated);
                one.m[i].calculated = p.value;
                reused_one[i] = p.reused;
            }
            for (int threads : {1, 3, 0}) {
                sounding s = start;
                reuse_flags reused{};
                solve_pass(calc_model, type, s, reused, threads);
                sounding r = start;
                report_pass(calc_model, type, r, threads);
                for (int i = 1; i <= s.n; ++i) {
                    ASSERT_EQ(bits(s.m[i].calculated), bits(one.m[i].calculated))
                        << "type " << array_digit(type) << " threads " << threads << " measurement " << i;
                    ASSERT_EQ(reused[i], reused_one[i]) << "type " << array_digit(type) << " measurement " << i;
                    ASSERT_EQ(bits(r.m[i].calculated),
                              bits(calculated_rho(calc_model, type, r.m[i])))
                        << "report, type " << array_digit(type) << " threads " << threads << " measurement " << i;
                    ASSERT_TRUE(std::isfinite(s.m[i].calculated)) << "type " << array_digit(type) << " " << i;
                }
            }
        }
    }
}

TEST(sounding_pass, empty_and_single_soundings)
{
    set_calc_model({100, 10}, {10});
    sounding s;
    reuse_flags reused{};
    solve_pass(calc_model, array_kind::symmetric, s, reused);
    report_pass(calc_model, array_kind::symmetric, s);
    s = sounding_with_repeats(1);
    solve_pass(calc_model, array_kind::symmetric, s, reused);
    EXPECT_FALSE(reused[1]);
    EXPECT_EQ(bits(s.m[1].calculated), bits(calculated_rho(calc_model, array_kind::symmetric, s.m[1])));
}

// Several threads hand the pool loops at once: each loop's items are each
// run exactly once, and every call returns.
TEST(worker_pool, concurrent_callers_each_get_all_their_items)
{
    struct loop_items {
        std::vector<std::atomic<int>> runs;
        explicit loop_items(int n) : runs(static_cast<std::size_t>(n)) {}
    };
    auto item = [](void* context, int i) {
        static_cast<loop_items*>(context)->runs[static_cast<std::size_t>(i)].fetch_add(1);
    };
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int c = 0; c < 6; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 200; ++round) {
                const int n = 1 + (c * 37 + round * 13) % 300;
                loop_items items(n);
                run_on_pool(n, c % 3 == 0 ? 0 : c, item, &items);
                for (auto& r : items.runs)
                    if (r.load() != 1)
                        ++wrong;
            }
        });
    for (auto& t : callers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(default_pool_threads(), 1);
    EXPECT_LE(default_pool_threads(), 8);
}

// Loops nested in the items of a loop: the outer loop's long item (a loop
// of 48) and its short ones (loops of 2), each inner item sleeping a while.
struct nest {
    int outer_threads = 3;
    std::atomic<int> busy{0}, most{0}, wrong{0};
    std::mutex ids_mutex;
    std::set<std::thread::id> inner_ids;  // of the long item's loop
};

struct inner_run {
    nest* n;
    bool record;
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(48);
};

void inner_item(void* c, int i)
{
    inner_run& r = *static_cast<inner_run*>(c);
    const int now = ++r.n->busy;
    for (int m = r.n->most.load(); now > m && !r.n->most.compare_exchange_weak(m, now);) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    ++r.runs[static_cast<std::size_t>(i)];
    if (r.record) {
        std::lock_guard<std::mutex> hold(r.n->ids_mutex);
        r.n->inner_ids.insert(std::this_thread::get_id());
    }
    --r.n->busy;
}

void outer_item(void* c, int i)
{
    nest& x = *static_cast<nest*>(c);
    inner_run r{&x, i == 0};
    const int count = i == 0 ? 48 : 2;
    run_on_pool(count, 0, inner_item, &r);
    for (int k = 0; k < count; ++k)
        if (r.runs[static_cast<std::size_t>(k)].load() != 1) ++x.wrong;
}

// Every item of every loop runs once; the threads at work together never
// exceed what the outermost call asked for; and threads that find no outer
// item left help the nested loops, so that one long outer item is not left
// to a single thread.
TEST(worker_pool, nested_loops_share_the_outer_threads)
{
    nest n;
    run_on_pool(6, n.outer_threads, outer_item, &n);
    EXPECT_EQ(n.wrong.load(), 0);
    EXPECT_LE(n.most.load(), n.outer_threads);
    if (default_pool_threads() >= n.outer_threads) {
        EXPECT_GT(n.inner_ids.size(), 1u) << "the long item's loop had no help";
    }
}

// The threads of this process, as the system lists them.
int process_threads()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Workers start for a loop that wants them and end when idle: a program at
// rest keeps no threads of the pool.
TEST(worker_pool, idle_workers_end)
{
    if (default_pool_threads() < 2)
        GTEST_SKIP() << "one processor: no workers";
    auto item = [](void*, int) { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    run_on_pool(64, 0, item, nullptr);
    EXPECT_GT(process_threads(), 1);
    // They end two seconds after their last work (a loaded machine may take
    // longer); the test's own thread stays.
    for (int wait = 0; wait < 200 && process_threads() > 1; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(process_threads(), 1);
    // And start again when wanted.
    std::atomic<int> done{0};
    run_on_pool(64, 0, [](void* c, int) { ++*static_cast<std::atomic<int>*>(c); }, &done);
    EXPECT_EQ(done.load(), 64);
}

// Signals are for the program's own threads: every worker blocks them all.
TEST(worker_pool, workers_block_signals)
{
    struct probe {
        std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> on_workers{0}, unblocked{0};
    } p;
    auto item = [](void* context, int) {
        probe& q = *static_cast<probe*>(context);
        // Long enough items that the workers, woken, find some left.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (std::this_thread::get_id() == q.caller)
            return;
        ++q.on_workers;
        sigset_t now;
        pthread_sigmask(SIG_BLOCK, nullptr, &now);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
            if (!sigismember(&now, sig))
                ++q.unblocked;
    };
    if (default_pool_threads() < 2)
        GTEST_SKIP() << "one processor: no workers";
    for (int round = 0; round < 20 && p.on_workers.load() == 0; ++round)
        run_on_pool(64, 0, item, &p);
    EXPECT_GT(p.on_workers.load(), 0);
    EXPECT_EQ(p.unblocked.load(), 0);
}

}  // namespace
