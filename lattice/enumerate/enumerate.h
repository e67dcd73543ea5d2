// The enumeration (lattice/enumerate/): every lattice up to a size, each once
// up to isomorphism, listed or counted, whole or by pieces of grandparents
// for parts, checkpoints and shared counts (this file is all of it). It
// relies on the lattice core (lattice/core/lattice.h, canon.h for canonical
// copies and automorphisms, workerpool.h for the threads) and on nothing
// else of the library; the equations use it for "every lattice with at
// most N elements".
//
// Every finite lattice with a given number of elements, each exactly once up
// to isomorphism, in latkit's fixed order.
//
// latkit's order of the lattices with n elements (L<n>_1, L<n>_2, ...):
// L1_1 is the one-element lattice, L2_1 the two-element chain. For n >= 3 the
// lattices of n elements are the children of those of n - 1 elements, taken
// parent by parent in the parent's order; the children of one parent come in
// increasing order of the up-set U of the new atom's upper covers, read as a
// binary number with bit e for element e of the parent's canonical copy. A
// lattice is the child of exactly one parent (see enumerate.cpp); when
// several up-sets of one parent give it, the first one counts. Every lattice
// is stored as its canonical copy (canon.h), with elements 0, a, b, ..., 1.
// The order is the same in every run and on any number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lattice/core/lattice.h"

namespace lat {

// The enumeration keeps an element set of a lattice in 32 bits.
constexpr int maxenumerate = 32;

// Where the work on one size stands: parents done of all, lattices found so far.
struct EnumProgress {
    int level = 0;
    uint64_t parentsdone = 0, parentstotal = 0, found = 0;
    double seconds = 0;  // since the level began
    bool done = false;   // the last report of the level
};
using ProgressFn = std::function<void(const EnumProgress&)>;

// All lattices of n elements in latkit's order, as the up-rows of their
// canonical copies (n rows each), or only their number; or a run of
// consecutive ones of them, the first being L<n>_<first+1>.
struct Level {
    int n = 0;
    uint64_t count = 0;
    bool stored = false;
    std::vector<uint32_t> rows;
    uint64_t first = 0;  // the index among all lattices of n elements of lattice 0
    // Lattice i (from 0), named L<n>_<first+i+1>, elements 0, a, b, ..., 1.
    Lattice lattice(uint64_t i) const;
};

// The work of a level in pieces, the same on every machine and in every
// run: the parents (the lattices of n - 1 elements, in latkit's order) are
// cut into levelpieces(parents) runs of consecutive parents, piece k being
// parents levelpiece(k) .. levelpiece(k + 1) - 1. The threads take pieces
// in turn; a count cut into M parts does in part R the pieces k with
// k mod M = R (the parts are disjoint, together they are the whole, and
// part R of M is parts R and R + M of 2M); a checkpoint records pieces; the
// processes of a distributed run share them (LastLevel).
constexpr uint64_t maxlevelpieces = uint64_t{1} << 16;
uint64_t levelpieces(uint64_t parents);
uint64_t levelpiece(uint64_t parents, uint64_t k);

// Calls each(level) for n = 1, 2, ..., maxn in turn. Only two levels are kept
// at a time; level maxn is only counted unless storelast. threads >= 1;
// progress, when given, is called from the calling thread a few times a
// second while a level is computed, and once at its end.
void enumeratelevels(int maxn, int threads, bool storelast, const std::function<void(const Level&)>& each,
                     const ProgressFn& progress = {});

// The lattices of n elements counted or listed piece by piece, on demand:
// the levels up to n - depth are enumerated once (each(level) is called for
// them), then count() counts the lattices of n elements that grow from any
// pieces of the lattices of n - depth elements, as a distributed run hands
// them out, and list() lists them as the whole level has them.
//
// With depth 1 the pieces are runs of parents. With depth 2 (counting
// only, n >= 4) they are runs of grandparents: a piece makes the children
// of its grandparents as the stored level n - 1 would have them, and counts
// their children. The lattices of n - 1 elements are then neither made
// by every process of a distributed run nor held in memory whole (the
// lattices of 17 elements need those of 15 stored, not of 16).
class LastLevel {
public:
    LastLevel(int n, int threads, const std::function<void(const Level&)>& each = {}, const ProgressFn& progress = {},
              int depth = 1);
    int depth() const { return depth_; }
    uint64_t pieces() const { return levelpieces(parents_.count); }
    // The lattices of n - depth elements in a piece.
    uint64_t parents(uint64_t piece) const {
        return levelpiece(parents_.count, piece + 1) - levelpiece(parents_.count, piece);
    }
    // The lattices of each piece of the list; tick, when given, is called
    // from the calling thread every interval seconds meanwhile. A stop
    // (platform/interrupt.h) ends the run as interrupted. With depth 2,
    // middle (when given) gets the lattices of n - 1 elements of each piece.
    std::vector<uint64_t> count(const std::vector<uint64_t>& pieces, const std::function<void()>& tick = {},
                                double interval = 0.25, std::vector<uint64_t>* middle = nullptr);
    // The same, each lattice counted in the piece whose listing (list())
    // has it. count() finds the parent of a lattice by a rule of its own
    // that is cheaper to test, so its pieces may share the lattices out
    // otherwise (not its totals); this count takes the stored levels' rule
    // (nauty on every child whose new atom ties with an old one) and gives
    // the numbers of the lattices of N elements in latkit's order. Depth 1.
    std::vector<uint64_t> countaslisted(const std::vector<uint64_t>& pieces, const std::function<void()>& tick = {},
                                        double interval = 0.25);
    // The lattices of each piece of the list, stored as the whole level
    // stores them (the children of the piece's parents, in latkit's order):
    // a Level per piece, first[i] being the index among all lattices of n
    // elements of the first lattice of pieces[i]. tick and a stop as for
    // count. Depth 1.
    std::vector<Level> list(const std::vector<uint64_t>& pieces, const std::vector<uint64_t>& first,
                            const std::function<void()>& tick = {}, double interval = 0.25);

private:
    std::vector<uint64_t> countpieces(const std::vector<uint64_t>& pieces, bool storedatom,
                                      const std::function<void()>& tick, double interval,
                                      std::vector<uint64_t>* middle);
    int n_;
    int threads_;
    int depth_;
    Level parents_;
};

// Every lattice of n elements, named, in latkit's order.
std::vector<Lattice> alllattices(int n, int threads = 2);


// The i such that l is isomorphic to L<n>_i. The catalogue of n elements is
// computed on first use and kept (meant for n up to about 10).
int catalogueindex(const Lattice& l);

}  // namespace lat
