// Counting a subdirect product through its projections onto pairs of
// factors, for the all-subsets runs that print only counts: varnel's
// lattices and factors handed to the lattice library's pairwise engine
// (lattice/free/pairwise.h), which explains why the count is right.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lattice/free/pairwise.h"
#include "state.h"

namespace varnel {

struct Pairwise {
    int32_t nf = 0;
    // Least and greatest element of each factor's projection (element
    // numbers from 1, as in the store).
    uint8_t bottom[maxdirfacts + 1] = {}, top[maxdirfacts + 1] = {};
    // The lattices that the factors use, as the engine takes them (it keeps
    // pointers to them), the engine, and its working memory.
    std::vector<lat::Lattice> lattices;
    std::unique_ptr<lat::PairwiseProduct> product;
    mutable lat::PairwiseProduct::Scratch scratch;
};

// True when every lattice that a factor uses is a lattice whose join and
// meet tables are complete and are the joins and meets of its order, with
// its least element first and its greatest last, and there are at most 30
// factors: then products can be counted pairwise.
bool pairwiseapplies(const Store& st, const Factors& facts);

void preparepairwise(const Store& st, const Factors& facts, Pairwise& pw);

// |L| for the factors in s (bit i - 1 for factor i), counted up to cap (a
// count that reaches cap gives cap).
int64_t countelements(const Pairwise& pw, uint64_t s, int64_t cap);
int32_t countatoms(const Pairwise& pw, uint64_t s);
int32_t countcoatoms(const Pairwise& pw, uint64_t s);

}  // namespace varnel
