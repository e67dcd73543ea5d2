// The costlier properties of a lattice of at most 64 elements decided on
// its rows of element sets, without building the tables of any size that
// the large lattices need: the enumeration asks them of hundreds of
// thousands of lattices. The same criteria as properties.cpp (see there),
// with element sets for rows:
// - the join-dependency relation D row by row, its reachability by
//   Warshall's closure: lower bounded when no join-irreducible reaches
//   itself; simple when all reach each other; subdirectly irreducible when
//   exactly one strong component is reached from no other;
// - dismantlable: doubly irreducible elements of the remaining sublattice
//   (one maximal element below, one minimal above, within it) removed;
// - planar: the implication classes of the incomparability graph by
//   union-find with parity;
// - self-dual: the sizes of down- and up-sets swapped, then nauty's
//   canonical form of the lattice and of its dual.
#include <algorithm>
#include <bit>

#include "lattice/core/canon.h"
#include "lattice/properties/order.h"

namespace lat::props {

namespace {

inline int low(Set s) { return std::countr_zero(s); }

struct Small {
    const Lattice& l;
    int n;
    Set all;
    Set up[64], down[64], ucov[64], lcov[64];

    explicit Small(const Lattice& x) : l(x), n(x.n), all(x.all()) {
        for (int a = 0; a < n; ++a) up[a] = x.up[a], down[a] = 0;
        for (int a = 0; a < n; ++a)
            for (Set s = up[a]; s; s &= s - 1) down[low(s)] |= bit(a);
        for (int a = 0; a < n; ++a) {
            const Set strict = up[a] & ~bit(a);
            Set skip = 0;
            for (Set s = strict; s; s &= s - 1) skip |= up[low(s)] & ~bit(low(s));
            ucov[a] = strict & ~skip;
            lcov[a] = 0;
        }
        for (int a = 0; a < n; ++a)
            for (Set s = ucov[a]; s; s &= s - 1) lcov[low(s)] |= bit(a);
    }

    // Reachability of D among the join-irreducibles (dually among the
    // meet-irreducibles): reach[p] the q with p D ... D q, one step at least.
    Set reach[64];
    Set irreducible = 0;
    void dependency(bool dual) {
        const Set* below = dual ? up : down;
        const Set* cov = dual ? ucov : lcov;
        irreducible = 0;
        for (int a = 0; a < n; ++a)
            if (std::popcount(cov[a]) == 1) irreducible |= bit(a);
        for (int a = 0; a < n; ++a) reach[a] = 0;
        for (Set qs = irreducible; qs; qs &= qs - 1) {
            const int q = low(qs), qc = low(cov[q]);
            Set row = 0;
            for (int x = 0; x < n; ++x) {
                const int u = dual ? l.m(q, x) : l.j(q, x), v = dual ? l.m(qc, x) : l.j(qc, x);
                if (u != v) row |= below[u] & ~below[v];
            }
            row &= irreducible & ~bit(q);
            // row: the p with p D q. Stored as p -> q.
            for (Set ps = row; ps; ps &= ps - 1) reach[low(ps)] |= bit(q);
        }
        for (Set ks = irreducible; ks; ks &= ks - 1) {
            const int k = low(ks);
            for (Set ps = irreducible; ps; ps &= ps - 1) {
                const int p = low(ps);
                if (has(reach[p], k)) reach[p] |= reach[k];
            }
        }
    }
    bool lowerbounded(bool dual) {
        dependency(dual);
        for (Set ps = irreducible; ps; ps &= ps - 1)
            if (has(reach[low(ps)], low(ps))) return false;
        return true;
    }
    // The number of strong components, and of those no other reaches.
    void components(int& count, int& minimal) {
        dependency(false);
        count = minimal = 0;
        Set left = irreducible;
        while (left) {
            const int p = low(left);
            Set comp = bit(p);
            for (Set qs = left & ~bit(p); qs; qs &= qs - 1) {
                const int q = low(qs);
                if (has(reach[p], q) && has(reach[q], p)) comp |= bit(q);
            }
            left &= ~comp;
            ++count;
            bool entered = false;
            for (Set rs = irreducible & ~comp; rs; rs &= rs - 1)
                if (has(reach[low(rs)], p)) entered = true;
            if (!entered) ++minimal;
        }
    }

    bool dismantlable() {
        Set s = all;
        int left = n;
        for (bool removed = true; removed && left > 2;) {
            removed = false;
            for (Set xs = s; xs; xs &= xs - 1) {
                const int x = low(xs);
                const Set below = down[x] & s & ~bit(x), above = up[x] & s & ~bit(x);
                if (!below || !above) continue;
                Set skip = 0;
                for (Set t = below; t; t &= t - 1) skip |= down[low(t)] & ~bit(low(t));
                if (std::popcount(below & ~skip) != 1) continue;
                skip = 0;
                for (Set t = above; t; t &= t - 1) skip |= up[low(t)] & ~bit(low(t));
                if (std::popcount(above & ~skip) != 1) continue;
                s &= ~bit(x);
                --left;
                removed = true;
                break;
            }
        }
        return left <= 2;
    }

    bool planar() {
        int coverpairs = 0;
        for (int a = 0; a < n; ++a) coverpairs += std::popcount(ucov[a]);
        if (n >= 3 && coverpairs > 2 * n - 4) return false;
        Set comparable[64];
        for (int a = 0; a < n; ++a) comparable[a] = up[a] | down[a];
        int id[64 * 64];
        int edges = 0;
        for (int a = 0; a < n; ++a)
            for (Set bs = all & ~comparable[a] & ~(bit(a + 1) - 1); bs; bs &= bs - 1)
                id[a * 64 + low(bs)] = id[low(bs) * 64 + a] = edges++;
        int parent[64 * 32], parity[64 * 32];
        for (int e = 0; e < edges; ++e) parent[e] = e, parity[e] = 0;
        auto find = [&](int e) {
            int p = 0, r = e;
            while (parent[r] != r) p ^= parity[r], r = parent[r];
            // Compress: every node on the path straight to the root.
            for (int x = e, px = p; parent[x] != x;) {
                const int next = parent[x], nextp = px ^ parity[x];
                parent[x] = r;
                parity[x] = px;
                x = next, px = nextp;
            }
            return r;
        };
        for (int a = 0; a < n; ++a) {
            Set open = all & ~comparable[a];
            while (open) {
                const int root = low(open);
                open &= open - 1;
                int stack[64], top = 0;
                stack[top++] = root;
                while (top) {
                    const int b = stack[--top];
                    for (Set cs = open & comparable[b]; cs; cs &= cs - 1) {
                        const int c = low(cs);
                        open &= ~bit(c);
                        stack[top++] = c;
                        const int eb = id[a * 64 + b], ec = id[a * 64 + c];
                        const int want = (a < b ? 0 : 1) ^ (a < c ? 0 : 1);
                        const int rb = find(eb), rc = find(ec);
                        if (rb == rc) {
                            if ((parity[eb] ^ parity[ec]) != want) return false;
                        } else {
                            parity[rb] = parity[eb] ^ parity[ec] ^ want;
                            parent[rb] = rc;
                        }
                    }
                }
            }
        }
        return true;
    }

    bool selfdual() {
        int key[64], swapped[64];
        for (int a = 0; a < n; ++a) {
            const int d = std::popcount(down[a]), u = std::popcount(up[a]);
            key[a] = d * 64 + u;
            swapped[a] = u * 64 + d;
        }
        std::sort(key, key + n);
        std::sort(swapped, swapped + n);
        if (!std::equal(key, key + n, swapped)) return false;
        // Element k of the dual is element n-1-k, the order upside down.
        std::vector<Set> dual(n, 0);
        for (int a = 0; a < n; ++a)
            for (Set s = down[n - 1 - a]; s; s &= s - 1) dual[a] |= bit(n - 1 - low(s));
        Lattice d;
        fromorder(dual, d);
        return canonicalkey(l) == canonicalkey(d);
    }
};

}  // namespace

int smallholds(const Lattice& l, int property) {
    switch (property) {
        case 19: return Small(l).lowerbounded(false);
        case 20: return Small(l).lowerbounded(true);
        case 21: {
            Small s(l);
            return s.lowerbounded(false) && s.lowerbounded(true);
        }
        case 22:
        case 23:
        case 24: {
            if (l.n < 2) return 0;
            Small s(l);
            if (property == 22 && !(s.lowerbounded(false) && s.lowerbounded(true))) return 0;
            int count, minimal;
            s.components(count, minimal);
            return property == 23 ? count == 1 : minimal == 1;
        }
        case 25: return Small(l).planar();
        case 26: return Small(l).dismantlable();
        case 27: return Small(l).selfdual();
    }
    return -1;
}

}  // namespace lat::props
