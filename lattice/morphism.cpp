// Generated sublattices, homomorphisms, isomorphisms.
//
// Isomorphisms are found by backtracking over the elements of a in their
// order (a linear extension), each mapped to an unused element of b with the
// same numbers of elements above and below and of upper and lower covers,
// and related to every element mapped before exactly as its preimage is. An
// order isomorphism between lattices is a lattice isomorphism.
#include "lattice/morphism.h"

#include <bit>
#include <functional>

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

namespace {

struct Profile {
    int above, below, ucovers, lcovers;
    bool operator==(const Profile&) const = default;
};

std::vector<Profile> profiles(const Lattice& l) {
    std::vector<Profile> p(l.n);
    std::vector<int> below(l.n, 0);
    for (int a = 0; a < l.n; ++a)
        for (Set s = l.up[a]; s; s &= s - 1) ++below[std::countr_zero(s)];
    std::vector<int> lcovers(l.n, 0);
    std::vector<Set> uc(l.n);
    for (int a = 0; a < l.n; ++a) {
        uc[a] = l.uppercovers(a);
        for (Set s = uc[a]; s; s &= s - 1) ++lcovers[std::countr_zero(s)];
    }
    for (int a = 0; a < l.n; ++a)
        p[a] = {std::popcount(l.up[a]), below[a], std::popcount(uc[a]), lcovers[a]};
    return p;
}

// Calls found(f) for every isomorphism f from a onto b until it returns false.
void isomorphisms(const Lattice& a, const Lattice& b, const std::function<bool(const std::vector<int>&)>& found) {
    if (a.n != b.n) return;
    const auto pa = profiles(a), pb = profiles(b);
    std::vector<int> f(a.n, -1);
    Set used = 0;
    bool go = true;
    std::function<void(int)> extend = [&](int e) {
        if (!go) return;
        if (e == a.n) {
            go = found(f);
            return;
        }
        for (int c = 0; c < b.n && go; ++c) {
            if (has(used, c) || !(pa[e] == pb[c])) continue;
            bool fits = true;
            for (int d = 0; d < e && fits; ++d)
                fits = a.leq(d, e) == b.leq(f[d], c) && a.leq(e, d) == b.leq(c, f[d]);
            if (!fits) continue;
            f[e] = c;
            used |= bit(c);
            extend(e + 1);
            used &= ~bit(c);
            f[e] = -1;
        }
    };
    extend(0);
}

}  // namespace

std::vector<int> isomorphism(const Lattice& a, const Lattice& b) {
    std::vector<int> iso;
    isomorphisms(a, b, [&](const std::vector<int>& f) {
        iso = f;
        return false;
    });
    return iso;
}

std::vector<std::vector<int>> automorphisms(const Lattice& l) {
    std::vector<std::vector<int>> all;
    std::vector<int> id(l.n);
    for (int e = 0; e < l.n; ++e) id[e] = e;
    all.push_back(id);
    isomorphisms(l, l, [&](const std::vector<int>& f) {
        if (f != id) all.push_back(f);
        return true;
    });
    return all;
}

bool ishomomorphism(const Lattice& a, const Lattice& b, const std::vector<int>& f) {
    if (static_cast<int>(f.size()) != a.n) return false;
    for (int e : f)
        if (e < 0 || e >= b.n) return false;
    for (int p = 0; p < a.n; ++p)
        for (int q = 0; q < a.n; ++q)
            if (f[a.j(p, q)] != b.j(f[p], f[q]) || f[a.m(p, q)] != b.m(f[p], f[q])) return false;
    return true;
}

}  // namespace lat
