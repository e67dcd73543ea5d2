// The distributive lattices made from posets: the known numbers, the same
// lattices as the class grown level by level, each distributive by a plain
// test of the law and none twice, the order of the listing, and the
// lattices of a few posets.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <numeric>
#include <set>

#include "lattice/core/canon.h"
#include "lattice/enumerate/classes.h"
#include "lattice/enumerate/distributive.h"

namespace {

// The lattices of each size 1 .. n, the last size listed as one piece.
std::vector<std::vector<lat::Lattice>> madelattices(int n, lat::ClassSet c = lat::classdistributive, int threads = 1) {
    std::vector<std::vector<lat::Lattice>> out(static_cast<size_t>(n) + 1);
    lat::DistributiveLevels levels(n, c, threads, [&](const lat::Level& l) {
        for (uint64_t i = 0; i < l.count; ++i) out[static_cast<size_t>(l.n)].push_back(l.lattice(i));
    });
    for (const lat::Level& l : levels.list({0}, {0}))
        for (uint64_t i = 0; i < l.count; ++i) out[static_cast<size_t>(n)].push_back(l.lattice(i));
    return out;
}

// x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z) for all x, y, z, on the lattice's tables.
bool distributivelaw(const lat::Lattice& l) {
    for (int x = 0; x < l.n; ++x)
        for (int y = 0; y < l.n; ++y)
            for (int z = 0; z < l.n; ++z)
                if (l.m(x, l.j(y, z)) != l.j(l.m(x, y), l.m(x, z))) return false;
    return true;
}

// The elements with exactly one lower cover.
int joinirreducibles(const lat::Lattice& l) {
    int k = 0;
    for (int e = 1; e < l.n; ++e) k += std::popcount(l.lowercovers(e)) == 1;
    return k;
}

TEST(Distributive, KnownNumbers) {
    const std::vector<uint64_t> known = {1,    1,    1,    2,    3,     5,     8,     15,    26,    47,
                                         82,   151,  269,  494,  891,   1639,  2978,  5483,  10006, 18428};
    std::vector<uint64_t> counts;
    lat::DistributiveLevels levels(static_cast<int>(known.size()), lat::classdistributive, 2,
                                   [&](const lat::Level& l) { counts.push_back(l.count); });
    EXPECT_EQ(levels.pieces(), 1u);
    counts.push_back(levels.count({0, 1})[0]);
    EXPECT_EQ(levels.count({1}), std::vector<uint64_t>{0});
    EXPECT_EQ(counts, known);
}

// The same lattices, size by size, as the class grown by levels from the
// lattices without their coatoms (lattice/enumerate/classes.h).
TEST(Distributive, TheSameLatticesAsTheClassGrownByLevels) {
    const int n = 14;
    std::vector<std::multiset<std::string>> grown(n + 1);
    lat::ClassLevels levels(n, lat::classdistributive, 2, [&](const lat::Level& l) {
        for (uint64_t i = 0; i < l.count; ++i) grown[static_cast<size_t>(l.n)].insert(lat::canonicalkey(l.lattice(i)));
    });
    std::vector<uint64_t> pieces(std::max<uint64_t>(levels.pieces(), 1));
    std::iota(pieces.begin(), pieces.end(), 0);
    for (const lat::Level& l : levels.list(pieces, std::vector<uint64_t>(pieces.size(), 0)))
        for (uint64_t i = 0; i < l.count; ++i) grown[n].insert(lat::canonicalkey(l.lattice(i)));
    const auto made = madelattices(n);
    for (int m = 1; m <= n; ++m) {
        std::multiset<std::string> keys;
        for (const lat::Lattice& l : made[static_cast<size_t>(m)]) keys.insert(lat::canonicalkey(l));
        EXPECT_EQ(keys, grown[static_cast<size_t>(m)]) << m;
    }
}

// Every lattice is distributive (the law on its tables), none comes twice,
// and within a size the number of join-irreducibles never falls.
TEST(Distributive, MembersAreDistributiveOnceEachInOrder) {
    const auto made = madelattices(16);
    for (int m = 1; m <= 16; ++m) {
        std::set<std::string> keys;
        int k = 0;
        for (const lat::Lattice& l : made[static_cast<size_t>(m)]) {
            ASSERT_EQ(l.n, m);
            ASSERT_TRUE(lat::consistent(l)) << l.name;
            EXPECT_TRUE(distributivelaw(l)) << l.name;
            EXPECT_TRUE(keys.insert(lat::canonicalkey(l)).second) << l.name;
            const int j = joinirreducibles(l);
            EXPECT_GE(j, k) << l.name;
            k = j;
        }
        // The chain comes last.
        EXPECT_EQ(k, m - 1) << m;
    }
}

// The order is the same on one thread and on three, and does not depend on
// the largest size asked for.
TEST(Distributive, TheOrderIsTheSameOnAnyNumberOfThreadsAndForAnyN) {
    auto rowsof = [](int n, int threads) {
        std::vector<std::vector<uint32_t>> rows;
        lat::DistributiveLevels levels(n, lat::classdistributive, threads,
                                       [&](const lat::Level& l) { rows.push_back(l.rows); });
        rows.push_back(levels.list({0}, {0})[0].rows);
        return rows;
    };
    const auto one = rowsof(15, 1);
    EXPECT_EQ(rowsof(15, 3), one);
    const auto shorter = rowsof(12, 2);
    EXPECT_EQ(shorter, std::vector<std::vector<uint32_t>>(one.begin(), one.begin() + 12));
}

// With another class: distributive and geometric (atomistic) lattices are
// the Boolean lattices; modular adds nothing.
TEST(Distributive, WithOtherClasses) {
    const auto boolean = madelattices(16, lat::classdistributive | lat::classgeometric, 2);
    for (int m = 1; m <= 16; ++m) {
        const bool power = std::has_single_bit(static_cast<unsigned>(m));
        ASSERT_EQ(boolean[static_cast<size_t>(m)].size(), power ? 1u : 0u) << m;
        if (power && m > 1) {
            EXPECT_EQ(1 << std::popcount(boolean[static_cast<size_t>(m)][0].atoms()), m);
        }
    }
    const auto modular = madelattices(10, lat::classdistributive | lat::classmodular);
    const auto plain = madelattices(10);
    for (int m = 1; m <= 10; ++m) EXPECT_EQ(modular[static_cast<size_t>(m)].size(), plain[static_cast<size_t>(m)].size());
}

// The lattice of the down-sets of a few posets, given by up-rows.
TEST(Distributive, DownSetLattices) {
    struct Case {
        const char* what;
        std::vector<uint32_t> up;
        int downsets;
        int atoms;
    };
    const Case cases[] = {
        {"empty poset", {}, 1, 0},
        {"chain of 3", {0b111, 0b110, 0b100}, 4, 1},
        {"antichain of 3", {0b001, 0b010, 0b100}, 8, 3},
        {"V: two below one", {0b101, 0b110, 0b100}, 5, 2},
        {"antichain of 5", {1, 2, 4, 8, 16}, 32, 5},
        {"antichain of 6: more than 32", {1, 2, 4, 8, 16, 32}, 33, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> rows;
        const int n = lat::downsetlattice(static_cast<int>(c.up.size()), c.up.data(), &rows);
        EXPECT_EQ(n, c.downsets);
        if (c.atoms < 0) continue;
        std::vector<lat::Set> up(rows.begin(), rows.end());
        lat::Lattice l;
        ASSERT_TRUE(lat::fromorder(up, l));
        EXPECT_TRUE(distributivelaw(l));
        EXPECT_EQ(std::popcount(l.atoms()), c.atoms);
        EXPECT_EQ(joinirreducibles(l), static_cast<int>(c.up.size()));
    }
}

}  // namespace
