// SPDX-License-Identifier: Apache-2.0
#include "worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The threads that one outermost call and every loop nested in its items
// may use together, the outermost caller included (under the pool mutex).
struct pool_budget {
    int limit = 1;
    int used = 1;
};

// One caller's loop, on the caller's stack while it runs.
struct pool_loop {
    pool_item_fn item = nullptr;
    void* context = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    pool_budget* budget = nullptr;  // the outermost call's
    int helpers_wanted = 0;  // workers that may still join
    int helpers = 0;         // workers inside the loop now (under the pool mutex)
    std::condition_variable released;
};

// The budget of the loop whose item this thread is running (null outside
// every loop): a loop called from an item shares it.
thread_local pool_budget* current_budget = nullptr;

// The budget of this thread while the object lives (an item may throw).
struct budget_scope {
    pool_budget* const outer = current_budget;
    explicit budget_scope(pool_budget* b) { current_budget = b; }
    ~budget_scope() { current_budget = outer; }
    budget_scope(const budget_scope&) = delete;
    budget_scope& operator=(const budget_scope&) = delete;
};

// Takes items until none is left.
void take_items(pool_loop& loop)
{
    const budget_scope scope(loop.budget);
    for (int i = loop.next.fetch_add(1); i < loop.count; i = loop.next.fetch_add(1))
        loop.item(loop.context, i);
}

// The workers are started when a loop wants them and end after idle_time
// without work, so that a program at rest keeps none.
class worker_pool {
public:
    explicit worker_pool(int most) : most_(most) {}

    ~worker_pool()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
        gone_.wait(lock, [&] { return live_ == 0; });
    }

    int workers() const { return most_; }

    // The loop is queued even when its budget is spent for now: a thread of
    // that budget that comes free (another item of the outer loop done)
    // joins it.
    void run(pool_loop& loop)
    {
        int wanted = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // helpers_wanted belongs to the workers once the loop is queued.
            wanted = std::min(loop.helpers_wanted, loop.budget->limit - loop.budget->used);
            waiting_.push_back(&loop);
            const int missing = std::min(wanted - free_, most_ - live_);
            for (int w = 0; w < missing; ++w)
                start_worker();
        }
        if (wanted >= most_)
            wake_.notify_all();
        else
            for (int w = 0; w < wanted; ++w)
                wake_.notify_one();
        take_items(loop);
        // Every item is taken; wait for the workers still inside the loop.
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = std::find(waiting_.begin(), waiting_.end(), &loop);
        if (it != waiting_.end())
            waiting_.erase(it);
        loop.released.wait(lock, [&] { return loop.helpers == 0; });
    }

private:
    static constexpr std::chrono::seconds idle_time{2};

    // Under the mutex. A worker starts with every signal blocked, so that a
    // signal always reaches the program's own threads (whose waits it is
    // meant to end). One that cannot be started leaves the items to the
    // others and the caller.
    void start_worker()
    {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        try {
            std::thread([this] { work(); }).detach();
            ++live_;
            ++free_;
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    // Under the mutex: the oldest queued loop that has items left and room
    // in its budget; loops whose items are all taken leave the queue.
    pool_loop* joinable()
    {
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            pool_loop& loop = **it;
            if (loop.next.load() >= loop.count) {
                it = waiting_.erase(it);
                continue;
            }
            if (loop.budget->used < loop.budget->limit)
                return &loop;
            ++it;
        }
        return nullptr;
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            pool_loop* joined = nullptr;
            const bool woken = wake_.wait_for(lock, idle_time, [&] {
                return stopping_ || (joined = joinable()) != nullptr;
            });
            if (!woken || stopping_) {
                // Nothing of the pool is touched once the mutex is released.
                --free_;
                --live_;
                gone_.notify_all();
                return;
            }
            pool_loop& loop = *joined;
            ++loop.helpers;
            ++loop.budget->used;
            if (--loop.helpers_wanted == 0)
                waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &loop));
            --free_;
            lock.unlock();
            take_items(loop);
            lock.lock();
            ++free_;
            // The budget outlives the loop: its outermost call is still
            // waiting for the item that made this loop.
            --loop.budget->used;
            if (--loop.helpers == 0)
                loop.released.notify_one();
        }
    }

    const int most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable gone_;
    std::deque<pool_loop*> waiting_;  // loops that still take workers
    bool stopping_ = false;
    int live_ = 0;  // workers running
    int free_ = 0;  // of them, those not inside a loop
};

worker_pool& shared_pool()
{
    static worker_pool pool(default_pool_threads() - 1);
    return pool;
}

}  // namespace

int default_pool_threads()
{
    static const int threads = [] {
        // The processors this process may run on (taskset, a container's
        // share), not all the machine has.
        cpu_set_t set;
        CPU_ZERO(&set);
        int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
        if (n <= 0)
            n = static_cast<int>(std::thread::hardware_concurrency());
        return std::clamp(n, 1, 8);
    }();
    return threads;
}

void run_on_pool(int count, int threads, pool_item_fn item, void* context)
{
    if (threads <= 0)
        threads = default_pool_threads();
    // An outermost call brings its budget of threads (all it asked for: the
    // loops of its items may use them); a nested one spends its outer call's.
    pool_budget own{threads, 1};
    pool_budget* const budget = current_budget != nullptr ? current_budget : &own;
    threads = std::min(threads, count);
    pool_loop loop;
    loop.item = item;
    loop.context = context;
    loop.count = count;
    loop.budget = budget;
    if (threads > 1)
        loop.helpers_wanted = std::min(threads - 1, shared_pool().workers());
    if (loop.helpers_wanted == 0) {
        // The calling thread alone, in order.
        take_items(loop);
        return;
    }
    shared_pool().run(loop);
}
