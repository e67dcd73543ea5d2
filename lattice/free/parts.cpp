// Counting the whole L by independent parts (PairwiseProduct::countparts):
// the counter of groups.cpp from the root, on one task of a worker pool
// whose calling thread watches the clock and shows progress. The count runs
// in 128 bits; when a sum or product would pass 2^128 it starts again in
// integers of any size.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "lattice/free/pairwise.h"
#include "lattice/free/groups.h"
#include "lattice/core/workerpool.h"

namespace lat {

namespace {

using Clock = std::chrono::steady_clock;

template <class C>
void finish(PairwiseProduct::PartsResult& r, GroupCache<C>& cache) {
    cache.settle();
    r.clears = cache.clears();
    r.cacheentries = cache.mostentries();
    r.cachebytes = cache.mostbytes();
}

}  // namespace

PairwiseProduct::PartsResult PairwiseProduct::countparts(const PartsOptions& options) const {
    const auto t0 = Clock::now();
    PartsResult r;
    // One worker runs the count while the calling thread runs tick between polls, so the clock and
    // progress never wait on the count.
    WorkerPool pool(1);
    std::atomic<double> share{0};
    bool stopped = false;
    auto task = [&](size_t, int) {
        try {
            try {
                // With arbitrary set, the 128-bit attempt is skipped by jumping straight to the
                // wide handler.
                if (options.arbitrary) throw PartsOverflow{};
                PartsResult attempt;
                GroupCache<U128> cache(options.memorybytes);
                Parts<U128> narrow(*this, cache, attempt, &pool.stopflag(), &share);
                try {
                    const U128 n = narrow.run();
                    // The result takes the attempt's counters first and its size after, since the
                    // move would overwrite it.
                    r = std::move(attempt);
                    r.size = big(n);
                    finish(r, cache);
                } catch (const PartsStopped&) {
                    r = std::move(attempt);
                    // On a stop, the size is the counter's lower bound and the figures gathered so
                    // far are kept.
                    r.size = narrow.lowerbound();
                    finish(r, cache);
                    stopped = true;
                }
            } catch (const PartsOverflow&) {
                // The narrow attempt's counters are dropped; the wide count starts its own from
                // zero.
                PartsResult attempt;
                GroupCache<BigCount> cache(options.memorybytes);
                Parts<BigCount> wide(*this, cache, attempt, &pool.stopflag(), &share);
                try {
                    r.size = wide.run();
                } catch (const PartsStopped&) {
                    r.size = wide.lowerbound();
                    stopped = true;
                }
                // The size is saved because moving the attempt into r overwrites it.
                const BigCount size = r.size;
                r = std::move(attempt);
                r.size = size;
                r.wide = true;
                finish(r, cache);
            }
        } catch (const PartsStopped&) {
            stopped = true;
        }
    };
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    auto last = t0;
    auto tick = [&] {
        // Returning false makes the pool stop the count, which then throws PartsStopped from its
        // next poll.
        if (options.limitseconds > 0 && seconds() >= options.limitseconds) return false;
        if (options.progress && std::chrono::duration<double>(Clock::now() - last).count() >= 0.5) {
            last = Clock::now();
            PartsProgress pr;
            pr.share = share.load(std::memory_order_relaxed);
            pr.seconds = seconds();
            options.progress(pr);
        }
        return true;
    };
    // The watcher ticks ten times per limit, between 1 and 100 ms: a 5 s limit gives 0.5, clamped
    // to 0.1; a 5 ms limit gives 0.0005, raised to 0.001.
    const double interval = options.limitseconds > 0 ? std::clamp(options.limitseconds / 10, 0.001, 0.1) : 0.1;
    pool.run(1, task, tick, interval);
    r.complete = !stopped;
    // A finished count reports a share of 1 whatever the last polled share was.
    r.share = stopped ? share.load() : 1.0;
    r.seconds = seconds();
    return r;
}

}  // namespace lat
