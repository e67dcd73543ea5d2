// Finite posets as the lattice library sees them: any poset of a poset file
// (a lattice or not), or the order of a lattice, with its covering pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lattice/lattice.h"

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
    std::vector<std::pair<int, int>> covers() const;
};

// The posets of a poset file, read and closed by Ordanik's own reader, so
// that a file is accepted here exactly when Ordanik accepts it, except that a
// poset without a greatest or least element is kept (as not a lattice)
// instead of stopping the run. A fault in the file is a FileError with code 1
// (the message names the file and says what Ordanik would say), a file that
// cannot be read one with code 2.
std::vector<Poset> readposetfile(const std::string& path);

// The order of a lattice as a poset.
Poset posetof(const Lattice& l);

// True when text holds a line that begins with "\Poset=": a lattice table
// file (a poset file has none).
bool istablefile(const std::string& text);

}  // namespace lat
