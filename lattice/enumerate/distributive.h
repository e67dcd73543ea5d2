// The distributive lattices with up to n elements, each once up to
// isomorphism, made from the posets of their join-irreducible elements
// (distributive.cpp says why this is right, exhaustive and without repeats).
//
// The order of the distributive listing (distributive<n>_<i>): the lattices
// of n elements in increasing number k of their join-irreducible elements
// (the chain, with n - 1 of them, last); those with k join-irreducibles
// in the order their posets are made. The posets of k + 1 elements are made
// from those of k, parent by parent in their order: a parent P (numbered
// canonically, canon.h) gets a new maximal element whose strict down-set is
// a down-set D of P, the D in increasing order as binary numbers (bit e for
// element e of P); a poset isomorphic to one made before is not kept. The
// posets of 0 elements: the empty one. This order of the lattices of n
// elements does not depend on N, and is the same in every run and on any
// number of threads. The elements of a lattice, the down-sets of its poset,
// are numbered by size, then as binary numbers (0 the empty down-set, the
// greatest element all of P): a linear extension.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lattice/core/lattice.h"
#include "lattice/enumerate/classes.h"
#include "lattice/enumerate/enumerate.h"

namespace lat {

// The lattices of the classes c (distributive among them; the others are
// implied, or geometric, which leaves the Boolean lattices) with up to n
// elements. Made whole at construction, size by size: each(level) gets the
// lattices of each size 1 .. n - 1 as soon as that size is complete, stored
// (Level::first 0); the lattices of n elements are kept as posets and given
// by count() and list() as a single piece (piece 0; other pieces are empty),
// as ClassLevels gives its pieces. progress, when given, is called from the
// calling thread a few times a second (level: the size completed next;
// found: its lattices so far; parents: the posets of this round). A stop
// (platform/interrupt.h) ends the run as interrupted.
class DistributiveLevels {
public:
    DistributiveLevels(int n, ClassSet c, int threads, const std::function<void(const Level&)>& each = {},
                       const ProgressFn& progress = {});
    uint64_t pieces() const { return 1; }
    uint64_t parents(uint64_t piece) const { return piece == 0 ? 1 : 0; }
    std::vector<uint64_t> count(const std::vector<uint64_t>& pieces, const std::function<void()>& tick = {},
                                double interval = 0.25);
    std::vector<Level> list(const std::vector<uint64_t>& pieces, const std::vector<uint64_t>& first,
                            const std::function<void()>& tick = {}, double interval = 0.25);

private:
    int n_;
    std::vector<uint32_t> last_;     // the posets of the lattices of n elements, rows of each after its size
    uint64_t lastcount_ = 0;
};

// The lattice of the down-sets of a poset of k elements (k <= 31) numbered
// as a linear extension and given by its up-rows, each down-set an element,
// numbered as the listing numbers them (by size, then as binary numbers);
// its up-rows (n of them) go to rows, when given, if the lattice has at most
// 32 elements. Returns the number of down-sets, or 33 when there are more
// than 32.
int downsetlattice(int k, const uint32_t* up, std::vector<uint32_t>* rows);

}  // namespace lat
