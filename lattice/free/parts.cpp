// Counting L by independent parts (PairwiseProduct::countparts).
//
// What it computes. Below a node of the pairwise search (pairwise.cpp) the
// open factors k have their allowed values A_k (at least two each; forced
// factors are dropped), and the node holds exactly the vectors q over the
// open factors with q_k in A_k and (q_i, q_j) in R_ij for every two open
// factors i, j. That is the search's own argument: such a q together with
// the values given on the way is consistent on every pair of factors, so by
// Baker-Pixley (lattices have a majority term) it lies in the projection of
// L onto those factors and extends to exactly the vectors of L that the
// node holds - forward checking never meets a dead end, and a forced factor
// has one value in every extension, so leaving it out changes no count. The
// count below the node is thus the number of solutions of a problem given
// by the open factors and their allowed sets alone, with the fixed pair
// relations R_ij as its constraints.
//
// Why it splits. Call open factors i and j bound when R_ij restricted to
// A_i x A_j is not all of A_i x A_j. Take the groups of open factors
// connected through bound pairs. A pair from two different groups is not
// bound, so it accepts every combination of allowed values: a vector is a
// solution exactly when its restriction to each group is a solution of that
// group. The count is the product of the groups' counts.
//
// Why it may be remembered. A group's count depends on nothing but its
// factors and their allowed sets (the relations are fixed), so it is kept
// in a cache under that key - the factors as a bit set, then the allowed
// sets that differ from the projections P_k - and reused wherever the same
// group comes again, in any branch. A group is counted by giving one of its
// factors each of its allowed values in turn (forward checking into the
// others, dropping the forced ones) and summing the counts of the children,
// each again a product over its groups. A group of one factor counts its
// allowed values.
//
// The order. The factor branched on in a group is the one with the most
// bound neighbours in the whole product (ties: the fewest allowed values,
// then the lowest number): such factors hold the groups together, and
// giving them values first makes groups fall apart early.
//
// Memory. The cache holds its keys in one array and its entries in an open
// table; when the two would pass the bound, the cache is emptied and
// filling starts again. Only speed suffers: a count that is not found is
// counted again.
//
// Exactness. The counts are kept in 128 bits with every addition and
// multiplication checked; when one would pass 2^128 the count starts again
// in Boost.Multiprecision's integers of any size. No count wraps.
//
// Time limit and progress. The count runs as one task of a lat::WorkerPool
// whose calling thread watches the clock; the task polls the pool's stop
// flag every few thousand groups. A stopped count reports a lower bound:
// the product of the groups at the root done so far times the part of the
// one under way (every group holds at least one vector).
#include <algorithm>
#include <atomic>
#include <chrono>

#include "lattice/free/pairwise.h"
#include "lattice/free/partscounter.h"
#include "lattice/core/workerpool.h"

namespace lat {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PairwiseProduct::PartsResult PairwiseProduct::countparts(const PartsOptions& options) const {
    const auto t0 = Clock::now();
    PartsResult r;
    WorkerPool pool(1);
    std::atomic<double> share{0};
    bool stopped = false;
    auto task = [&](size_t, int) {
        try {
            try {
                if (options.arbitrary) throw PartsOverflow{};
                PartsResult attempt;
                Parts<U128> narrow(*this, options, attempt, &pool.stopflag(), &share);
                try {
                    const U128 n = narrow.run();
                    r = std::move(attempt);
                    r.size = big(n);
                } catch (const PartsStopped&) {
                    r = std::move(attempt);
                    r.size = narrow.lowerbound();
                    stopped = true;
                }
            } catch (const PartsOverflow&) {
                PartsResult attempt;
                Parts<BigCount> wide(*this, options, attempt, &pool.stopflag(), &share);
                try {
                    r.size = wide.run();
                } catch (const PartsStopped&) {
                    r.size = wide.lowerbound();
                    stopped = true;
                }
                const BigCount size = r.size;
                r = std::move(attempt);
                r.size = size;
                r.wide = true;
            }
        } catch (const PartsStopped&) {
            stopped = true;
        }
    };
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    auto last = t0;
    auto tick = [&] {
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
    const double interval = options.limitseconds > 0 ? std::clamp(options.limitseconds / 10, 0.001, 0.1) : 0.1;
    pool.run(1, task, tick, interval);
    r.complete = !stopped;
    r.share = stopped ? share.load() : 1.0;
    r.seconds = seconds();
    return r;
}

}  // namespace lat
