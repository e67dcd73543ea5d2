// Canonical forms: equal keys for relabelled copies, different keys for
// lattices that are not isomorphic, and the canonical copy a linear
// extension with standard names.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "lattice/make.h"
#include "lattice/core/canon.h"

namespace {

lat::Lattice fromedges(int n, const std::vector<std::pair<int, int>>& edges, const std::string& name) {
    lat::Lattice l;
    l.name = name;
    EXPECT_TRUE(lattest::fromedges(n, edges, l)) << name;
    return l;
}

// Small lattices, pairwise non-isomorphic, some with many automorphisms.
std::vector<lat::Lattice> samples() {
    return {
        fromedges(1, {}, "C1"),
        fromedges(2, {{0, 1}}, "C2"),
        fromedges(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, "C5"),
        fromedges(5, {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {2, 4}, {3, 4}}, "M3"),
        fromedges(5, {{0, 1}, {1, 2}, {2, 4}, {0, 3}, {3, 4}}, "N5"),
        fromedges(5, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}}, "2x2+1"),
        fromedges(5, {{0, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 4}}, "1+2x2"),
        // The Boolean lattice 2^3 and M4.
        fromedges(8, {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {2, 4}, {2, 6}, {3, 5}, {3, 6}, {4, 7}, {5, 7}, {6, 7}},
                  "B3"),
        fromedges(6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}, "M4"),
        // N5 with its two sides swapped in height: 0<a<1, 0<b<c<d<1 against 0<a<b<1, 0<c<d<1 (a chain of 2 and of 3 inside).
        fromedges(6, {{0, 1}, {1, 5}, {0, 2}, {2, 3}, {3, 4}, {4, 5}}, "S1"),
        fromedges(6, {{0, 1}, {1, 2}, {2, 5}, {0, 3}, {3, 4}, {4, 5}}, "S2"),
    };
}

// l with its inner elements permuted by a random order that keeps 0 first
// and the greatest last.
lat::Lattice shuffled(const lat::Lattice& l, std::mt19937& rng) {
    std::vector<int> to(l.n);
    std::iota(to.begin(), to.end(), 0);
    if (l.n > 3) std::shuffle(to.begin() + 1, to.end() - 1, rng);
    std::vector<lat::Set> up(l.n, 0);
    for (int a = 0; a < l.n; ++a)
        for (int b = 0; b < l.n; ++b)
            if (l.leq(a, b)) up[to[a]] |= lat::bit(to[b]);
    lat::Lattice r;
    r.name = l.name;
    EXPECT_TRUE(lat::fromorder(up, r));
    return r;
}

TEST(Canon, KeyIsEqualForRelabelledCopiesAndDifferentOtherwise) {
    std::mt19937 rng(7);
    const auto ls = samples();
    for (size_t i = 0; i < ls.size(); ++i) {
        SCOPED_TRACE(ls[i].name);
        const std::string key = lat::canonicalkey(ls[i]);
        for (int k = 0; k < 20; ++k) EXPECT_EQ(lat::canonicalkey(shuffled(ls[i], rng)), key);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(lat::canonicalkey(ls[j]), key) << ls[j].name;
    }
}

TEST(Canon, CanonicalCopyIsTheSameLatticeInALinearExtension) {
    std::mt19937 rng(11);
    for (const auto& l : samples()) {
        SCOPED_TRACE(l.name);
        const lat::Lattice c = lat::canonicalcopy(shuffled(l, rng));
        EXPECT_EQ(c.name, l.name);
        EXPECT_EQ(c.names, lat::standardnames(l.n));
        ASSERT_TRUE(lat::consistent(c));
        for (int a = 0; a < c.n; ++a)
            for (int b = 0; b < a; ++b) EXPECT_FALSE(c.leq(a, b)) << a << " below " << b;
        EXPECT_EQ(lat::canonicalkey(c), lat::canonicalkey(l));
        EXPECT_EQ(lat::canonicalcopy(c).up, c.up);
    }
}

TEST(Canon, OrbitsOfTheAutomorphismGroup) {
    const auto ls = samples();
    auto orbitsof = [&](const std::string& name) {
        for (const auto& l : ls)
            if (l.name == name) return lat::automorphismorbits(l);
        return std::vector<int>{};
    };
    EXPECT_EQ(orbitsof("M3"), (std::vector<int>{0, 1, 1, 1, 4}));
    EXPECT_EQ(orbitsof("N5"), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(orbitsof("B3"), (std::vector<int>{0, 1, 1, 1, 4, 4, 4, 7}));
}

// The group's order, and every generator an automorphism: a permutation that
// keeps the order both ways. The samples cover the trivial group, twins (M3,
// M4, 2x2+1), a group that moves elements that are not twins (B3: the atoms
// with the coatoms) and a relabelled copy.
TEST(Canon, AutomorphismGroupOrderAndGenerators) {
    std::mt19937 rng(7);
    const std::vector<std::pair<std::string, double>> orders = {
        {"C1", 1}, {"C5", 1}, {"M3", 6}, {"N5", 1}, {"2x2+1", 2}, {"1+2x2", 2}, {"B3", 6}, {"M4", 24}, {"S1", 1}};
    for (const auto& l0 : samples()) {
        for (const bool shuffle : {false, true}) {
            const lat::Lattice l = shuffle ? shuffled(l0, rng) : l0;
            SCOPED_TRACE(l0.name + (shuffle ? " relabelled" : ""));
            std::vector<lat::Set> down(l.n);
            lat::downrows(l.n, l.up.data(), down.data());
            std::vector<uint8_t> gens = {99};
            const double order = lat::automorphismgroup(l.n, l.up.data(), down.data(), gens);
            for (const auto& [name, known] : orders) {
                if (name == l0.name) {
                    EXPECT_EQ(order, known);
                }
            }
            ASSERT_EQ(gens.size() % l.n, 0u);
            if (order == 1) {
                EXPECT_TRUE(gens.empty());
            }
            for (size_t k = 0; k < gens.size(); k += l.n)
                for (int a = 0; a < l.n; ++a)
                    for (int b = 0; b < l.n; ++b) EXPECT_EQ(l.leq(a, b), l.leq(gens[k + a], gens[k + b]));
        }
    }
}

}  // namespace
