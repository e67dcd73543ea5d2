// The enumeration of all lattices: the known numbers, every member a
// lattice, no two members isomorphic, the same order on one and two threads,
// and the catalogue index.
#include <gtest/gtest.h>

#include <set>

#include "lattice/core/canon.h"
#include "lattice/enumerate/enumerate.h"

namespace {

std::vector<uint64_t> countlattices(int maxn, int threads) {
    std::vector<uint64_t> counts;
    lat::enumeratelevels(maxn, threads, false, [&](const lat::Level& level) { counts.push_back(level.count); });
    return counts;
}

TEST(Enumerate, CountsAgreeWithTheKnownNumbers) {
    std::vector<uint64_t> known = {1, 1, 1, 2, 5, 15, 53, 222, 1078, 5994};
    EXPECT_EQ(countlattices(10, 2), known);
    known.pop_back();
    EXPECT_EQ(countlattices(9, 1), known);
}

// The last size is only counted, by its own test of the new atom and the
// parent's automorphisms: each size once as the last, on one and on three
// threads.
TEST(Enumerate, CountOfTheLastSizeIsTheKnownNumber) {
    const std::vector<uint64_t> known = {1, 1, 1, 2, 5, 15, 53, 222, 1078, 5994, 37622};
    for (int n = 1; n <= 11; ++n)
        for (const int threads : {1, 3}) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", threads = " + std::to_string(threads));
            const auto counts = countlattices(n, threads);
            ASSERT_EQ(counts.size(), static_cast<size_t>(n));
            EXPECT_EQ(counts.back(), known[n - 1]);
            // The same piece by piece, in two batches, as a distributed or
            // resumed run counts it: pieces of parents, and of grandparents
            // (which make the parents on the way).
            for (const int depth : {1, 2}) {
                if (n < depth + 2) continue;
                SCOPED_TRACE("depth " + std::to_string(depth));
                lat::LastLevel last(n, threads, {}, {}, depth);
                std::vector<uint64_t> even, odd;
                for (uint64_t k = 0; k < last.pieces(); ++k) (k % 2 ? odd : even).push_back(k);
                uint64_t sum = 0, middle = 0;
                for (const auto* batch : {&odd, &even}) {
                    std::vector<uint64_t> parents;
                    for (uint64_t c : last.count(*batch, {}, 0.25, &parents)) sum += c;
                    for (uint64_t c : parents) middle += c;
                }
                EXPECT_EQ(sum, known[n - 1]);
                EXPECT_EQ(middle, depth == 2 ? known[n - 2] : 0);
            }
        }
}

TEST(Enumerate, MembersAreLatticesInCanonicalFormAndPairwiseNonIsomorphic) {
    for (int n = 1; n <= 8; ++n) {
        const auto ls = lat::alllattices(n, 2);
        std::set<std::string> keys;
        for (size_t i = 0; i < ls.size(); ++i) {
            const auto& l = ls[i];
            SCOPED_TRACE(l.name);
            EXPECT_EQ(l.name, "L" + std::to_string(n) + "_" + std::to_string(i + 1));
            EXPECT_EQ(l.names, lat::standardnames(n));
            ASSERT_TRUE(lat::consistent(l));
            // Stored as its own canonical copy.
            EXPECT_EQ(lat::canonicalcopy(l).up, l.up);
            EXPECT_TRUE(keys.insert(lat::canonicalkey(l)).second);
        }
    }
}

TEST(Enumerate, OrderIsTheSameOnAnyNumberOfThreads) {
    std::vector<std::vector<lat::Set>> one, three;
    for (const auto& l : lat::alllattices(8, 1)) one.push_back(l.up);
    for (const auto& l : lat::alllattices(8, 3)) three.push_back(l.up);
    EXPECT_EQ(one, three);
}

TEST(Enumerate, FirstMembersFollowTheDocumentedOrder) {
    // The children of the chain 0 < a < 1 by increasing up-set of the new
    // atom's covers: {1} (bit 2) gives the square, {a, 1} (bits 1, 2) the
    // chain of four.
    const auto four = lat::alllattices(4, 1);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].atoms(), 0b0110u);
    EXPECT_EQ(four[1].atoms(), 0b0010u);
    const auto one = lat::alllattices(1, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].names, std::vector<std::string>{"0"});
    EXPECT_EQ(one[0].name, "L1_1");
}

TEST(Enumerate, CatalogueIndexFindsEveryMemberOfARelabelledCatalogue) {
    const auto ls = lat::alllattices(6, 2);
    for (size_t i = 0; i < ls.size(); ++i) {
        // Reverse the inner elements: a different numbering, the same lattice.
        const auto& l = ls[i];
        std::vector<int> to(l.n);
        for (int e = 0; e < l.n; ++e) to[e] = (e == 0 || e == l.n - 1) ? e : l.n - 1 - e;
        std::vector<lat::Set> up(l.n, 0);
        for (int a = 0; a < l.n; ++a)
            for (int b = 0; b < l.n; ++b)
                if (l.leq(a, b)) up[to[a]] |= lat::bit(to[b]);
        lat::Lattice r;
        ASSERT_TRUE(lat::fromorder(up, r));
        EXPECT_EQ(lat::catalogueindex(r), static_cast<int>(i) + 1);
    }
}

}  // namespace
