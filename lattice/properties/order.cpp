// The shared pieces of the properties: covers, the join-dependency relation
// and principal congruences.
//
// The join-dependency relation D. For join-irreducibles p, q (q_* the one
// lower cover of q), p D q when p != q and some x has p ≤ q ∨ x but
// p ≰ q_* ∨ x. Row q is built by running x over the lattice: the
// join-irreducibles below q ∨ x and not below q_* ∨ x, each an and-not of
// two rows of "join-irreducibles below" (|J| / 64 words), so the whole
// relation costs n |J|^2 / 64 word operations.
//
// Principal congruences with union-find: every pair that joins two blocks is
// kept and its translations x ∨ z, x ∧ z are joined in turn (a pair already
// in one block is linked by a chain of kept pairs, whose translate links its
// translate), at most n - 1 kept pairs, each translated by the join- and
// meet-irreducibles z only.
#include "lattice/properties/order.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace lat::props {

bool View::covers(int a, int b) const {
    const std::vector<int>& u = up(a);
    return std::find(u.begin(), u.end(), b) != u.end();
}

std::vector<int> upward(const View& v) {
    const int n = v.n();
    std::vector<int> waiting(n), out;
    out.reserve(n);
    for (int a = 0; a < n; ++a) waiting[a] = static_cast<int>(v.down(a).size());
    out.push_back(v.bottom());
    for (size_t i = 0; i < out.size(); ++i)
        for (int b : v.up(out[i]))
            if (--waiting[b] == 0) out.push_back(b);
    return out;
}

bool coversbydefinition(const AnyLattice& l, int a, int b) {
    if (a == b || !l.leq(a, b)) return false;
    for (int z = 0; z < l.n; ++z)
        if (z != a && z != b && l.leq(a, z) && l.leq(z, b)) return false;
    return true;
}

Dependency dependency(const View& v) {
    const int n = v.n();
    Dependency dep;
    dep.index.assign(n, -1);
    for (int a = 0; a < n; ++a)
        if (v.joinirreducible(a)) {
            dep.index[a] = static_cast<int>(dep.ji.size());
            dep.ji.push_back(a);
        }
    const size_t k = dep.ji.size();
    // below.row(x): the join-irreducibles at or below x.
    Bits below(n, k);
    for (int x : upward(v)) {
        for (int y : v.down(x))
            for (size_t w = 0; w < below.words; ++w) below.row(x)[w] |= below.row(y)[w];
        if (dep.index[x] >= 0) below.set(x, dep.index[x]);
    }
    dep.d = Bits(k, k);
    for (size_t iq = 0; iq < k; ++iq) {
        const int q = dep.ji[iq], qs = v.down(q)[0];
        uint64_t* row = dep.d.row(iq);
        for (int x = 0; x < n; ++x) {
            const int u = v.j(q, x), s = v.j(qs, x);
            if (u == s) continue;
            const uint64_t *bu = below.row(u), *bs = below.row(s);
            for (size_t w = 0; w < below.words; ++w) row[w] |= bu[w] & ~bs[w];
        }
        row[iq >> 6] &= ~(uint64_t{1} << (iq & 63));
    }
    // Transpose: bit q of row p when p D q.
    Bits t(k, k);
    for (size_t iq = 0; iq < k; ++iq)
        for (size_t ip = 0; ip < k; ++ip)
            if (dep.d.test(iq, ip)) t.set(ip, iq);
    dep.d = std::move(t);
    return dep;
}

int dependencywitness(const View& v, int p, int q) {
    const int qs = v.down(q)[0];
    for (int x = 0; x < v.n(); ++x)
        if (v.leq(p, v.j(q, x)) && !v.leq(p, v.j(qs, x))) return x;
    return -1;
}

std::vector<int> dependencycycle(const Dependency& dep) {
    const size_t k = dep.ji.size();
    std::vector<int> colour(k, 0), parent(k, -1);
    // Iterative depth-first search; a grey successor closes a cycle.
    for (size_t s = 0; s < k; ++s) {
        if (colour[s]) continue;
        std::vector<std::pair<int, size_t>> stack{{static_cast<int>(s), 0}};
        colour[s] = 1;
        while (!stack.empty()) {
            auto& [u, next] = stack.back();
            const uint64_t* row = dep.d.row(u);
            bool pushed = false;
            for (; next < k; ++next) {
                if (!((row[next >> 6] >> (next & 63)) & 1)) continue;
                const int w = static_cast<int>(next);
                if (colour[w] == 1) {
                    std::vector<int> cyc{dep.ji[w]};
                    for (int x = u; x != w; x = parent[x]) cyc.push_back(dep.ji[x]);
                    cyc.push_back(dep.ji[w]);
                    std::reverse(cyc.begin(), cyc.end());
                    return cyc;
                }
                if (colour[w] == 0) {
                    colour[w] = 1;
                    parent[w] = u;
                    ++next;
                    stack.push_back({w, 0});
                    pushed = true;
                    break;
                }
            }
            if (!pushed) {
                colour[stack.back().first] = 2;
                stack.pop_back();
            }
        }
    }
    return {};
}

int components(const Dependency& dep, std::vector<int>& comp) {
    // Reachability closure by rows (|J| is small next to n).
    const size_t k = dep.ji.size();
    Bits reach = dep.d;
    for (size_t i = 0; i < k; ++i) reach.set(i, i);
    for (size_t m = 0; m < k; ++m)
        for (size_t i = 0; i < k; ++i)
            if (reach.test(i, m))
                for (size_t w = 0; w < reach.words; ++w) reach.row(i)[w] |= reach.row(m)[w];
    comp.assign(k, -1);
    int count = 0;
    for (size_t i = 0; i < k; ++i) {
        if (comp[i] >= 0) continue;
        for (size_t j = i; j < k; ++j)
            if (comp[j] < 0 && reach.test(i, j) && reach.test(j, i)) comp[j] = count;
        ++count;
    }
    return count;
}

std::vector<int> principalcongruence(const AnyLattice& l, int a, int b) {
    const int n = l.n;
    // The translations by the join-irreducibles (x ↦ x ∨ z) and by the
    // meet-irreducibles (x ↦ x ∧ z) are enough: every other translation is
    // a composite of them (z a join, or meet, of such; 0 and 1 translate to
    // the identity), found from the tables.
    std::vector<int> joingens, meetgens;
    for (int z = 0; z < n; ++z) {
        const uint32_t* jr = &l.join[static_cast<size_t>(z) * n];
        const uint32_t* mr = &l.meet[static_cast<size_t>(z) * n];
        uint32_t below = 0, above = static_cast<uint32_t>(n - 1);
        bool anybelow = false, anyabove = false;
        for (int y = 0; y < n; ++y) {
            if (y == z) continue;
            if (mr[y] == static_cast<uint32_t>(y)) below = l.j(below, y), anybelow = true;    // y < z
            if (jr[y] == static_cast<uint32_t>(y)) above = l.m(above, y), anyabove = true;    // y > z
        }
        if (anybelow && below != static_cast<uint32_t>(z)) joingens.push_back(z);
        if (anyabove && above != static_cast<uint32_t>(z)) meetgens.push_back(z);
    }
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int e) {
        while (parent[e] != e) e = parent[e] = parent[parent[e]];
        return e;
    };
    std::vector<std::pair<int, int>> kept;
    auto unite = [&](int x, int y) {
        x = find(x);
        y = find(y);
        if (x == y) return;
        parent[std::max(x, y)] = std::min(x, y);
        kept.push_back({x, y});
    };
    unite(a, b);
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto [x, y] = kept[i];
        for (int z : joingens) unite(static_cast<int>(l.j(x, z)), static_cast<int>(l.j(y, z)));
        for (int z : meetgens) unite(static_cast<int>(l.m(x, z)), static_cast<int>(l.m(y, z)));
    }
    std::vector<int> block(n);
    for (int e = 0; e < n; ++e) block[e] = find(e);
    return block;
}

std::vector<int> linearorder(const AnyLattice& l) {
    std::vector<int> waiting(l.n), order;
    for (int v = 0; v < l.n; ++v)
        if ((waiting[v] = static_cast<int>(l.lower[v].size())) == 0) order.push_back(v);
    for (size_t k = 0; k < order.size(); ++k)
        for (int u : l.upper[order[k]])
            if (--waiting[u] == 0) order.push_back(u);
    return order;
}

}  // namespace lat::props
