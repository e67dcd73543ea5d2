/*
 * Builds and checks finite lattices stored as bitset up-sets (up[a] holds every b with a ≤ b)
 * together with n×n join and meet tables of element indices. fromorder derives both tables from
 * the order alone, and consistent checks that a filled-in Lattice keeps the order and table rules.
 * generate, sublattice and the cover routines then work on a finished lattice through leq, j and
 * m. coveringpairs reads strict up-sets as rows of 64-bit words, so it also serves orders wider
 * than one Set. Element 0 is the bottom and n - 1 the top, which atoms, coatoms and standardnames
 * rely on.
 */
#include "lattice/core/lattice.h"

#include <algorithm>
#include <bit>

namespace lat {

// An element c strictly above a is a cover unless it also lies strictly above some other element
// strictly above a; skipped gathers those strict up-sets, leaving the minimal ones. In the chain 0
// < 1 < 2, above(0) = {1, 2}, skipped = {2}, so the result is {1}.
Set Lattice::uppercovers(int a) const {
    // The rule of coveringpairs on one row.
    const Set above = up[a] & ~bit(a);
    Set skipped = 0;
    for (Set s = above; s; s &= s - 1) {
        const int c = std::countr_zero(s);
        skipped |= up[c] & ~bit(c);
    }
    return above & ~skipped;
}

// strictup holds n rows of `words` words, row a being the elements strictly above a, with bit k of
// word w standing for element w*64 + k; every set bit must name an element below n, as it is used
// as a row index. Pairs come out ordered by the lower element, then the upper.
std::vector<std::pair<int, int>> coveringpairs(int n, size_t words, const uint64_t* strictup) {
    std::vector<std::pair<int, int>> out;
    std::vector<uint64_t> skipped(words);
    for (int a = 0; a < n; ++a) {
        const uint64_t* ua = strictup + static_cast<size_t>(a) * words;
        // skipped belongs to one row and must start empty for each a.
        std::fill(skipped.begin(), skipped.end(), 0);
        for (size_t w = 0; w < words; ++w)
            for (uint64_t s = ua[w]; s; s &= s - 1) {
                // The row of the element c named by this bit.
                const uint64_t* uc = strictup + (w * 64 + std::countr_zero(s)) * words;
                for (size_t v = 0; v < words; ++v) skipped[v] |= uc[v];
            }
        for (size_t w = 0; w < words; ++w)
            for (uint64_t s = ua[w] & ~skipped[w]; s; s &= s - 1)
                out.emplace_back(a, static_cast<int>(w * 64 + std::countr_zero(s)));
    }
    return out;
}

// The diagonal bit must be cleared first: with a in its own row, a would add its whole up-set to
// skipped and get no covers at all.
std::vector<std::pair<int, int>> coveringpairs(const std::vector<Set>& up) {
    std::vector<uint64_t> strict(up.size());
    for (size_t a = 0; a < up.size(); ++a) strict[a] = up[a] & ~bit(static_cast<int>(a));
    return coveringpairs(static_cast<int>(up.size()), 1, strict.data());
}

// The lower covers of a are the b that have a among their upper covers, so this costs one
// uppercovers call per element.
Set Lattice::lowercovers(int a) const {
    Set covers = 0;
    for (int b = 0; b < n; ++b)
        if (b != a && has(uppercovers(b), a)) covers |= bit(b);
    return covers;
}

// With a single element, bottom and top coincide and there are no atoms or coatoms.
Set Lattice::atoms() const { return n > 1 ? uppercovers(0) : 0; }
Set Lattice::coatoms() const { return n > 1 ? lowercovers(n - 1) : 0; }

// Bottom is named "0" and top "1", and each inner element e takes character e - 1 of inner, so n -
// 2 must not exceed inner's length. For n = 4 the names are 0, a, b, 1.
std::vector<std::string> standardnames(int n) {
    static const std::string inner = "abcdefghijkmnopqrstuvwxyzABCDEFGHIJKLMNPQRSTUVWXYZ23456789";
    std::vector<std::string> names;
    for (int e = 0; e < n; ++e) {
        if (e == 0)
            names.emplace_back("0");
        else if (e == n - 1)
            names.emplace_back("1");
        else
            names.emplace_back(1, inner[e - 1]);
    }
    return names;
}

// Returns false as soon as some pair lacks a join or a meet; out then holds partly filled tables.
// down is the transpose of up, so the meet is found like the join: the common lower bound whose
// down-set is the whole common down-set.
bool fromorder(const std::vector<Set>& up, Lattice& out) {
    const int n = static_cast<int>(up.size());
    out.n = n;
    out.up = up;
    out.join.assign(static_cast<size_t>(n) * n, 0);
    out.meet.assign(static_cast<size_t>(n) * n, 0);
    std::vector<Set> down(n, 0);
    for (int a = 0; a < n; ++a)
        for (Set s = up[a]; s; s &= s - 1) down[std::countr_zero(s)] |= bit(a);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            // The join is the common upper bound below all the others: the
            // one whose up-set is the whole common up-set.
            const Set ub = up[a] & up[b], lb = down[a] & down[b];
            int jn = -1, mt = -1;
            // Where the numbering is a linear extension (as the enumeration's
            // is), the join is the first common upper bound and the meet the
            // last common lower bound: tried first, checked all the same.
            if (ub && up[std::countr_zero(ub)] == ub) jn = std::countr_zero(ub);
            // The index of the highest set bit of lb, the largest-numbered common lower bound.
            if (lb && down[63 - std::countl_zero(lb)] == lb) mt = 63 - std::countl_zero(lb);
            if (jn < 0)
                for (Set s = ub; s; s &= s - 1) {
                    const int c = std::countr_zero(s);
                    if (up[c] == ub) { jn = c; break; }
                }
            if (mt < 0)
                for (Set s = lb; s; s &= s - 1) {
                    const int c = std::countr_zero(s);
                    if (down[c] == lb) { mt = c; break; }
                }
            // No candidate means an empty common up- or down-set, or no least or greatest element
            // in it.
            if (jn < 0 || mt < 0) return false;
            out.join[static_cast<size_t>(a) * n + b] = static_cast<uint8_t>(jn);
            out.meet[static_cast<size_t>(a) * n + b] = static_cast<uint8_t>(mt);
        }
    // Names the caller already set are kept only when there are exactly n of them.
    if (out.names.size() != static_cast<size_t>(n)) out.names = standardnames(n);
    return true;
}


// Closes gens under join and meet in rounds: each round pairs only the elements new in the last
// round with everything found so far, because older pairs were already tried. It stops when a
// round adds nothing, and an empty gens gives an empty set.
Set generate(const Lattice& l, Set gens) {
    Set s = gens, fresh = gens;
    while (fresh) {
        Set added = 0;
        for (Set f = fresh; f; f &= f - 1) {
            const int a = std::countr_zero(f);
            for (Set t = s; t; t &= t - 1) {
                const int b = std::countr_zero(t);
                added |= bit(l.j(a, b)) | bit(l.m(a, b));
            }
        }
        fresh = added & ~s;
        s |= added;
    }
    return s;
}

// Restricts l to s, renumbered in increasing order through pos. s must be closed under j and m,
// since any element outside s has pos -1.
Lattice sublattice(const Lattice& l, Set s) {
    std::vector<int> pos(l.n, -1), elems;
    for (Set t = s; t; t &= t - 1) {
        pos[std::countr_zero(t)] = static_cast<int>(elems.size());
        elems.push_back(std::countr_zero(t));
    }
    Lattice r;
    r.name = l.name;
    r.n = static_cast<int>(elems.size());
    r.up.assign(r.n, 0);
    r.join.assign(static_cast<size_t>(r.n) * r.n, 0);
    r.meet.assign(static_cast<size_t>(r.n) * r.n, 0);
    for (int a = 0; a < r.n; ++a) {
        r.names.push_back(l.names[elems[a]]);
        for (int b = 0; b < r.n; ++b) {
            if (l.leq(elems[a], elems[b])) r.up[a] |= bit(b);
            r.join[static_cast<size_t>(a) * r.n + b] = static_cast<uint8_t>(pos[l.j(elems[a], elems[b])]);
            r.meet[static_cast<size_t>(a) * r.n + b] = static_cast<uint8_t>(pos[l.m(elems[a], elems[b])]);
        }
    }
    return r;
}

// Checks the sizes, that up is reflexive, antisymmetric and transitive with 0 at the bottom and n
// - 1 at the top, and that the tables hold least upper and greatest lower bounds.
bool consistent(const Lattice& l) {
    const int n = l.n;
    if (n < 1 || n > maxsize || static_cast<int>(l.up.size()) != n || static_cast<int>(l.names.size()) != n ||
        l.join.size() != static_cast<size_t>(n) * n || l.meet.size() != static_cast<size_t>(n) * n)
        return false;
    for (int a = 0; a < n; ++a) {
        if (!l.leq(a, a) || !l.leq(0, a) || !l.leq(a, n - 1)) return false;
        // No bits beyond the n elements.
        if ((l.up[a] & ~l.all()) != 0) return false;
        for (Set s = l.up[a]; s; s &= s - 1) {
            const int b = std::countr_zero(s);
            // Antisymmetry: b above a and below a means b = a.
            if (b != a && l.leq(b, a)) return false;
            // Transitivity: everything above b must also be above a.
            if ((l.up[b] & ~l.up[a]) != 0) return false;
        }
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const int jn = l.j(a, b), mt = l.m(a, b);
            if (jn >= n || mt >= n) return false;
            // jn is the least upper bound exactly when its up-set is the whole common up-set.
            if ((l.up[a] & l.up[b]) != l.up[jn]) return false;
            for (int c = 0; c < n; ++c)
                if ((l.leq(c, a) && l.leq(c, b)) != l.leq(c, mt)) return false;
            if (!l.leq(mt, a) || !l.leq(mt, b)) return false;
        }
    return true;
}

}  // namespace lat
