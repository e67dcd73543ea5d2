/*
 * Threads pull task numbers from a shared atomic counter until the numbers run out, stop() is set
 * or an interruption is seen. Meanwhile the calling thread waits on a condition variable and
 * checks for interruption and calls tick between waits. The first exception from a task or from
 * tick is kept under the mutex and stops the run. It is rethrown after every thread has been
 * joined.
 */
#include "lattice/core/workerpool.h"

#include "platform/interrupt.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lat {

// hardware_concurrency may report 0, hence the floor of one.
int defaultthreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

WorkerPool::WorkerPool(int threads) : threads_(std::max(1, threads)) {}

size_t WorkerPool::run(size_t count, const Task& task, const Tick& tick, double interval) {
    // Clears a stop left from an earlier run, so a stop() made before run has no effect.
    stop_.store(false);
    // The tasks look at stopping(), which follows an interruption.
    platform::Cooperative cooperative;
    std::atomic<size_t> next{0}, finished{0};
    std::mutex mu;
    std::condition_variable ended;
    int running = 0;
    std::exception_ptr failure;
    // Only the first exception is kept; later ones are dropped.
    auto fail = [&](std::exception_ptr e) {
        std::lock_guard lock(mu);
        if (!failure) failure = e;
        stop();
    };
    auto work = [&](int worker) {
        while (!stopping()) {
            if (platform::interrupted()) {
                stop();
                break;
            }
            // fetch_add gives each number to exactly one thread; a number past count just ends
            // that worker.
            const size_t k = next.fetch_add(1);
            if (k >= count) break;
            try {
                task(k, worker);
            } catch (...) {
                fail(std::current_exception());
                break;
            }
            // Counts only tasks that returned rather than threw.
            finished.fetch_add(1);
        }
    };

    std::vector<std::thread> pool;
    {
        std::lock_guard lock(mu);
        running = threads_;
    }
    // The last thread to end wakes the waiting caller.
    auto body = [&](int worker) {
        work(worker);
        std::lock_guard lock(mu);
        if (--running == 0) ended.notify_all();
    };
    try {
        for (int t = 0; t < threads_; ++t) pool.emplace_back(body, t);
    } catch (...) {
        // No thread could be started: end those that were.
        stop();
        {
            std::lock_guard lock(mu);
            // Threads that never started will never decrement running, so they are counted out
            // here.
            running -= threads_ - static_cast<int>(pool.size());
        }
        for (auto& t : pool) t.join();
        throw;
    }
    // A zero or negative interval is raised to one millisecond, so the caller does not spin.
    const auto step = std::chrono::duration<double>(std::max(interval, 0.001));
    for (;;) {
        {
            std::unique_lock lock(mu);
            // The predicate guards against spurious wake-ups, and the loop leaves once every
            // worker has ended.
            if (ended.wait_for(lock, step, [&] { return running == 0; })) break;
        }
        if (platform::interrupted()) stop();
        if (tick && !stopping()) {
            try {
                if (!tick()) stop();
            } catch (...) {
                fail(std::current_exception());
            }
        }
    }
    // Every thread is joined before any rethrow, because the workers use these locals by
    // reference.
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    return finished.load();
}

}  // namespace lat
