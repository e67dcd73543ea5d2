// The properties of one finite lattice (lattice/properties/): its numbers
// (size, length, width, irreducible elements, automorphisms, congruences,
// sublattices) and its properties (distributive, modular, semidistributive,
// bounded, planar, ...), each "no" with a witness that is checked against the
// definition before it is handed out. It relies on the lattice core
// (lattice/core/) and the standard library, and knows no program and no
// file format.
//
// A lattice here may have any number of elements (the generated lattice L
// of a free count has thousands), so it is kept as tables of element
// numbers rather than as the 64-bit element sets of lat::Lattice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lattice/core/lattice.h"

namespace lat {

// A finite lattice of any size. Elements are numbered 0 .. n-1, 0 the least
// and n-1 the greatest; join and meet are flat n x n tables.
struct AnyLattice {
    std::string name;
    int n = 0;
    std::vector<std::string> names;          // element names (may be empty)
    std::vector<uint32_t> join, meet;        // [a * n + b]
    std::vector<std::vector<int>> upper, lower;  // upper and lower covers of each element

    uint32_t j(int a, int b) const { return join[static_cast<size_t>(a) * n + b]; }
    uint32_t m(int a, int b) const { return meet[static_cast<size_t>(a) * n + b]; }
    bool leq(int a, int b) const { return j(a, b) == static_cast<uint32_t>(b); }
    int bottom() const { return 0; }
    int top() const { return n - 1; }
};

// The same lattice with the covers filled in.
AnyLattice anylattice(const Lattice& l);
// A lattice given by its join and meet tables (0 least, n-1 greatest); the
// covers are computed. False when the tables are not those of a lattice.
bool anylattice(int n, std::vector<uint32_t> join, std::vector<uint32_t> meet, AnyLattice& out);

// A witness of a "no": roles with the elements that play them, in the order
// a reader follows them ("pentagon": 0, a, b, c, 1; "cycle": j1, j2, j3, j1;
// "congruence": the two elements whose principal congruence it is ...), and
// one sentence that says what they show, with the element numbers written
// as {k} so that a program can put names in.
struct Witness {
    std::string text;
    std::vector<std::pair<std::string, std::vector<int>>> roles;
};

// The answer for one property: holds, or not with a witness where the
// property has a natural one, or skipped (too large to decide here; why).
struct PropertyAnswer {
    std::string name;  // "distributive", "lower-semimodular", ... (propertynames())
    enum class State { yes, no, skipped } state = State::yes;
    std::optional<Witness> witness;
    std::string skipped;  // why, when skipped
};

// A number of the lattice, or skipped (why).
struct NumberAnswer {
    std::string name;  // "size", "length", "width", "covering-pairs", ...
    std::optional<uint64_t> value;
    double bigvalue = 0;   // the automorphism group's order when it passes 2^64
    std::string digits;    // every decimal digit of a value that passes 2^64 (value is then empty)
    std::string skipped;
    // Elements the number speaks of, where a reader wants them (the atoms of
    // the congruence lattice as covering pairs whose principal congruences
    // they are, the monolith's pair, ...).
    std::vector<std::pair<std::string, std::vector<int>>> detail;
};

// The property names, in the order they are printed: distributive, modular,
// semimodular, lower-semimodular, graded, geometric, atomistic, coatomistic,
// complemented, uniquely-complemented, relatively-complemented,
// sectionally-complemented, pseudocomplemented, dually-pseudocomplemented,
// stone, boolean, join-semidistributive, meet-semidistributive,
// semidistributive, lower-bounded, upper-bounded, bounded, splitting,
// simple, subdirectly-irreducible, planar, dismantlable, self-dual, chain.
const std::vector<std::string>& propertynames();

// Bounds past which the costly parts are skipped (and said to be).
struct DescribeLimits {
    int sublattices = 0;   // count sublattices only up to this many elements (0: the default)
    int exponential = 0;   // decide exponential properties only up to this many elements (0: the default)
};

// The numbers of l, in the order they are printed: size, length, width,
// covering-pairs, atoms, coatoms, join-irreducibles, meet-irreducibles,
// doubly-irreducibles, automorphisms, congruences (with the atoms of the
// congruence lattice, and the monolith when there is one, as detail),
// sublattices. Fast (near the square of the size) but for the automorphisms
// and congruences of a very symmetric or very wide lattice, which are
// skipped past a bound of work, and the sublattices, counted up to
// limits.sublattices elements (numbersublattices when 0).
std::vector<NumberAnswer> numbers(const AnyLattice& l, const DescribeLimits& limits = {});
constexpr int numbersublattices = 20;

struct Description {
    std::vector<NumberAnswer> numbers;
    std::vector<PropertyAnswer> properties;
};

// Every number and property of l; only those named in `only` when it is not
// empty. Each witness is checked against the definition (checkwitness)
// before it is returned.
Description describe(const AnyLattice& l, const DescribeLimits& limits = {},
                     const std::vector<std::string>& only = {});

// One property of l (a name of propertynames()).
PropertyAnswer decide(const AnyLattice& l, const std::string& property, const DescribeLimits& limits = {});

// True when w shows, by the definition, that l lacks the property.
bool checkwitness(const AnyLattice& l, const std::string& property, const Witness& w);

// The witness's sentence with each {k} replaced by the name of element k
// (its number where names has none).
std::string witnesstext(const Witness& w, const std::vector<std::string>& names);

// The covers of l computed from its join table (for tables known to be a
// lattice's, without the checks of anylattice()).
void fillcovers(AnyLattice& l);

// For many small lattices at a time (the classes of an enumeration): a
// property by its place in propertynames() (-1 for an unknown name), and
// whether l has it, without a witness. The Lattice form decides the costly
// ones on its rows of element sets and reuses one conversion per thread
// for the others; every property of a Lattice is decided. On an
// AnyLattice, a property that decide() would skip counts as not held.
int propertyindex(const std::string& name);
bool holds(const Lattice& l, int property);
bool holds(const AnyLattice& l, int property);

}  // namespace lat
