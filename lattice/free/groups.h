// The counter by independent parts (groups.cpp says what it computes and
// why it is right), shared by the count of the whole product
// (PairwiseProduct::countparts) and the count of pieces
// (PairwiseProduct::PieceCounter), and the cache of groups the counters of
// one run share among their threads. Internal to the lattice library.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "lattice/free/pairwise.h"

namespace lat {

struct PartsOverflow {};  // a count past 2^128 in the 128-bit counter
struct PartsStopped {};   // the time limit or an interruption

using U128 = Count128;

// The counts of groups met so far, under their keys (groups.cpp), shared by
// any number of threads: the table is cut into shards by the key's hash,
// each with its own lock, its own open table and its own store of keys.
// When the whole passes its memory bound, the shard that would grow is
// emptied (only speed suffers: a count not found is counted again).
template <class C>
class GroupCache {
public:
    explicit GroupCache(size_t memorybytes);
    ~GroupCache();
    GroupCache(const GroupCache&) = delete;
    GroupCache& operator=(const GroupCache&) = delete;

    // The count kept under key (len words, hash h), if any.
    bool find(const uint64_t* key, size_t len, uint64_t h, C& value);
    void store(const uint64_t* key, size_t len, uint64_t h, const C& value);

    // The totals below are brought up to date by settle() (stores add to
    // them in steps).
    void settle();
    size_t entries() const { return entries_.load(std::memory_order_relaxed); }
    size_t mostentries() const { return most_.load(std::memory_order_relaxed); }
    size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
    size_t mostbytes() const { return mostbytes_.load(std::memory_order_relaxed); }
    uint64_t clears() const { return clears_.load(std::memory_order_relaxed); }

private:
    struct Shard;
    // 1,024 shards: each table stays small, so that doubling one (under its
    // lock) is short and rarely met by another thread, and the heap reuses
    // the memory of the tables it outgrew instead of mapping fresh pages
    // (with 64 shards, two threads counted FD(7) 1.25 times as fast as one,
    // with 1,024 about 1.5 times).
    static constexpr int shardbits = 10;
    void flush(Shard& s);
    std::unique_ptr<Shard[]> shards_;
    size_t bound_;  // bytes a shard may take
    std::atomic<size_t> entries_{0}, most_{0}, bytes_{0}, mostbytes_{0};
    std::atomic<uint64_t> clears_{0};
};

// The counter for one count type C (U128 or BigCount). One per thread; the
// cache may be shared.
template <class C>
class Parts {
public:
    Parts(const PairwiseProduct& p, GroupCache<C>& cache, PairwiseProduct::PartsResult& r,
          const std::atomic<bool>* stop, std::atomic<double>* share);
    ~Parts();

    // |L|; throws PartsOverflow (128 bits) or PartsStopped.
    C run();

    // The count below a node of the search: its c open factors fac (each
    // with two allowed values or more) and their allowed sets al. Throws
    // PartsOverflow or PartsStopped.
    C runnode(const int* fac, const Set* al, int c);

    // The flag that stops the counts (polled every few thousand groups).
    void setstop(const std::atomic<bool>* stop) { stop_ = stop; }

    // The lower bound of a stopped count.
    BigCount lowerbound() const;

    // The cut into pieces (PairwiseProduct::pieces): loadnode puts a node
    // (its c open factors and their allowed sets) at the front of the
    // arenas, in the order of factor numbers (nodefactors, nodeallowed),
    // with its bound pairs; cutfactor then gives the place of the factor to
    // branch on there.
    int loadnode(const int* fac, const Set* al, int c);
    int cutfactor(int c);
    const int* nodefactors() const { return fac_.data(); }
    const Set* nodeallowed() const { return al_.data(); }

private:
    struct Statics;
    C start(int c);
    C components(size_t at, int c, size_t adjat, int words, int depth);
    C group(size_t at, int c, size_t adjat, int words, int depth);
    C direct(const int* fac, const Set* al, int c) const;
    int makechild(size_t at, int c, size_t adjat, int w, int b, int v, size_t cat, size_t cadj);
    bool boundpair(int u, Set au, int v, Set av) const;
    void room(size_t end);
    void poll();
    size_t makekey(const int* fac, const Set* al, int c, uint64_t* key) const;

    const PairwiseProduct& p_;
    GroupCache<C>& cache_;
    PairwiseProduct::PartsResult& r_;
    const std::atomic<bool>* stop_;
    std::atomic<double>* share_;
    int nf_, words_;
    std::vector<uint64_t> bound_;  // [i * words_ + j / 64]: R_ij is not all of P_i x P_j
    std::vector<int> width_;       // |P_i|
    std::vector<int> rank_;        // [i * 64 + a]: the place of a in P_i
    // The arenas of the recursion: factors, allowed sets and the bound
    // pairs (a row of bits per factor, over the places in the list).
    std::vector<int> fac_;
    std::vector<Set> al_;
    std::vector<uint64_t> adj_;
    std::vector<uint64_t> keys_;
    size_t top_ = 0, adjtop_ = 0;
    std::vector<int> place_;       // scratch: a place in a list -> its place in a child or group
    std::vector<char> changed_;    // scratch: the child's allowed set was narrowed
    std::vector<uint64_t> seen_;   // scratch: the places already in a group
    std::vector<int> queue_;       // scratch: the places of a group found so far
    std::vector<std::vector<std::array<size_t, 4>>> copies_;  // per depth: the groups copied out
    std::vector<std::pair<int, int>> path_;  // per depth: the value under way and the number of values
    C rootdone_{1}, rootpartial_{0};

};

}  // namespace lat
