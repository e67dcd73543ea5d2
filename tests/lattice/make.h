// Small lattices for the library's tests, written as element lists and
// covering edges ("0 a b 1", "0-a 0-b a-1 b-1").
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

#include "lattice/core/lattice.h"

namespace lattest {

// The lattice whose covering edges are given as pairs (lower, upper); false
// when the edges close into a cycle, element 0 is not least, n-1 not
// greatest, or the order is not a lattice.
inline bool fromedges(int n, const std::vector<std::pair<int, int>>& edges, lat::Lattice& out) {
    if (n < 1 || n > lat::maxsize) return false;
    std::vector<lat::Set> up(n);
    for (int a = 0; a < n; ++a) up[a] = lat::bit(a);
    for (auto [a, b] : edges) {
        if (a < 0 || a >= n || b < 0 || b >= n) return false;
        up[a] |= lat::bit(b);
    }
    // Transitive closure, then antisymmetry.
    for (bool grew = true; grew;) {
        grew = false;
        for (int a = 0; a < n; ++a) {
            lat::Set u = up[a];
            for (lat::Set s = up[a]; s; s &= s - 1) u |= up[std::countr_zero(s)];
            if (u != up[a]) up[a] = u, grew = true;
        }
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (lat::has(up[a], b) && lat::has(up[b], a)) return false;
    const lat::Set all = n == 64 ? ~lat::Set{0} : lat::bit(n) - 1;
    if (up[0] != all) return false;
    for (int a = 0; a < n; ++a)
        if (!lat::has(up[a], n - 1)) return false;
    return lat::fromorder(up, out);
}

inline lat::Lattice make(const std::string& name, const std::string& elements, const std::string& edges) {
    lat::Lattice l;
    l.name = name;
    std::istringstream es(elements);
    for (std::string e; es >> e;) l.names.push_back(e);
    auto index = [&](const std::string& e) {
        for (size_t i = 0; i < l.names.size(); ++i)
            if (l.names[i] == e) return static_cast<int>(i);
        ADD_FAILURE() << "no element " << e;
        return 0;
    };
    std::vector<std::pair<int, int>> pairs;
    std::istringstream ed(edges);
    for (std::string e; ed >> e;) {
        const size_t d = e.find('-');
        pairs.emplace_back(index(e.substr(0, d)), index(e.substr(d + 1)));
    }
    const auto names = l.names;
    EXPECT_TRUE(fromedges(static_cast<int>(names.size()), pairs, l)) << name;
    l.names = names;
    l.name = name;
    return l;
}

inline lat::Lattice chain(int n) {
    std::string elements, edges;
    for (int i = 0; i < n; ++i) {
        elements += "e" + std::to_string(i) + " ";
        if (i > 0) edges += "e" + std::to_string(i - 1) + "-e" + std::to_string(i) + " ";
    }
    return make("C" + std::to_string(n), elements, edges);
}

inline lat::Lattice m3() { return make("M3", "0 a b c 1", "0-a 0-b 0-c a-1 b-1 c-1"); }
inline lat::Lattice n5() { return make("N5", "0 a b c 1", "0-a 0-b a-c b-1 c-1"); }
inline lat::Lattice b2() { return make("B2", "0 a b 1", "0-a 0-b a-1 b-1"); }

// True when f (f[e] the image of element e of a) is a lattice homomorphism
// from a to b.
inline bool ishomomorphism(const lat::Lattice& a, const lat::Lattice& b, const std::vector<int>& f) {
    if (static_cast<int>(f.size()) != a.n) return false;
    for (int e : f)
        if (e < 0 || e >= b.n) return false;
    for (int p = 0; p < a.n; ++p)
        for (int q = 0; q < a.n; ++q)
            if (f[a.j(p, q)] != b.j(f[p], f[q]) || f[a.m(p, q)] != b.m(f[p], f[q])) return false;
    return true;
}

}  // namespace lattest
