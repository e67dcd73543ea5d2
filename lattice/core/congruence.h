// Congruences of a finite lattice, its subdirectly irreducible quotients,
// and whether a finite lattice is a homomorphic image of a sublattice of
// another. The reasons are given at the top of congruence.cpp.
#pragma once

#include <vector>

#include "lattice/core/lattice.h"

namespace lat {

// A congruence of a lattice l as its blocks: block[e] is the least element
// (in l's order) of e's block. Blocks of a lattice congruence are convex
// sublattices, so each has a least element, and two congruences are equal
// exactly when their vectors are.
using Congruence = std::vector<int>;

// con(a, b): the least congruence of l in which a and b are in one block.
Congruence principalcongruence(const Lattice& l, int a, int b);

// The join of two congruences of l (the equivalence relation that their
// union generates, which is a congruence).
Congruence congruencejoin(const Lattice& l, const Congruence& p, const Congruence& q);

// The lattice l/θ. Its elements are the blocks, numbered: the block of 0
// first, the block of l's greatest element last, the others in the order of
// their least elements; each is named after its least element. elementof[e]
// is the element of the quotient that holds e of l.
struct Quotient {
    Lattice lattice;
    std::vector<int> elementof;
};
Quotient quotient(const Lattice& l, const Congruence& theta);

// A subdirectly irreducible quotient l/θ, θ the largest congruence in which
// the covering pair lower ≺ upper of l is not collapsed.
struct IrreducibleQuotient {
    int lower = 0, upper = 0;
    Congruence theta;
    Quotient q;
};

// The subdirectly irreducible quotients l/θ, one for each completely
// meet-irreducible congruence θ of l (l is a subdirect product of them),
// in the order of the first covering pair (by lower, then upper element
// number) whose principal congruence they belong to. None for a one-element
// lattice.
std::vector<IrreducibleQuotient> irreduciblequotients(const Lattice& l);

// True when q is a homomorphic image of a sublattice of l. Then, when pre is
// not null, it gets elements s1, ..., sk of l such that si -> gi extends to a
// homomorphism from the sublattice of l that they generate onto q, where
// g1, ..., gk = smallestgenerators(q) (put in *gens when gens is not null).
bool isimageofsublattice(const Lattice& q, const Lattice& l, std::vector<int>* pre = nullptr,
                         std::vector<int>* gens = nullptr);

}  // namespace lat
