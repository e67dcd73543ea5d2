// The count of L over all factors on several threads, and Knuth's estimate
// of |L| for the time left on a progress line (pairwise.h; the search itself
// is in searchtree.h, why it is right at the top of pairwise.cpp).
//
// Threads. The top of the search tree is cut into many tasks, each the path
// of values from the root to a node at one depth, in the search's own order.
// A lat::WorkerPool hands them out in turn; each task writes its count into
// its own slot, and the slots are summed at the end, so the count does not
// depend on the threads. A product too small to be worth cutting is counted
// at once on the calling thread. When the elements are listed, the one
// thread takes the tasks in their order, which is the lexicographic order
// of the elements; when counting, in a fixed shuffled order, so that the
// share of the tasks done is a fair share of the search.
//
// Estimates. The count so far says little of |L|: the tasks differ in size
// by orders of magnitude. For the time left on a progress line, |L| is
// estimated as Knuth estimates the size of a backtrack tree (a rough guide:
// on uneven trees its spread is wide and its typical value low; the
// estimates latkit reports come from samples of pieces, sample.cpp): a
// probe walks from the root to a leaf, at each node giving the factor the
// search branches on a value chosen uniformly among its allowed ones, and
// multiplies the numbers of choices on its way. An element of L is the leaf
// of exactly one path, which a probe takes with probability 1/(that
// product), so the mean of the products over many probes is an unbiased
// estimate of |L|; its standard error comes with it.
#include "lattice/free/pairwise.h"
#include "lattice/free/searchtree.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <queue>
#include <random>

#include "lattice/core/workerpool.h"

namespace lat {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The weight of one random path from node c down to a leaf (Knuth's
// estimate): the product of the numbers of choices met on the way, each
// choice drawn uniformly. Its mean over many paths is the count below c.
double randompath(Search& sr, int c, std::mt19937_64& rng) {
    double w = 1;
    for (int d = 0; c > 0; ++d) {
        const int b = sr.branch(d, c);
        Set allowed = sr.allowedat(d, b);
        const int choices = std::popcount(allowed);
        for (uint64_t pick = rng() % static_cast<uint64_t>(choices); pick > 0; --pick) allowed &= allowed - 1;
        w *= choices;
        c = sr.child<false>(d, c, b, std::countr_zero(allowed));
    }
    return w;
}

}  // namespace

// One search of the whole product, in named steps: the small product at
// once (countdirect), the tasks (collecttasks), the tasks on the worker
// pool (runtasks, runtask), the watcher on the calling thread (tick: the
// progress and the time limit), and the result with the estimate
// (assemble).
class WholeSearch {
public:
    using Options = PairwiseProduct::SearchOptions;
    using Result = PairwiseProduct::SearchResult;

    WholeSearch(const PairwiseProduct& p, const Options& o)
        : p_(p), o_(o), t0_(Clock::now()), emitting_(static_cast<bool>(o.element)),
          pool_(emitting_ ? 1 : std::max(1, o.threads)) {
        // Listing the elements branches on every factor, the left-out ones
        // too, so that the order is lexicographic over all components;
        // counting leaves out the factors that others fix.
        if (emitting_) {
            all_.resize(p_.nf_);
            std::iota(all_.begin(), all_.end(), 0);
        }
    }

    Result run() {
        Result r;
        if (countdirect(r)) return r;
        collecttasks();
        runtasks();
        return assemble();
    }

private:
    const std::vector<int>& rootlist() const { return emitting_ ? all_ : p_.kept_; }

    // A product with fewer than options.direct elements is counted at once
    // on this thread: cutting it into tasks would cost more than counting it.
    bool countdirect(Result& r) const {
        if (emitting_ || o_.direct == 0) return false;
        PairwiseProduct::Scratch s;
        p_.grow(s);
        Search sr(p_, s, false);
        sr.cap = o_.direct;
        sr.below<false>(0, sr.root<false>(p_, p_.kept_.data(), static_cast<int>(p_.kept_.size())));
        if (sr.counted >= sr.cap) return false;
        r.size = sr.counted;
        r.estimate = static_cast<double>(r.size);
        r.seconds = since(t0_);
        r.tasks = 1;
        return true;
    }

    // The tasks: the pieces of the search (PairwiseProduct::cut), enough
    // to keep the threads busy; under a time limit many small ones, so that
    // many are done when it stops the search.
    void collecttasks() {
        const size_t target = emitting_ ? 4096 : o_.limitseconds > 0 ? size_t{1} << 18 : 16384;
        cut_ = p_.cut(rootlist(), emitting_, target);
        order_.resize(cut_.size());
        std::iota(order_.begin(), order_.end(), 0);
        if (!emitting_) std::shuffle(order_.begin(), order_.end(), std::mt19937_64(12345));
    }

    // Runs the tasks on the pool, with the watcher ticking on this thread
    // often enough to keep a short time limit.
    void runtasks() {
        const size_t n = cut_.size();
        counts_.assign(n, 0);
        whole_.assign(n, 0);
        scratch_.resize(pool_.threads());
        for (auto& s : scratch_) p_.grow(s);
        partial_ = std::make_unique<std::atomic<uint64_t>[]>(pool_.threads());
        lastreport_ = t0_;
        const double interval = o_.limitseconds > 0 ? std::clamp(o_.limitseconds / 10, 0.001, 0.1) : 0.1;
        pool_.run(
            n, [this](size_t k, int worker) { runtask(k, worker); }, [this] { return tick(); }, interval);
    }

    // Task number k (in the order taken) on the given worker: replays its
    // path from the root (each branching the factor the search's own rule
    // picks, given the recorded value) and counts below.
    void runtask(size_t k, int worker) {
        const size_t t = order_[k];
        Search sr(p_, scratch_[worker], emitting_);
        sr.stop = &pool_.stopflag();
        sr.partial = &partial_[worker];
        sr.onelement = &o_.element;
        int c = sr.root<true>(p_, rootlist().data(), static_cast<int>(rootlist().size()));
        int d = 0;
        for (; d < cut_.len[t]; ++d) c = sr.child<true>(d, c, sr.branch(d, c), cut_.values[cut_.off[t] + d]);
        if (emitting_)
            sr.below<true>(d, c);
        else
            sr.below<false>(d, c);
        partial_[worker].store(0, std::memory_order_relaxed);
        counts_[k] = sr.counted;
        whole_[k] = !sr.aborted;
        if (!sr.aborted) {
            donecount_.fetch_add(sr.counted, std::memory_order_relaxed);
            donetasks_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // The watcher: false (stop) once the time limit is reached; the progress
    // about twice a second.
    bool tick() {
        const double el = since(t0_);
        if (o_.limitseconds > 0 && el >= o_.limitseconds) return false;
        if (o_.progress && since(lastreport_) >= 0.5) {
            lastreport_ = Clock::now();
            PairwiseProduct::Progress pr;
            pr.share = static_cast<double>(donetasks_.load(std::memory_order_relaxed)) / cut_.size();
            pr.elements = donecount_.load(std::memory_order_relaxed);
            for (int w = 0; w < pool_.threads(); ++w) pr.elements += partial_[w].load(std::memory_order_relaxed);
            pr.seconds = el;
            o_.progress(pr);
        }
        return true;
    }

    // The count (whole tasks and the parts of stopped ones), and when the
    // search was stopped the estimate of |L|: a twentieth of the time limit
    // on probes, from half a second to half a minute.
    Result assemble() const {
        Result r;
        r.tasks = cut_.size();
        r.size = std::accumulate(counts_.begin(), counts_.end(), uint64_t{0});
        const size_t done = static_cast<size_t>(std::count(whole_.begin(), whole_.end(), 1));
        r.complete = done == cut_.size();
        r.share = r.complete ? 1.0 : static_cast<double>(done) / static_cast<double>(cut_.size());
        r.estimate = static_cast<double>(r.size);
        r.seconds = since(t0_);
        if (!r.complete) {
            const PairwiseProduct::Estimate e = p_.estimate(std::clamp(o_.limitseconds / 20, 0.5, 30.0));
            r.estimate = std::max(e.mean, static_cast<double>(r.size));
            r.error = e.error;
            r.probes = e.probes;
        }
        return r;
    }

    const PairwiseProduct& p_;
    const Options& o_;
    const Clock::time_point t0_;
    const bool emitting_;
    std::vector<int> all_;            // every factor, for the listing
    PairwiseProduct::Pieces cut_;     // the tasks
    std::vector<size_t> order_;       // the order the tasks are taken in
    WorkerPool pool_;
    std::vector<PairwiseProduct::Scratch> scratch_;        // per worker
    std::unique_ptr<std::atomic<uint64_t>[]> partial_;     // per worker: the count of its present task so far
    std::vector<uint64_t> counts_;    // per task taken: its count
    std::vector<char> whole_;         // per task taken: counted to the end
    std::atomic<uint64_t> donecount_{0};
    std::atomic<size_t> donetasks_{0};
    Clock::time_point lastreport_;
};

// The pieces, cut where the work is: starting from the root, the node
// with the largest bound on the elements below it (the product of its open
// factors' numbers of allowed values; ties: the first in the search's
// order) is replaced by its children, until there are target nodes or
// every node has at most one open factor. The nodes are then numbered in
// the search's order, which is the lexicographic order of their paths.
// Everything here depends on the product alone.
PairwiseProduct::Pieces PairwiseProduct::cut(const std::vector<int>& list, bool lex, size_t target) const {
    Scratch s;
    grow(s);
    Search sr(*this, s, lex);
    struct Node {
        std::vector<int> path;
        double bound = 0;  // log2 of the product of the numbers of allowed values
        bool open = false; // two open factors or more: it can be cut
    };
    std::vector<Node> nodes;
    // Replays a path from the root; the number of open factors at its end.
    auto replay = [&](const std::vector<int>& path) {
        int c = sr.root<true>(*this, list.data(), static_cast<int>(list.size()));
        for (size_t d = 0; d < path.size(); ++d) c = sr.child<true>(static_cast<int>(d), c, sr.branch(static_cast<int>(d), c), path[d]);
        return c;
    };
    auto add = [&](std::vector<int> path, int c) {
        const int d = static_cast<int>(path.size());
        double bound = 0;
        for (int k = 0; k < c; ++k) bound += std::log2(static_cast<double>(std::popcount(sr.allowedat(d, k))));
        nodes.push_back(Node{std::move(path), bound, c > 1});
    };
    add({}, replay({}));
    // The nodes that can be cut, the largest bound first, then the first in
    // the search's order.
    auto later = [&](size_t a, size_t b) {
        if (nodes[a].bound != nodes[b].bound) return nodes[a].bound < nodes[b].bound;
        return nodes[b].path < nodes[a].path;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> queue(later);
    if (nodes[0].open) queue.push(0);
    std::vector<char> cut(1, 0);
    size_t live = 1;
    while (live < target && !queue.empty()) {
        const size_t i = queue.top();
        queue.pop();
        const std::vector<int> path = nodes[i].path;
        cut[i] = 1;
        --live;
        const int d = static_cast<int>(path.size());
        const int c = replay(path);
        const int b = sr.branch(d, c);
        std::vector<int> child = path;
        child.push_back(0);
        for (Set vs = sr.allowedat(d, b); vs; vs &= vs - 1) {
            child.back() = std::countr_zero(vs);
            add(child, sr.child<true>(d, c, b, child.back()));
            cut.push_back(0);
            ++live;
            if (nodes.back().open) queue.push(nodes.size() - 1);
        }
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!cut[i]) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return nodes[a].path < nodes[b].path; });
    Pieces out;
    for (size_t i : order) {
        out.off.push_back(out.values.size());
        out.len.push_back(static_cast<int>(nodes[i].path.size()));
        out.bound.push_back(nodes[i].bound);
        out.values.insert(out.values.end(), nodes[i].path.begin(), nodes[i].path.end());
    }
    return out;
}

PairwiseProduct::SearchResult PairwiseProduct::search(const SearchOptions& options) const {
    return WholeSearch(*this, options).run();
}

PairwiseProduct::Estimate PairwiseProduct::estimate(double seconds, uint64_t seed, uint64_t minprobes) const {
    Scratch s;
    grow(s);
    Search sr(*this, s, false);
    std::mt19937_64 rng(seed);
    const auto t0 = Clock::now();
    double sum = 0, sumsq = 0;
    uint64_t n = 0;
    do {
        for (int k = 0; k < 256; ++k, ++n) {
            const double w = randompath(sr, sr.root<false>(*this, kept_.data(), static_cast<int>(kept_.size())), rng);
            sum += w;
            sumsq += w * w;
        }
    } while (n < minprobes || since(t0) < seconds);
    Estimate e;
    e.probes = n;
    e.mean = sum / static_cast<double>(n);
    const double var = std::max(0.0, sumsq / static_cast<double>(n) - e.mean * e.mean);
    e.error = std::sqrt(var / static_cast<double>(n));
    return e;
}

std::vector<double> PairwiseProduct::probepieces(const Pieces& pieces, int probes, uint64_t seed) const {
    Scratch s;
    grow(s);
    Search sr(*this, s, false);
    std::mt19937_64 rng(seed);
    std::vector<double> sizes(pieces.size(), 1);
    for (size_t k = 0; k < pieces.size(); ++k) {
        double sum = 0;
        for (int i = 0; i < probes; ++i) {
            const double w = randompath(
                sr, sr.start(pieces.factors.data() + pieces.at[k], pieces.allowed.data() + pieces.at[k], pieces.open[k]),
                rng);
            sum += w;
        }
        sizes[k] = sum / probes;
    }
    return sizes;
}

}  // namespace lat
