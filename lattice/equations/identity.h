// Whether an identity s = t (or an inequality s <= t, s >= t) holds in every
// lattice of a finite set K, and so in the variety that K generates.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/core/lattice.h"
#include "lattice/equations/term.h"

namespace lat {

struct IdentityResult {
    bool holds = true;
    // When it fails: the first lattice of K where it does (its place in K),
    // the first assignment there in lexicographic order of the values
    // (variables in the order of the equation's vars), and the values of the
    // two sides under it.
    int lattice = -1;
    std::vector<int> values;
    int left = -1, right = -1;
    uint64_t assignments = 0;  // assignments evaluated
};

// Tries every assignment of the variables in every lattice of K, in the
// order of K.
IdentityResult checkidentity(const Equation& e, const std::vector<Lattice>& K);
IdentityResult checkidentity(const Equation& e, const Lattice& l);

}  // namespace lat
