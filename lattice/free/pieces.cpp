// The count of pieces of L (PairwiseProduct::PieceCounter): a piece is a
// node of the search tree (PairwiseProduct::cut); its path is replayed from
// the root, each branching on the factor the search's own rule picks, and
// the elements below the node are counted, by parts or one by one.
//
// By parts, the node is the problem of its open factors and their allowed
// sets (pairwisecomponents.cpp): the counter by parts starts from it as
// from the root. Its cache holds counts of groups that depend on nothing
// but the group's factors and allowed sets, so it stays valid from piece to
// piece and is kept; neighbouring pieces share most of their groups. The
// count runs in 128 bits; a piece whose count would pass 2^128 is counted
// again in integers of any size.
#include <memory>

#include "lattice/free/pairwise.h"
#include "lattice/free/partscounter.h"
#include "lattice/free/searchtree.h"

namespace lat {

struct PairwiseProduct::PieceCounter::Impl {
    Impl(const PairwiseProduct& p, bool byparts, size_t memorybytes) : p(p), byparts(byparts) {
        options.memorybytes = memorybytes;
        p.grow(scratch);
    }

    const PairwiseProduct& p;
    const bool byparts;
    PartsOptions options;
    PartsResult stats;
    Scratch scratch;
    std::unique_ptr<Parts<U128>> narrow;
    std::unique_ptr<Parts<BigCount>> wide;
    std::atomic<uint64_t> partial{0};
};

PairwiseProduct::PieceCounter::PieceCounter(const PairwiseProduct& p, bool byparts, size_t memorybytes)
    : impl_(std::make_unique<Impl>(p, byparts, memorybytes)) {}

PairwiseProduct::PieceCounter::~PieceCounter() = default;

const PairwiseProduct::PartsResult& PairwiseProduct::PieceCounter::stats() const { return impl_->stats; }

bool PairwiseProduct::PieceCounter::count(const Pieces& pieces, size_t k, const std::atomic<bool>* stop,
                                          BigCount& n) {
    Impl& m = *impl_;
    const PairwiseProduct& p = m.p;
    Search sr(p, m.scratch, false);
    int c = sr.root<false>(p, p.kept_.data(), static_cast<int>(p.kept_.size()));
    int d = 0;
    for (; d < pieces.len[k]; ++d) c = sr.child<false>(d, c, sr.branch(d, c), pieces.values[pieces.off[k] + d]);
    if (!m.byparts) {
        sr.stop = stop;
        sr.partial = &m.partial;
        sr.below<false>(d, c);
        if (sr.aborted) return false;
        n = sr.counted;
        return true;
    }
    const int* open = sr.openat(d);
    const Set* allowed = sr.allowat(d);
    try {
        try {
            if (!m.narrow) m.narrow = std::make_unique<Parts<U128>>(p, m.options, m.stats, stop, nullptr);
            m.narrow->setstop(stop);
            n = big(m.narrow->runnode(open, allowed, c));
        } catch (const PartsOverflow&) {
            if (!m.wide) m.wide = std::make_unique<Parts<BigCount>>(p, m.options, m.stats, stop, nullptr);
            m.wide->setstop(stop);
            n = m.wide->runnode(open, allowed, c);
            m.stats.wide = true;
        }
    } catch (const PartsStopped&) {
        return false;
    }
    return true;
}

}  // namespace lat
