// Generated sublattices, homomorphisms, isomorphisms.
//
// Isomorphisms come from the canonical labellings (canon.h): an order
// isomorphism between lattices is a lattice isomorphism, and two orders are
// isomorphic exactly when their canonical copies are equal.
#include "lattice/core/morphism.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <stdexcept>

#include "lattice/core/canon.h"

namespace lat {

Generated generatedby(const Lattice& l, int x, int y, int z) { return generatedby(l, std::vector<int>{x, y, z}); }

// Collects the generated sublattice in g.elems in discovery order: the generators first, then each
// new meet and join. The loop runs over the growing list, so every pair of collected elements is
// tried, and h ≤ k covers both orders. places holds each generator's position, and repeated
// generators share one position.
Generated generatedby(const Lattice& l, const std::vector<int>& gens) {
    Generated g;
    std::vector<int> place(l.n, -1);
    auto add = [&](int e) {
        if (place[e] < 0) {
            place[e] = static_cast<int>(g.elems.size());
            g.elems.push_back(e);
        }
        return place[e];
    };
    for (int e : gens) g.places.push_back(add(e));
    // Missing generators default to position 0.
    g.x = g.places.size() > 0 ? g.places[0] : 0;
    g.y = g.places.size() > 1 ? g.places[1] : 0;
    g.z = g.places.size() > 2 ? g.places[2] : 0;
    for (size_t k = 0; k < g.elems.size(); ++k)
        for (size_t h = 0; h <= k; ++h) {
            add(l.m(g.elems[k], g.elems[h]));
            add(l.j(g.elems[k], g.elems[h]));
        }
    // The key holds the size, the generator positions and the meet and join tables over the
    // discovery numbering. It depends only on those positions, never on the element numbers in l.
    const size_t s = g.elems.size();
    g.key.reserve(1 + gens.size() + 2 * s * s);
    g.key.push_back(static_cast<char>(s));
    for (int p : g.places) g.key.push_back(static_cast<char>(p));
    for (size_t k = 0; k < s; ++k)
        for (size_t h = 0; h < s; ++h) {
            g.key.push_back(static_cast<char>(place[l.m(g.elems[k], g.elems[h])]));
            g.key.push_back(static_cast<char>(place[l.j(g.elems[k], g.elems[h])]));
        }
    return g;
}

bool isimage(const Lattice& a, int x, int y, int z, const Lattice& b, int x2, int y2, int z2) {
    return isimage(a, std::vector<int>{x, y, z}, b, std::vector<int>{x2, y2, z2});
}

// Maps a's generated elements into b, starting from gens[g] → gens2[g] and following meets and
// joins in the same discovery order. It returns false once an element would need two images; true
// means the map preserves meets and joins on the sublattice gens generates. gens2 needs at least
// gens.size() entries.
bool isimage(const Lattice& a, const std::vector<int>& gens, const Lattice& b, const std::vector<int>& gens2) {
    std::vector<int> to(a.n, -1);
    std::vector<int> seen;
    auto add = [&](int p, int q) {
        if (to[p] < 0) {
            to[p] = q;
            seen.push_back(p);
            return true;
        }
        return to[p] == q;
    };
    for (size_t g = 0; g < gens.size(); ++g)
        if (!add(gens[g], gens2[g])) return false;
    for (size_t k = 0; k < seen.size(); ++k)
        for (size_t h = 0; h <= k; ++h) {
            const int p = seen[k], q = seen[h];
            if (!add(a.m(p, q), b.m(to[p], to[q])) || !add(a.j(p, q), b.j(to[p], to[q]))) return false;
        }
    return true;
}

std::vector<int> isomorphism(const Lattice& a, const Lattice& b) {
    if (a.n != b.n) return {};
    // Isomorphic lattices have the same canonical copy; then element e of a
    // and the element of b at e's canonical position correspond.
    Canon ca, cb;
    // One down buffer serves both lattices in turn.
    Set down[maxsize];
    downrows(a.n, a.up.data(), down);
    canonise(a.n, a.up.data(), down, ca);
    downrows(b.n, b.up.data(), down);
    canonise(b.n, b.up.data(), down, cb);
    // Equal sizes but different canonical rows: not isomorphic, so an empty map is returned.
    if (!std::equal(ca.rows, ca.rows + a.n, cb.rows)) return {};
    std::vector<int> iso(a.n);
    // iso[e] is the element of b at e's canonical position.
    for (int e = 0; e < a.n; ++e) iso[e] = cb.lab[ca.pos[e]];
    return iso;
}

// Returns a generating set of least size, in increasing order. Doubly irreducible elements lie in
// every generating set, so they are forced. Subsets of the rest are then tried in growing size,
// and the first one that generates the whole lattice wins; the cost grows exponentially with rest.
std::vector<int> smallestgenerators(const Lattice& m) {
    if (m.n <= 1) return {0};
    // Doubly irreducible elements come from no join or meet of others.
    std::vector<int> must, rest;
    for (int e = 0; e < m.n; ++e) {
        const Set lo = m.lowercovers(e), up = m.uppercovers(e);
        // At most one lower cover and not the bottom: e is the join of no two other elements.
        const bool joinirr = e != m.bottom() && (lo & (lo - 1)) == 0;
        const bool meetirr = e != m.top() && (up & (up - 1)) == 0;
        (joinirr && meetirr ? must : rest).push_back(e);
    }
    Set base = 0;
    for (int e : must) base |= bit(e);
    const int r = static_cast<int>(rest.size());
    for (int extra = 0; extra <= r; ++extra) {
        // The extra-element subsets of rest in lexicographic order.
        std::vector<int> pick(extra);
        std::iota(pick.begin(), pick.end(), 0);
        for (;;) {
            Set s = base;
            for (int p : pick) s |= bit(rest[p]);
            if (s != 0 && generate(m, s) == m.all()) {
                std::vector<int> gens;
                for (int e = 0; e < m.n; ++e)
                    if (has(s, e)) gens.push_back(e);
                return gens;
            }
            // Next combination: bump the rightmost index below its ceiling r - extra + i and reset
            // the tail after it. For r = 4, extra = 2 the picks run {0,1}, {0,2}, {0,3}, {1,2},
            // {1,3}, {2,3}; for extra = 0, i = -1 ends after one try.
            int i = extra - 1;
            while (i >= 0 && pick[i] == r - extra + i) --i;
            if (i < 0) break;
            ++pick[i];
            for (int k = i + 1; k < extra; ++k) pick[k] = pick[k - 1] + 1;
        }
    }
    // Reached only when even the whole set fails to generate m.
    throw std::logic_error("smallestgenerators: the whole lattice does not generate itself");
}

}  // namespace lat
