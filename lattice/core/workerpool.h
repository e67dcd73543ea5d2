// The lattice library's one worker pool.
//
// A run hands out tasks numbered 0, 1, ..., count - 1 to the pool's threads
// in the order of their numbers; each thread takes the next number when it
// has finished its task. A task writes its result into a place of its own
// (a slot indexed by its number), so results are collected in task order
// whatever thread computed them, and whatever the number of threads. The
// calling thread meanwhile sleeps, waking every `interval` seconds to call
// `tick` (a progress line, a time limit); tick returning false, or stop()
// from anywhere, stops the handing out of tasks, and stopping() tells the
// running tasks to end early. The first exception a task throws stops the
// run the same way and is thrown again to the caller once every thread has
// ended; so is one of the calling thread's tick. An interruption (SIGINT,
// SIGTERM: platform/interrupt.h) stops the run as stop() does; the caller
// asks platform::interrupted() afterwards.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace lat {

class WorkerPool {
public:
    // task(number, worker): worker is the thread's number, 0 .. threads - 1,
    // for per-thread working memory.
    using Task = std::function<void(size_t task, int worker)>;
    using Tick = std::function<bool()>;

    explicit WorkerPool(int threads);
    int threads() const { return threads_; }

    // Runs tasks 0 .. count - 1 and returns when all are done or the run is
    // stopped: the number of tasks that returned (a task that saw stopping()
    // and ended early counts too; the task knows).
    size_t run(size_t count, const Task& task, const Tick& tick = {}, double interval = 0.5);

    // From a task, a tick or another thread: hand out no further task.
    void stop() { stop_.store(true, std::memory_order_relaxed); }
    bool stopping() const { return stop_.load(std::memory_order_relaxed); }
    // The flag itself, for inner loops that poll it.
    const std::atomic<bool>& stopflag() const { return stop_; }

private:
    int threads_;
    std::atomic<bool> stop_{false};
};

// The number of threads when none is asked for: one per core.
int defaultthreads();

}  // namespace lat
