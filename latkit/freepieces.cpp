// latkit free by pieces: part R of M of a run, a run resumed from a
// checkpoint, or a run shared among the processes of an MPI job.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lattice/core/workerpool.h"
#include "latkit/checkpoint.h"
#include "latkit/distributed.h"
#include "latkit/free.h"
#include "platform/abend.h"
#include "latkit/partfile.h"
#include "latkit/progressline.h"
#include "platform/interrupt.h"

namespace latkit {

// True when the count goes by pieces: a part of a run, a resumable run or
// a run of an MPI job.
bool bypieces(const FreeOptions& o) { return !o.part.empty() || !o.checkpoint.empty() || distributed::active(); }

// The pieces of a free count (PairwiseProduct::pieces).
constexpr size_t freepieces = 16384;

// The count by pieces: the pieces of part R of M (k mod M = R) that the
// checkpoint does not have yet, shared among the processes of an MPI job,
// each counting its batches on its threads, one piece counter per thread
// and one cache of groups for all of them, kept from batch to batch. Rank 0 records
// every finished piece in the checkpoint and adds up. A stop keeps the
// finished pieces, those of the batch under way too, and ends the run.
// whole: the count of the whole L in one run (no part, checkpoint or MPI)
// by parts; a stop there ends the count with the pieces finished, a lower
// bound, and the result says how much was done.
FreeCount countbypieces(const lat::PairwiseProduct& product, const FreeInputs& in, const FreeOptions& o,
                        int threads, std::string& run, bool whole) {
    int part = 0, parts = 1;
    if (!o.part.empty()) parsepart(o.part, part, parts);
    const int nf = product.factors();
    // One by one for a small L (as the count of the whole does), else by parts.
    bool byparts = whole || o.method == "parts";
    if (o.method == "auto" && !whole) {
        lat::PairwiseProduct::Scratch s;
        std::vector<int> all(nf);
        for (int i = 0; i < nf; ++i) all[i] = i;
        byparts = product.count(all, uint64_t{1} << 22, s) >= uint64_t{1} << 22;
    }
    // The pieces are nodes of the cut by groups ("cut groups" in the run's
    // line: part files and checkpoints of another cut are another run).
    // A count of the whole in one run needs only enough pieces to keep the
    // threads busy; parts, checkpoints and MPI jobs need the fixed cut.
    const lat::PairwiseProduct::Pieces pieces =
        product.pieces(whole ? std::max<size_t>(256, 64 * static_cast<size_t>(threads)) : freepieces);
    run = "free factors " + std::to_string(nf) + " generators " +
          std::to_string(in.fs.empty() ? 3 : in.fs[0].generators()) + " fingerprint " + fingerprint(in) +
          " cut groups pieces " + std::to_string(pieces.size());
    // Every process of a job must count the same run (a stale copy of the
    // inputs on one node would give another fingerprint).
    if (distributed::active()) distributed::agree("runs", run + " part " + std::to_string(part) + "/" + std::to_string(parts));
    const bool writer = distributed::rank() == 0;
    std::unique_ptr<Checkpoint> checkpoint;
    if (writer && !o.checkpoint.empty()) {
        checkpoint = std::make_unique<Checkpoint>(o.checkpoint,
                                                  run + " part " + std::to_string(part) + "/" + std::to_string(parts));
        if (checkpoint->earlierpieces() > 0)
            std::fprintf(stderr, "latkit: resuming from %s: %s done before\n", o.checkpoint.c_str(),
                         plural(checkpoint->earlierpieces(), "piece").c_str());
    }
    std::vector<uint64_t> todo;
    for (uint64_t k = static_cast<uint64_t>(part); k < pieces.size(); k += static_cast<uint64_t>(parts))
        if (!checkpoint || !checkpoint->finished(k)) todo.push_back(k);

    // The threads share one memory of groups: a group counted on one is
    // found by the others.
    const size_t memory = static_cast<size_t>(o.memorymb * 1024 * 1024);
    lat::PairwiseProduct::GroupMemory groups(memory);
    std::vector<std::unique_ptr<lat::PairwiseProduct::PieceCounter>> counters(static_cast<size_t>(threads));
    for (auto& c : counters) c = std::make_unique<lat::PairwiseProduct::PieceCounter>(product, byparts, memory, &groups);
    bool stopped = false;   // (whole) the count was stopped
    bool timeup = false;    // (whole) by the time limit
    const auto started = std::chrono::steady_clock::now();
    size_t finished = 0;    // (whole) the pieces counted to their end
    // The time limit (whole) is looked at before every batch and by the
    // pool's ticks while one runs, a tenth of the limit apart (a quarter of
    // a second at most): batches shorter than a tick are stopped too, and
    // the count ends within about a tenth of the limit of it.
    const bool limited = whole && o.limitseconds > 0;
    auto overtime = [&] {
        return limited &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= o.limitseconds;
    };
    const double interval =
        limited ? std::clamp(o.limitseconds / 10, 0.001, 0.25) : distributed::active() ? 0.05 : 0.25;
    auto countbatch = [&](const std::vector<uint64_t>& batch, const std::function<void()>& tick) {
        std::vector<lat::Count128> counts(batch.size(), 0);
        std::vector<char> complete(batch.size(), 0);
        if (!stopped && overtime()) stopped = timeup = true;
        // After a stop the batches left count nothing.
        if (stopped) return counts;
        lat::WorkerPool pool(threads);
        pool.run(
            batch.size(),
            [&](size_t k, int worker) {
                lat::BigCount n;
                if (!counters[static_cast<size_t>(worker)]->count(pieces, batch[k], &pool.stopflag(), n)) return;
                bool fits = false;
                counts[k] = lat::to128(n, fits);
                if (!fits)
                    throw platform::AbnormalEnd(1, "piece " + std::to_string(batch[k]) +
                                                       " of the count passes 2^128 elements: count L in one run, "
                                                       "without --part, --checkpoint or MPI");
                complete[k] = 1;
            },
            [&] {
                if (tick) tick();
                if (overtime()) {
                    timeup = true;
                    return false;
                }
                return true;
            },
            interval);
        finished += static_cast<size_t>(std::count(complete.begin(), complete.end(), 1));
        if (timeup || (platform::interrupted() && whole)) {
            stopped = true;
        } else if (platform::interrupted()) {
            for (size_t k = 0; k < batch.size() && checkpoint; ++k)
                if (complete[k]) checkpoint->record(batch[k], counts[k]);
            platform::endinterrupted();
        }
        return counts;
    };

    FreeCount c;
    c.byparts = byparts;
    c.pieces = pieces.size();
    c.size = checkpoint ? checkpoint->earliercount() : lat::BigCount(0);
    size_t done = 0;
    ProgressLine progress;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        distributed::sharepieces(
            todo, countbatch,
            [&](uint64_t piece, lat::Count128 n) {
                c.size += lat::big(n);
                ++done;
                if (checkpoint) checkpoint->record(piece, n);
            },
            [&] {
                if (checkpoint) checkpoint->tick();
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                if (done > 0 && !todo.empty())
                    progress.show(plural(static_cast<uint64_t>(nf), "factor") + ": " + withcommas(done) + " of " +
                                      withcommas(todo.size()) + " pieces",
                                  static_cast<double>(done) / static_cast<double>(todo.size()), -1,
                                  t * static_cast<double>(todo.size() - done) / static_cast<double>(done));
            },
            static_cast<size_t>(64 * threads));
    } catch (const platform::AbnormalEnd&) {
        // The pieces finished before a stop stay recorded.
        progress.clear();
        if (checkpoint) checkpoint->stopped();
        throw;
    }
    progress.clear();
    if (checkpoint) checkpoint->sync();
    for (const auto& counter : counters) {
        const auto& st = counter->stats();
        c.parts.nodes += st.nodes;
        c.parts.hits += st.hits;
        c.parts.splits += st.splits;
        // The cache is shared: its figures are the same for every counter.
        c.parts.clears = st.clears;
        c.parts.cacheentries = st.cacheentries;
        c.parts.cachebytes = st.cachebytes;
        c.parts.wide = c.parts.wide || st.wide;
        if (c.parts.groupsbydepth.size() < st.groupsbydepth.size()) c.parts.groupsbydepth.resize(st.groupsbydepth.size());
        for (size_t d = 0; d < st.groupsbydepth.size(); ++d) c.parts.groupsbydepth[d] += st.groupsbydepth[d];
    }
    c.piecescounted = whole ? finished : done;
    c.result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bool fits = false;
    c.result.size = lat::tou64(c.size, fits);
    c.result.estimate = c.size.convert_to<double>();
    if (stopped) {
        // What was counted is a lower bound, and no more is known: the
        // pieces were counted in order, not drawn at random (--sample).
        c.interrupted = !timeup;
        c.result.complete = false;
        c.parts.complete = false;
        c.result.share = todo.empty() ? 1 : static_cast<double>(finished) / static_cast<double>(todo.size());
    }
    return c;
}

// --sample N: N pieces drawn at random (lat::drawpieces), each distinct one
// counted exactly, on the threads, with one shared memory of groups, in the
// order of their first draw, so that a time limit or an interruption
// leaves the draws before the first piece not counted as a smaller sample
// of the same kind. The seconds each piece took give the projected time of
// the whole count the same way (counted apart, pieces share fewer groups
// than in the whole count, which is therefore likely faster).
FreeCount samplepieces(const lat::PairwiseProduct& product, const FreeOptions& o, int threads) {
    const auto t0 = std::chrono::steady_clock::now();
    const lat::PairwiseProduct::Pieces pieces = product.pieces(freepieces);
    // The pieces probed first (sample.cpp says why), with a seed of their own.
    const std::vector<double> sizes = product.probepieces(pieces, lat::sampleprobes, o.seed ^ 0x9e3779b97f4a7c15ull);
    const lat::PieceDraws draws = lat::drawpieces(pieces, sizes, o.sample, o.seed);
    // The distinct pieces in the order of their first draw.
    std::vector<uint64_t> order;
    std::vector<int64_t> slot(pieces.size(), -1);
    for (size_t k : draws.piece)
        if (slot[k] < 0) {
            slot[k] = static_cast<int64_t>(order.size());
            order.push_back(k);
        }
    const size_t memory = static_cast<size_t>(o.memorymb * 1024 * 1024);
    lat::PairwiseProduct::GroupMemory groups(memory);
    std::vector<std::unique_ptr<lat::PairwiseProduct::PieceCounter>> counters(static_cast<size_t>(threads));
    for (auto& c : counters) c = std::make_unique<lat::PairwiseProduct::PieceCounter>(product, true, memory, &groups);
    std::vector<lat::BigCount> counts(order.size());
    std::vector<double> seconds(order.size(), 0);
    std::vector<char> done(order.size(), 0);
    ProgressLine progress;
    std::atomic<size_t> finished{0};
    lat::WorkerPool pool(threads);
    pool.run(
        order.size(),
        [&](size_t k, int worker) {
            const auto s0 = std::chrono::steady_clock::now();
            lat::BigCount n;
            if (!counters[static_cast<size_t>(worker)]->count(pieces, order[k], &pool.stopflag(), n)) return;
            seconds[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
            counts[k] = std::move(n);
            done[k] = 1;
            finished.fetch_add(1, std::memory_order_relaxed);
        },
        [&] {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (o.limitseconds > 0 && t >= o.limitseconds) return false;
            const size_t f = finished.load(std::memory_order_relaxed);
            if (f > 0)
                progress.show(plural(static_cast<uint64_t>(product.factors()), "factor") + ": " + withcommas(f) + " of " +
                                  withcommas(order.size()) + " pieces of the sample",
                              static_cast<double>(f) / static_cast<double>(order.size()), -1,
                              t * static_cast<double>(order.size() - f) / static_cast<double>(f));
            return true;
        },
        o.limitseconds > 0 ? std::clamp(o.limitseconds / 10, 0.001, 0.25) : 0.25);
    progress.clear();
    // The draws up to the first whose piece was not counted.
    std::vector<double> values, secs, prob;
    for (size_t i = 0; i < draws.piece.size(); ++i) {
        const size_t k = static_cast<size_t>(slot[draws.piece[i]]);
        if (!done[k]) break;
        values.push_back(counts[k].convert_to<double>());
        secs.push_back(seconds[k]);
        prob.push_back(draws.prob[i]);
    }
    FreeCount c;
    c.byparts = true;
    c.estimated = true;
    c.pieces = pieces.size();
    c.interrupted = platform::interrupted();
    c.result.complete = false;
    c.result.share = 0;
    c.result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.sampled = static_cast<size_t>(std::count(done.begin(), done.end(), 1));
    c.piecescounted = c.sampled;
    c.estimate = lat::fromdraws(values, prob);
    c.projected = lat::fromdraws(secs, prob);
    c.parts = counters[0]->stats();
    for (size_t t = 1; t < counters.size(); ++t) {
        const auto& st = counters[t]->stats();
        c.parts.nodes += st.nodes;
        c.parts.hits += st.hits;
        c.parts.splits += st.splits;
    }
    // No estimate from fewer draws than its error was shown to hold for
    // (a time limit or a stop may leave fewer).
    if (values.size() < lat::sampleleast) c.estimated = false;
    return c;
}

}  // namespace latkit
