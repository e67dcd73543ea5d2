// The numbers of a lattice (lattice/properties/numbers.cpp) against their
// definitions, written plainly here: on every lattice of at most 8
// elements, and known values of a few named lattices.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <numeric>
#include <set>

#include "lattice/core/canon.h"
#include "lattice/core/congruence.h"
#include "lattice/enumerate/enumerate.h"
#include "lattice/properties/properties.h"
#include "tests/lattice/make.h"

namespace {

using lat::Lattice;

// Runs lat::numbers on the lattice with limits.sublattices taken from the argument (0 unless
// given) and indexes the answers by name; if two answers share a name, the later one replaces the
// earlier.
std::map<std::string, lat::NumberAnswer> numbersof(const Lattice& l, int sublattices = 0) {
    lat::DescribeLimits limits;
    limits.sublattices = sublattices;
    std::map<std::string, lat::NumberAnswer> out;
    for (auto& a : lat::numbers(lat::anylattice(l), limits)) out[a.name] = a;
    return out;
}

// Strict order: a is below b when a ≤ b and a ≠ b.
bool below(const Lattice& l, int a, int b) { return a != b && l.leq(a, b); }

// b covers a when a < b and no element c lies strictly between them, checked by trying every c.
bool covers(const Lattice& l, int a, int b) {
    if (!below(l, a, b)) return false;
    for (int c = 0; c < l.n; ++c)
        if (below(l, a, c) && below(l, c, b)) return false;
    return true;
}

// Counts the steps of the longest chain rising from a by recursion over every strictly greater
// element; a maximal element gives 0, and in C3 the bottom gives 2. The recursion is exponential,
// but it is only run on lattices of at most 8 elements.
int longestchainfrom(const Lattice& l, int a) {
    int best = 0;
    for (int b = 0; b < l.n; ++b)
        if (below(l, a, b)) best = std::max(best, 1 + longestchainfrom(l, b));
    return best;
}

// Tries every nonempty subset as a bitmask and keeps the largest with no two comparable elements;
// any single element qualifies, so the result is at least 1. The shift 1u << l.n needs l.n below
// 32.
int largestantichain(const Lattice& l) {
    int best = 0;
    for (uint32_t s = 1; s < (1u << l.n); ++s) {
        bool anti = true;
        for (int a = 0; a < l.n && anti; ++a)
            for (int b = 0; b < l.n && anti; ++b)
                if ((s >> a & 1) && (s >> b & 1) && below(l, a, b)) anti = false;
        if (anti) best = std::max(best, std::popcount(s));
    }
    return best;
}

// The bottom is excluded; any other a counts as join-irreducible unless some pair b, c, both
// different from a, joins to a. In B2 the top is a ∨ b, so it is not join-irreducible.
bool joinirreducible(const Lattice& l, int a) {
    if (a == l.bottom()) return false;
    for (int b = 0; b < l.n; ++b)
        for (int c = 0; c < l.n; ++c)
            if (l.j(b, c) == a && b != a && c != a) return false;
    return true;
}

// Dual of joinirreducible: the top is excluded, and a fails when two elements other than a meet to
// a.
bool meetirreducible(const Lattice& l, int a) {
    if (a == l.top()) return false;
    for (int b = 0; b < l.n; ++b)
        for (int c = 0; c < l.n; ++c)
            if (l.m(b, c) == a && b != a && c != a) return false;
    return true;
}

// Brute force: p starts as the identity and next_permutation walks every order of the elements
// strictly between bottom and top, which are held fixed, counting the permutations that keep ≤ in
// both directions. With n ≤ 2 only the identity is tried, which also keeps the range
// begin+1..end-1 from being reversed when n is 1.
uint64_t automorphisms(const Lattice& l) {
    std::vector<int> p(l.n);
    std::iota(p.begin(), p.end(), 0);
    uint64_t count = 0;
    // 0 and 1 stay where they are; the rest are permuted.
    do {
        bool keeps = true;
        for (int a = 0; a < l.n && keeps; ++a)
            for (int b = 0; b < l.n && keeps; ++b)
                if (l.leq(a, b) != l.leq(p[a], p[b])) keeps = false;
        count += keeps;
    } while (l.n > 2 && std::next_permutation(p.begin() + 1, p.end() - 1));
    return count;
}

// Every partition of the elements (block numbers in first-appearance
// order) that is a congruence.
std::vector<std::vector<int>> congruences(const Lattice& l) {
    // Builds restricted growth strings: element e may take any block number below blocks, or open
    // the new block numbered blocks, so each partition appears exactly once (4140 for 8 elements).
    // At a full assignment, a pair in one block whose joins or meets with some c fall into
    // different blocks discards the partition through the early return.
    std::vector<std::vector<int>> out;
    std::vector<int> block(l.n, 0);
    std::function<void(int, int)> grow = [&](int e, int blocks) {
        if (e == l.n) {
            for (int a = 0; a < l.n; ++a)
                for (int b = a + 1; b < l.n; ++b) {
                    if (block[a] != block[b]) continue;
                    for (int c = 0; c < l.n; ++c)
                        if (block[l.j(a, c)] != block[l.j(b, c)] || block[l.m(a, c)] != block[l.m(b, c)]) return;
                }
            out.push_back(block);
            return;
        }
        for (int k = 0; k <= blocks; ++k) {
            block[e] = k;
            grow(e + 1, std::max(blocks, k + 1));
        }
    };
    grow(0, 0);
    return out;
}

// True when every block of p lies inside a block of q.
bool finer(const std::vector<int>& p, const std::vector<int>& q) {  // p <= q
    for (size_t a = 0; a < p.size(); ++a)
        for (size_t b = 0; b < p.size(); ++b)
            if (p[a] == p[b] && q[a] != q[b]) return false;
    return true;
}

// Counts nonempty subsets closed under join and meet; the empty set is skipped because s starts at
// 1. For C2 this counts {0}, {1} and {0,1}, giving 3.
uint64_t sublattices(const Lattice& l) {
    uint64_t count = 0;
    for (uint32_t s = 1; s < (1u << l.n); ++s) {
        bool closed = true;
        for (int a = 0; a < l.n && closed; ++a)
            for (int b = 0; b < l.n && closed; ++b)
                if ((s >> a & 1) && (s >> b & 1) && (!(s >> l.j(a, b) & 1) || !(s >> l.m(a, b) & 1))) closed = false;
        count += closed;
    }
    return count;
}

TEST(Numbers, EveryLatticeOfAtMostEightElementsByTheDefinitions) {
    for (int n = 1; n <= 8; ++n)
        for (const Lattice& l : lat::alllattices(n)) {
            SCOPED_TRACE(l.name);
            auto got = numbersof(l);
            // got[name] inserts an empty answer when the name is missing, so a missing value reads
            // as UINT64_MAX and fails the comparison below, instead of matching a zero count.
            auto value = [&](const std::string& name) {
                EXPECT_TRUE(got[name].skipped.empty()) << name << ": " << got[name].skipped;
                return got[name].value.value_or(UINT64_MAX);
            };
            // cover counts every covering pair; atoms and coatoms count the covers of the bottom
            // and the elements covered by the top.
            uint64_t cover = 0, atoms = 0, coatoms = 0, ji = 0, mi = 0, di = 0;
            for (int a = 0; a < n; ++a) {
                for (int b = 0; b < n; ++b) cover += covers(l, a, b);
                atoms += covers(l, l.bottom(), a);
                coatoms += covers(l, a, l.top());
                ji += joinirreducible(l, a), mi += meetirreducible(l, a);
                di += joinirreducible(l, a) && meetirreducible(l, a);
            }
            EXPECT_EQ(value("size"), static_cast<uint64_t>(n));
            EXPECT_EQ(value("length"), static_cast<uint64_t>(longestchainfrom(l, l.bottom())));
            EXPECT_EQ(value("width"), static_cast<uint64_t>(largestantichain(l)));
            EXPECT_EQ(value("covering-pairs"), cover);
            EXPECT_EQ(value("atoms"), atoms);
            EXPECT_EQ(value("coatoms"), coatoms);
            EXPECT_EQ(value("join-irreducibles"), ji);
            EXPECT_EQ(value("meet-irreducibles"), mi);
            EXPECT_EQ(value("doubly-irreducibles"), di);
            EXPECT_EQ(value("automorphisms"), automorphisms(l));
            EXPECT_EQ(value("sublattices"), sublattices(l));
            // Congruences: the count, and the atoms of Con(L) given as the
            // covering pairs whose principal congruences they are.
            const auto cons = congruences(l);
            EXPECT_EQ(value("congruences"), cons.size());
            // With first-appearance block numbers, the least congruence is written 0, 1, …, n-1,
            // so plain vector equality finds it among cons.
            std::vector<int> discrete(n);
            std::iota(discrete.begin(), discrete.end(), 0);
            std::set<std::vector<int>> atomsofcon, given;
            for (const auto& c : cons) {
                if (c == discrete) continue;
                // An atom of Con(L) is a nontrivial congruence with no other nontrivial congruence
                // finer than it.
                bool isatom = true;
                for (const auto& d : cons)
                    if (d != c && d != discrete && finer(d, c)) isatom = false;
                if (isatom) atomsofcon.insert(c);
            }
            std::vector<int> monolith;
            // Each detail entry names one covering pair. Because the least congruence collapsing
            // that pair is finer than every other congruence that collapses it, best settles on
            // that least congruence whatever order cons is in.
            for (const auto& [role, es] : got["congruences"].detail) {
                ASSERT_EQ(es.size(), 2u);
                ASSERT_TRUE(covers(l, es[0], es[1])) << role;
                // The least congruence with es[0] and es[1] in one block.
                const std::vector<int>* best = nullptr;
                for (const auto& c : cons)
                    if (c[es[0]] == c[es[1]] && (!best || finer(c, *best))) best = &c;
                ASSERT_NE(best, nullptr);
                if (role == "atom") given.insert(*best);
                if (role == "monolith") monolith = *best;
            }
            EXPECT_EQ(given, atomsofcon);
            // A one-element lattice has no atoms of Con(L), so a monolith must be reported exactly
            // when Con(L) has one atom.
            EXPECT_EQ(!monolith.empty(), atomsofcon.size() == 1);
        }
}

TEST(Numbers, KnownValues) {
    struct Case {
        const char* name;
        Lattice l;
        uint64_t congruences, automorphisms, sublattices, width;
    };
    // M3 is simple, so it has only the two trivial congruences; its 6 automorphisms permute the
    // three atoms.
    const std::vector<Case> cases = {
        {"2-element chain", lattest::make("C2", "0 1", "0-1"), 2, 1, 3, 1},
        {"3-element chain", lattest::make("C3", "0 a 1", "0-a a-1"), 4, 1, 7, 1},
        {"B2", lattest::make("B2", "0 a b 1", "0-a 0-b a-1 b-1"), 4, 2, 12, 2},
        {"N5", lattest::make("N5", "0 a b c 1", "0-a a-b b-1 0-c c-1"), 5, 1, 22, 2},
        {"M3", lattest::make("M3", "0 a b c 1", "0-a 0-b 0-c a-1 b-1 c-1"), 2, 6, 19, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = numbersof(c.l);
        EXPECT_EQ(got["congruences"].value, c.congruences);
        EXPECT_EQ(got["automorphisms"].value, c.automorphisms);
        EXPECT_EQ(got["sublattices"].value, c.sublattices);
        EXPECT_EQ(got["width"].value, c.width);
    }
}

// The automorphism group against nauty's (lattice/core/canon.h) on every
// lattice of 9 elements and on lattices with large groups.
TEST(Numbers, AutomorphismsAgreeWithNauty) {
    // Compares nauty's group size, returned as a double, against the count from lat::numbers.
    auto nauty = [](const Lattice& l) {
        std::vector<lat::Set> down(l.n);
        lat::downrows(l.n, l.up.data(), down.data());
        std::vector<uint8_t> gens;
        return lat::automorphismgroup(l.n, l.up.data(), down.data(), gens);
    };
    std::vector<Lattice> ls = lat::alllattices(9);
    // M_k (k atoms, k! automorphisms) and 2^4.
    for (int k : {5, 12}) {
        std::string es = "0", ed;
        for (int a = 1; a <= k; ++a) es += " a" + std::to_string(a), ed += " 0-a" + std::to_string(a) + " a" + std::to_string(a) + "-1";
        ls.push_back(lattest::make("M" + std::to_string(k), es + " 1", ed));
    }
    ls.push_back(lattest::make("B4", "0 a b c d ab ac ad bc bd cd abc abd acd bcd 1",
                               "0-a 0-b 0-c 0-d a-ab a-ac a-ad b-ab b-bc b-bd c-ac c-bc c-cd d-ad d-bd d-cd "
                               "ab-abc ab-abd ac-abc ac-acd ad-abd ad-acd bc-abc bc-bcd bd-abd bd-bcd cd-acd cd-bcd "
                               "abc-1 abd-1 acd-1 bcd-1"));
    for (const Lattice& l : ls) {
        SCOPED_TRACE(l.name);
        // value_or(0) makes a missing automorphism count fail against nauty's group size, which is
        // at least 1.
        auto got = numbersof(l, 1);
        EXPECT_EQ(static_cast<double>(got["automorphisms"].value.value_or(0)), nauty(l));
    }
}

// Con(L) by the principal congruences of the core (lattice/core/
// congruence.h): the congruences are the joins of principal ones.
TEST(Numbers, CongruencesAgreeWithTheJoinsOfPrincipalCongruences) {
    // Starts from the least congruence and keeps joining each known congruence with the principal
    // congruence of each covering pair until nothing new appears. Each pass iterates over a copy
    // of the set, so congruences added during the pass are only joined in the next pass.
    for (const Lattice& l : lat::alllattices(9)) {
        SCOPED_TRACE(l.name);
        std::set<lat::Congruence> all;
        std::vector<int> zero(l.n);
        std::iota(zero.begin(), zero.end(), 0);
        all.insert(zero);
        std::vector<lat::Congruence> principal;
        for (int a = 0; a < l.n; ++a)
            for (lat::Set s = l.uppercovers(a); s; s &= s - 1)
                principal.push_back(lat::principalcongruence(l, a, std::countr_zero(s)));
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& c : std::vector<lat::Congruence>(all.begin(), all.end()))
                for (const auto& p : principal)
                    if (all.insert(lat::congruencejoin(l, c, p)).second) grew = true;
        }
        EXPECT_EQ(numbersof(l, 1)["congruences"].value, all.size());
    }
}

}  // namespace
