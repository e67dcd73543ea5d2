// Generated sublattices, homomorphisms, isomorphisms.
//
// Isomorphisms come from the canonical labellings (canon.h): an order
// isomorphism between lattices is a lattice isomorphism, and two orders are
// isomorphic exactly when their canonical copies are equal.
#include "lattice/morphism.h"

#include <algorithm>
#include <bit>

#include "lattice/canon.h"

namespace lat {

Generated generatedby(const Lattice& l, int x, int y, int z) {
    Generated g;
    std::vector<int> place(l.n, -1);
    auto add = [&](int e) {
        if (place[e] < 0) {
            place[e] = static_cast<int>(g.elems.size());
            g.elems.push_back(e);
        }
        return place[e];
    };
    g.x = add(x);
    g.y = add(y);
    g.z = add(z);
    for (size_t k = 0; k < g.elems.size(); ++k)
        for (size_t h = 0; h <= k; ++h) {
            add(l.m(g.elems[k], g.elems[h]));
            add(l.j(g.elems[k], g.elems[h]));
        }
    const size_t s = g.elems.size();
    g.key.reserve(4 + 2 * s * s);
    g.key.push_back(static_cast<char>(s));
    g.key.push_back(static_cast<char>(g.x));
    g.key.push_back(static_cast<char>(g.y));
    g.key.push_back(static_cast<char>(g.z));
    for (size_t k = 0; k < s; ++k)
        for (size_t h = 0; h < s; ++h) {
            g.key.push_back(static_cast<char>(place[l.m(g.elems[k], g.elems[h])]));
            g.key.push_back(static_cast<char>(place[l.j(g.elems[k], g.elems[h])]));
        }
    return g;
}

bool isimage(const Lattice& a, int x, int y, int z, const Lattice& b, int x2, int y2, int z2) {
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
    if (!add(x, x2) || !add(y, y2) || !add(z, z2)) return false;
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
    Set down[maxsize];
    downrows(a.n, a.up.data(), down);
    canonise(a.n, a.up.data(), down, ca);
    downrows(b.n, b.up.data(), down);
    canonise(b.n, b.up.data(), down, cb);
    if (!std::equal(ca.rows, ca.rows + a.n, cb.rows)) return {};
    std::vector<int> iso(a.n);
    for (int e = 0; e < a.n; ++e) iso[e] = cb.lab[ca.pos[e]];
    return iso;
}

}  // namespace lat
