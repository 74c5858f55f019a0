#include "worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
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

class worker_pool {
public:
    // The workers start with every signal blocked, so that a signal always
    // reaches the program's own threads (whose waits it is meant to end).
    explicit worker_pool(int workers)
    {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        for (int w = 0; w < workers; ++w)
            threads_.emplace_back([this] { work(); });
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    ~worker_pool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

    int workers() const { return static_cast<int>(threads_.size()); }

    void run(pool_loop& loop)
    {
        // helpers_wanted belongs to the workers once the loop is queued.
        const int wanted = loop.helpers_wanted;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            waiting_.push_back(&loop);
        }
        if (wanted >= workers())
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
    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                return;
            pool_loop& loop = *waiting_.front();
            ++loop.helpers;
            if (--loop.helpers_wanted == 0)
                waiting_.pop_front();
            lock.unlock();
            take_items(loop);
            lock.lock();
            if (--loop.helpers == 0)
                loop.released.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<pool_loop*> waiting_;  // loops that still take workers
    bool stopping_ = false;
    std::vector<std::thread> threads_;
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
