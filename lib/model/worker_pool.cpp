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

// One caller's loop, on the caller's stack while it runs.
struct pool_loop {
    pool_item_fn item = nullptr;
    void* context = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    int helpers_wanted = 0;  // workers that may still join
    int helpers = 0;         // workers inside the loop now (under the pool mutex)
    std::condition_variable released;
};

// Takes items until none is left.
void take_items(pool_loop& loop)
{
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

    void run(pool_loop& loop)
    {
        // helpers_wanted belongs to the workers once the loop is queued.
        const int wanted = loop.helpers_wanted;
        {
            std::lock_guard<std::mutex> lock(mutex_);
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

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const bool woken = wake_.wait_for(lock, idle_time,
                                              [&] { return stopping_ || !waiting_.empty(); });
            if (!woken || stopping_) {
                // Nothing of the pool is touched once the mutex is released.
                --free_;
                --live_;
                gone_.notify_all();
                return;
            }
            pool_loop& loop = *waiting_.front();
            ++loop.helpers;
            if (--loop.helpers_wanted == 0)
                waiting_.pop_front();
            --free_;
            lock.unlock();
            take_items(loop);
            lock.lock();
            ++free_;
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
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            item(context, i);
        return;
    }
    worker_pool& pool = shared_pool();
    pool_loop loop;
    loop.item = item;
    loop.context = context;
    loop.count = count;
    loop.helpers_wanted = std::min(threads - 1, pool.workers());
    if (loop.helpers_wanted == 0) {
        take_items(loop);
        return;
    }
    pool.run(loop);
}
