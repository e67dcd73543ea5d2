// The lattices of a class grown by levels: their counts against the full
// enumeration filtered by a direct test (the modular and distributive laws
// as identities), the known numbers, the textbook lattices, no two members
// isomorphic, and pieces that together are the whole.
#include <gtest/gtest.h>

#include <bit>
#include <numeric>
#include <set>

#include "lattice/core/canon.h"
#include "lattice/enumerate/classes.h"
#include "lattice/enumerate/enumerate.h"
#include "lattice/equations/identity.h"

namespace {

using lat::ClassSet;

// The class's lattices of each size 1 .. n: the stored sizes and the last
// one counted in all its pieces, cut into two batches.
std::vector<uint64_t> classcounts(int n, ClassSet c, int threads = 2) {
    std::vector<uint64_t> counts;
    lat::ClassLevels levels(n, c, threads, [&](const lat::Level& l) { counts.push_back(l.count); });
    std::vector<uint64_t> a, b;
    for (uint64_t k = 0; k < std::max<uint64_t>(levels.pieces(), 1); ++k) (k % 2 ? b : a).push_back(k);
    uint64_t total = 0;
    for (const auto& batch : {a, b})
        for (uint64_t x : levels.count(batch)) total += x;
    counts.push_back(total);
    return counts;
}

// The class's lattices of n elements, listed.
std::vector<lat::Lattice> classlattices(int n, ClassSet c) {
    lat::ClassLevels levels(n, c, 2);
    std::vector<uint64_t> pieces(std::max<uint64_t>(levels.pieces(), 1));
    std::iota(pieces.begin(), pieces.end(), 0);
    std::vector<uint64_t> first(pieces.size(), 0);
    std::vector<lat::Lattice> out;
    uint64_t at = 0;
    for (lat::Level& l : levels.list(pieces, first)) {
        l.first = at;
        for (uint64_t i = 0; i < l.count; ++i) out.push_back(l.lattice(i));
        at += l.count;
    }
    return out;
}

bool satisfies(const lat::Lattice& l, const char* law) {
    return lat::checkidentity(lat::parseequation(law), l).holds;
}
const char* modularlaw = "x ∧ (y ∨ (x ∧ z)) = (x ∧ y) ∨ (x ∧ z)";
const char* distributivelaw = "x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z)";

// Each class (and two combinations) against every lattice of up to 10
// elements filtered by a test of its own: the laws as identities for
// modular and distributive, the direct test of the class otherwise.
TEST(Classes, CountsEqualTheFilteredFullEnumeration) {
    struct Case {
        ClassSet c;
        const char* law;  // or nullptr: inclass
    };
    const std::vector<Case> cases = {
        {lat::classgraded, nullptr},
        {lat::classsemimodular, nullptr},
        {lat::classlowersemimodular, nullptr},
        {lat::classmodular, modularlaw},
        {lat::classdistributive, distributivelaw},
        {lat::classgeometric, nullptr},
        {lat::classsemimodular | lat::classlowersemimodular, modularlaw},
        {lat::classgeometric | lat::classmodular, nullptr},
    };
    const int maxn = 10;
    std::vector<std::vector<lat::Lattice>> all(maxn + 1);
    for (int n = 1; n <= maxn; ++n) all[n] = lat::alllattices(n);
    for (const Case& t : cases) {
        SCOPED_TRACE(lat::classprefix(t.c));
        std::vector<uint64_t> filtered;
        for (int n = 1; n <= maxn; ++n) {
            uint64_t k = 0;
            for (const lat::Lattice& l : all[n]) k += t.law ? satisfies(l, t.law) : lat::inclass(l, t.c);
            filtered.push_back(k);
        }
        EXPECT_EQ(classcounts(maxn, t.c), filtered);
        // Every size as the last one, on one thread.
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(classcounts(n, t.c, 1).back(), filtered[n - 1]) << n;
    }
}

TEST(Classes, KnownNumbers) {
    EXPECT_EQ(classcounts(10, lat::classdistributive), (std::vector<uint64_t>{1, 1, 1, 2, 3, 5, 8, 15, 26, 47}));
    EXPECT_EQ(classcounts(12, lat::classmodular),
              (std::vector<uint64_t>{1, 1, 1, 2, 4, 8, 16, 34, 72, 157, 343, 766}));
    // Graded lattices of rank 3 with 4 .. 12 elements (the benchmark goes on).
    const std::vector<uint64_t> rank3 = {1, 2, 4, 8, 18, 38, 88, 210, 528};
    for (int n = 4; n <= 12; ++n) {
        uint64_t k = 0;
        for (const lat::Lattice& l : classlattices(n, lat::classgraded)) {
            int height = 0;
            for (int e = l.top(); e != 0;) {
                e = std::countr_zero(l.lowercovers(e));
                ++height;
            }
            k += height == 3;
        }
        EXPECT_EQ(k, rank3[n - 4]) << n;
    }
}

TEST(Classes, MembersAreLatticesOfTheClassAndPairwiseNonIsomorphic) {
    for (const ClassSet c : {lat::classgraded, lat::classsemimodular, lat::classmodular}) {
        const auto ls = classlattices(10, c);
        std::set<std::string> keys;
        for (const lat::Lattice& l : ls) {
            ASSERT_TRUE(lat::inclass(l, c)) << l.name;
            EXPECT_TRUE(keys.insert(lat::canonicalkey(l)).second) << l.name;
        }
    }
}

// The sizes stored and the last size listed name their lattices the same
// way on one and on three threads.
TEST(Classes, TheOrderIsTheSameOnAnyNumberOfThreads) {
    auto rowsof = [](int threads) {
        std::vector<uint32_t> rows;
        lat::ClassLevels levels(11, lat::classsemimodular, threads, [&](const lat::Level& l) {
            rows.insert(rows.end(), l.rows.begin(), l.rows.end());
        });
        std::vector<uint64_t> pieces(levels.pieces());
        std::iota(pieces.begin(), pieces.end(), 0);
        for (const lat::Level& l : levels.list(pieces, std::vector<uint64_t>(pieces.size(), 0)))
            rows.insert(rows.end(), l.rows.begin(), l.rows.end());
        return rows;
    };
    EXPECT_EQ(rowsof(1), rowsof(3));
}

// M3 is the smallest modular lattice that is not distributive, N5 the
// smallest that is not modular, and they are the only lattices of at most
// five elements where the distributive law fails.
TEST(Classes, TextbookLattices) {
    std::vector<std::string> nondistributive;
    for (int n = 1; n <= 5; ++n)
        for (const lat::Lattice& l : lat::alllattices(n))
            if (!satisfies(l, distributivelaw)) nondistributive.push_back(l.name);
    ASSERT_EQ(nondistributive.size(), 2u);
    for (const std::string& name : nondistributive) {
        const lat::Lattice l = lat::alllattices(5)[std::stoi(name.substr(3)) - 1];
        // M3: three atoms; N5: two.
        const bool m3 = std::popcount(l.atoms()) == 3;
        EXPECT_EQ(lat::inclass(l, lat::classmodular), m3) << name;
        EXPECT_FALSE(lat::inclass(l, lat::classdistributive)) << name;
    }
    EXPECT_EQ(classcounts(4, lat::classmodular), classcounts(4, lat::classdistributive));
}

}  // namespace
