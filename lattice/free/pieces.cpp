// The count of pieces of L (PairwiseProduct::PieceCounter): a piece is a
// node of the cut (cut.cpp), given by its open factors and their allowed
// values; the elements below it are counted, by parts or one by one.
//
// By parts, the node is the problem of its open factors and their allowed
// sets (groups.cpp): the counter by parts starts from it as from the root.
// Its cache holds counts of groups that depend on nothing but the group's
// factors and allowed sets, so it stays valid from piece to piece and from
// thread to thread: the counters of one run share it, and neighbouring
// pieces share most of their groups. The count runs in 128 bits; a piece
// whose count would pass 2^128 is counted again in integers of any size.
#include <algorithm>
#include <memory>

#include "lattice/free/pairwise.h"
#include "lattice/free/groups.h"
#include "lattice/free/searchtree.h"

namespace lat {

struct PairwiseProduct::GroupMemory::Impl {
    explicit Impl(size_t memorybytes) : narrow(memorybytes), wide(memorybytes / 4) {}
    GroupCache<U128> narrow;
    GroupCache<BigCount> wide;
};

PairwiseProduct::GroupMemory::GroupMemory(size_t memorybytes) : impl_(std::make_unique<Impl>(memorybytes)) {}
PairwiseProduct::GroupMemory::~GroupMemory() = default;

struct PairwiseProduct::PieceCounter::Impl {
    Impl(const PairwiseProduct& p, bool byparts, size_t memorybytes, GroupMemory* shared)
        : p(p), byparts(byparts) {
        if (!shared) {
            own = std::make_unique<GroupMemory>(memorybytes);
            shared = own.get();
        }
        memory = &shared->impl();
        p.grow(scratch);
    }

    const PairwiseProduct& p;
    const bool byparts;
    std::unique_ptr<GroupMemory> own;
    GroupMemory::Impl* memory = nullptr;
    PartsResult stats;
    Scratch scratch;
    std::unique_ptr<Parts<U128>> narrow;
    std::unique_ptr<Parts<BigCount>> wide;
    std::atomic<uint64_t> partial{0};
};

PairwiseProduct::PieceCounter::PieceCounter(const PairwiseProduct& p, bool byparts, size_t memorybytes,
                                            GroupMemory* shared)
    : impl_(std::make_unique<Impl>(p, byparts, memorybytes, shared)) {}

PairwiseProduct::PieceCounter::~PieceCounter() = default;

const PairwiseProduct::PartsResult& PairwiseProduct::PieceCounter::stats() const {
    // The cache's figures are those of the memory the counter uses (shared
    // ones are the same for every counter that shares it).
    Impl& m = *impl_;
    m.memory->narrow.settle();
    m.memory->wide.settle();
    m.stats.clears = m.memory->narrow.clears() + m.memory->wide.clears();
    m.stats.cacheentries = m.memory->narrow.mostentries() + m.memory->wide.mostentries();
    m.stats.cachebytes = m.memory->narrow.mostbytes() + m.memory->wide.mostbytes();
    return m.stats;
}

bool PairwiseProduct::PieceCounter::count(const Pieces& pieces, size_t k, const std::atomic<bool>* stop,
                                          BigCount& n) {
    Impl& m = *impl_;
    const PairwiseProduct& p = m.p;
    const int* fac = pieces.factors.data() + pieces.at[k];
    const Set* al = pieces.allowed.data() + pieces.at[k];
    const int c = pieces.open[k];
    if (!m.byparts) {
        // One by one: the search from the piece's node.
        std::copy(fac, fac + c, m.scratch.act.begin());
        std::copy(al, al + c, m.scratch.allow.begin());
        Search sr(p, m.scratch, false);
        sr.stop = stop;
        sr.partial = &m.partial;
        sr.below<false>(0, c);
        if (sr.aborted) return false;
        n = sr.counted;
        return true;
    }
    try {
        try {
            if (!m.narrow) m.narrow = std::make_unique<Parts<U128>>(p, m.memory->narrow, m.stats, stop, nullptr);
            m.narrow->setstop(stop);
            n = big(m.narrow->runnode(fac, al, c));
        } catch (const PartsOverflow&) {
            if (!m.wide) m.wide = std::make_unique<Parts<BigCount>>(p, m.memory->wide, m.stats, stop, nullptr);
            m.wide->setstop(stop);
            n = m.wide->runnode(fac, al, c);
            m.stats.wide = true;
        }
    } catch (const PartsStopped&) {
        return false;
    }
    return true;
}

}  // namespace lat
