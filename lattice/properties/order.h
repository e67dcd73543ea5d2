// What the properties of one lattice share (lattice/properties/, not for
// other folders): the lattice read in its own order or in the dual order
// (View), element sets of any size as rows of 64-bit words (Bits), and the
// pieces several properties are decided with: the join-dependency relation
// of the join-irreducibles, principal congruences, covers by definition.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "lattice/properties/properties.h"

namespace lat::props {

// A lattice read as it is or upside down. The elements keep their numbers,
// so a witness found in the dual order names the lattice's own elements.
struct View {
    const AnyLattice* l;
    bool dual = false;

    int n() const { return l->n; }
    int bottom() const { return dual ? l->n - 1 : 0; }
    int top() const { return dual ? 0 : l->n - 1; }
    int j(int a, int b) const { return static_cast<int>(dual ? l->m(a, b) : l->j(a, b)); }
    int m(int a, int b) const { return static_cast<int>(dual ? l->j(a, b) : l->m(a, b)); }
    bool leq(int a, int b) const { return dual ? l->leq(b, a) : l->leq(a, b); }
    const std::vector<int>& up(int a) const { return dual ? l->lower[a] : l->upper[a]; }
    const std::vector<int>& down(int a) const { return dual ? l->upper[a] : l->lower[a]; }
    bool covers(int a, int b) const;  // a ≺ b, from the cover lists
    bool joinirreducible(int a) const { return down(a).size() == 1; }
};

// Rows of bits: row r of `words` 64-bit words.
struct Bits {
    size_t words = 0;
    std::vector<uint64_t> w;
    Bits() = default;
    Bits(size_t rows, size_t bits) : words((bits + 63) / 64), w(rows * words, 0) {}
    uint64_t* row(size_t r) { return w.data() + r * words; }
    const uint64_t* row(size_t r) const { return w.data() + r * words; }
    void set(size_t r, size_t b) { row(r)[b >> 6] |= uint64_t{1} << (b & 63); }
    bool test(size_t r, size_t b) const { return (row(r)[b >> 6] >> (b & 63)) & 1; }
};

// The elements in an order in which each comes after all below it.
std::vector<int> upward(const View& v);

// b covers a, by the definition: a < b and nothing lies strictly between.
bool coversbydefinition(const AnyLattice& l, int a, int b);

// The join-irreducible elements of the view and the join-dependency
// relation D among them: p D q when p != q and p ≤ q ∨ x, p ≰ q_* ∨ x for
// some x (q_* the lower cover of q). row(i) of `d` has bit k when
// ji[i] D ji[k].
struct Dependency {
    std::vector<int> ji;     // the join-irreducibles
    std::vector<int> index;  // index[e]: the place of e in ji, or -1
    Bits d;
};
Dependency dependency(const View& v);
// An x that shows p D q (or -1).
int dependencywitness(const View& v, int p, int q);
// A cycle of D (its join-irreducibles, the first repeated at the end), or
// empty when there is none.
std::vector<int> dependencycycle(const Dependency& dep);
// The strong components of D: comp[i] for ji[i], numbered 0 .. count-1.
int components(const Dependency& dep, std::vector<int>& comp);

// con(a, b): block[e] the representative of e's block.
std::vector<int> principalcongruence(const AnyLattice& l, int a, int b);

// The costlier properties of a Lattice (at most 60 elements) on its rows of
// element sets (small.cpp): 1 or 0, or -1 when this way does not decide it.
int smallholds(const Lattice& l, int property);

// The elements in an order in which each comes after its lower covers (a
// linear extension, read off the covers).
std::vector<int> linearorder(const AnyLattice& l);

// "{k}" for element k.
inline std::string el(int k) { return "{" + std::to_string(k) + "}"; }

}  // namespace lat::props
