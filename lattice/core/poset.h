// Finite posets as the lattice library sees them: any poset of a poset file
// (a lattice or not), or the order of a lattice, with its covering pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lattice/core/lattice.h"

namespace lat {

// Elements 0 .. n-1 in the order of the element list; up[a] has b when a
// lies below or at b.
struct Poset {
    std::string name;
    int n = 0;
    std::vector<std::string> names;
    std::vector<Set> up;
    bool islattice = false;  // every pair has a least upper and a greatest lower bound

    bool leq(int a, int b) const { return has(up[a], b); }
    // The covering pairs (lower, upper): a < b with nothing strictly between.
    std::vector<std::pair<int, int>> covers() const { return coveringpairs(up); }
};

// The order of a lattice as a poset.
Poset posetof(const Lattice& l);

}  // namespace lat
