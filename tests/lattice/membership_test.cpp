// Membership of a lattice in the variety of a finite set of lattices: the
// small classical cases, the witnesses and the quotients outside HS(K), the
// free lattice and Jónsson's lemma against each other, and the smallest
// generating sets.
#include <gtest/gtest.h>

#include "lattice/equations/identity.h"
#include "lattice/make.h"
#include "lattice/equations/membership.h"
#include "lattice/equations/variety.h"

using namespace lattest;
using Answer = lat::MembershipResult::Answer;

namespace {

// The witness's identity holds in every lattice of K and its two sides
// differ in m at its values.
void expectwitness(const lat::MembershipResult& r, const std::vector<lat::Lattice>& K, const lat::Lattice& m) {
    ASSERT_TRUE(r.witness.has_value()) << m.name;
    const lat::IdentityWitness& w = *r.witness;
    EXPECT_TRUE(lat::checkidentity(w.identity, K).holds) << lat::print(w.identity);
    ASSERT_EQ(w.values.size(), w.identity.vars.size());
    EXPECT_EQ(lat::evaluate(w.identity.left, m, w.values), w.left);
    EXPECT_EQ(lat::evaluate(w.identity.right, m, w.values), w.right);
    EXPECT_NE(w.left, w.right);
}

// The quotient is one of M's subdirectly irreducible quotients and no
// lattice of K has a sublattice that maps onto it.
void expectquotient(const lat::MembershipResult& r, const std::vector<lat::Lattice>& K, const lat::Lattice& m) {
    ASSERT_TRUE(r.quotient.has_value()) << m.name;
    const lat::Lattice& q = r.quotient->q.lattice;
    EXPECT_TRUE(ishomomorphism(m, q, r.quotient->q.elementof)) << m.name;
    EXPECT_NE(r.quotient->q.elementof[r.quotient->lower], r.quotient->q.elementof[r.quotient->upper]) << m.name;
    for (const lat::Lattice& l : K) EXPECT_FALSE(lat::isimageofsublattice(q, l)) << m.name << " / θ in HS(" << l.name << ")";
}

const lat::Lattice& m4() {
    static const lat::Lattice l = make("M4", "0 a b c d 1", "0-a 0-b 0-c 0-d a-1 b-1 c-1 d-1");
    return l;
}
const lat::Lattice& m5() {
    static const lat::Lattice l = make("M5", "0 a b c d e 1", "0-a 0-b 0-c 0-d 0-e a-1 b-1 c-1 d-1 e-1");
    return l;
}
const lat::Lattice& b3() {
    static const lat::Lattice l = make("B3", "0 a b c d e f 1", "0-a 0-b 0-c a-d b-d a-e c-e b-f c-f d-1 e-1 f-1");
    return l;
}

}  // namespace

TEST(Membership, SmallestGeneratingSets) {
    struct Case {
        lat::Lattice l;
        size_t k;
    };
    const Case cases[] = {
        {chain(1), 1}, {chain(2), 2}, {chain(3), 3}, {chain(5), 5}, {b2(), 2}, {m3(), 3}, {n5(), 3},
        {m4(), 4}, {b3(), 3},
    };
    for (const auto& c : cases) {
        const std::vector<int> g = lat::smallestgenerators(c.l);
        EXPECT_EQ(g.size(), c.k) << c.l.name;
        lat::Set s = 0;
        for (int e : g) s |= lat::bit(e);
        EXPECT_EQ(lat::generate(c.l, s), c.l.all()) << c.l.name;
    }
}

TEST(Membership, ClassicalCases) {
    const std::vector<lat::Lattice> upto5 = lat::latticesupto(5, 1);
    using Method = lat::MembershipResult::Method;
    enum class Evidence { none, witness, sublatticewitness, quotientonly };
    struct Case {
        lat::Lattice m;
        std::vector<lat::Lattice> K;
        bool member;
        Method method;
        Evidence evidence;
    };
    const Method free = Method::freelattice, quotients = Method::quotients;
    const Case cases[] = {
        {n5(), {m3()}, false, free, Evidence::witness},  // the modular law
        {m3(), {n5()}, false, free, Evidence::witness},  // N5 generates no diamond
        {n5(), upto5, true, free, Evidence::none},
        {m3(), upto5, true, free, Evidence::none},
        {b2(), {chain(2)}, true, free, Evidence::none},  // the square is C2 x C2
        {chain(3), {chain(2)}, true, free, Evidence::none},
        {chain(2), {chain(1)}, false, free, Evidence::witness},  // the trivial variety
        {chain(1), {chain(1)}, true, free, Evidence::none},
        {m3(), {chain(2), b2()}, false, free, Evidence::witness},
        {n5(), {n5()}, true, free, Evidence::none},
        {m3(), {m3(), chain(3)}, true, free, Evidence::none},
        {b3(), {chain(2)}, true, free, Evidence::none},
        {m3(), {m4()}, true, free, Evidence::none},
        {n5(), {m4()}, false, free, Evidence::witness},
        // Four generators and more. M4 is simple, modular, and has 6
        // elements: not in HS(M3), so not in V(M3), though each of its
        // sublattices on three generators is.
        {m4(), {m3()}, false, quotients, Evidence::quotientonly},
        {m4(), {n5(), chain(2)}, false, quotients, Evidence::sublatticewitness},  // its sublattice M3
        {m4(), {m5()}, true, quotients, Evidence::none},
        {m4(), {m4()}, true, quotients, Evidence::none},
        {m5(), {m4()}, false, quotients, Evidence::quotientonly},
        {m5(), {m3(), m4(), n5()}, false, quotients, Evidence::quotientonly},
        {chain(6), {chain(2)}, true, quotients, Evidence::none},  // chains are distributive
        {chain(4), {chain(2)}, true, quotients, Evidence::none},
        {m4(), upto5, false, quotients, Evidence::quotientonly},
    };
    for (const auto& c : cases) {
        lat::Membership mem(c.K);
        const lat::MembershipResult r = mem.test(c.m);
        const std::string what = c.m.name + " in V(" + c.K[0].name + (c.K.size() > 1 ? ", ...)" : ")");
        EXPECT_EQ(r.answer, c.member ? Answer::member : Answer::notmember) << what;
        EXPECT_EQ(r.decidedby, c.method) << what;
        EXPECT_EQ(r.witness.has_value(), c.evidence == Evidence::witness || c.evidence == Evidence::sublatticewitness) << what;
        EXPECT_EQ(r.throughsublattice, c.evidence == Evidence::sublatticewitness) << what;
        EXPECT_EQ(r.quotient.has_value(), !c.member) << what;
        if (r.witness) expectwitness(r, c.K, c.m);
        if (r.quotient) expectquotient(r, c.K, c.m);
    }
}

TEST(Membership, N5OutsideTheModularVarietyByAModularLaw) {
    const lat::Lattice n = n5(), m = m3();
    lat::Membership mem({m});
    const lat::MembershipResult r = mem.test(n);
    ASSERT_EQ(r.answer, Answer::notmember);
    ASSERT_TRUE(r.witness.has_value());
    // The witness is a consequence of modularity that N5 breaks: it holds in
    // every modular lattice with at most 7 elements, it fails in N5, and the
    // modular law itself fails in N5 at the same values.
    std::vector<lat::Lattice> modular;
    const lat::Equation law = lat::parseequation("x*(y + x*z) = x*y + x*z");
    for (const auto& l : lat::latticesupto(7, 1))
        if (lat::checkidentity(law, l).holds) modular.push_back(l);
    EXPECT_GT(modular.size(), 20u);
    EXPECT_TRUE(lat::checkidentity(r.witness->identity, modular).holds) << lat::print(r.witness->identity);
    expectwitness(r, {m}, n);
    EXPECT_FALSE(lat::checkidentity(law, n).holds);
}

TEST(Membership, FreeLatticeAndQuotientsAgree) {
    // Every lattice with at most 7 elements and at most three generators,
    // decided both ways, against sets K that are not closed under sublattices
    // and images (so that the search for a sublattice mapping onto a quotient
    // does the work).
    const std::vector<lat::Lattice> upto7 = lat::latticesupto(7, 1);
    std::vector<lat::Lattice> five, six;
    for (const lat::Lattice& l : upto7) {
        if (l.n == 5) five.push_back(l);
        if (l.n == 6) six.push_back(l);
    }
    const std::vector<std::vector<lat::Lattice>> Ks = {{m3()}, {n5()}, {m4()}, {b2(), n5()}, five, six};
    for (const auto& K : Ks) {
        lat::Membership mem(K);
        bool somein = false, someout = false;
        for (const lat::Lattice& m : upto7) {
            const std::vector<int> gens = lat::smallestgenerators(m);
            if (gens.size() > 3) continue;
            const bool byfree = mem.decide(m, gens, nullptr);
            EXPECT_EQ(byfree, !mem.quotientoutside(m).has_value()) << m.name << " in V(" << K[0].name << ", ...)";
            (byfree ? somein : someout) = true;
        }
        EXPECT_TRUE(somein && someout) << K[0].name;
    }
}

TEST(Membership, SevenElementLatticesAgainstTheSmallerOnes) {
    // All lattices with at most 6 elements are closed under sublattices and
    // images, and every proper quotient of a 7-element lattice is smaller:
    // by Jónsson's lemma a 7-element lattice is outside their variety exactly
    // when it is subdirectly irreducible. The 15 lattices with exactly 6
    // elements generate the same variety (the smaller ones are sublattices
    // of them), the answer found by searching their sublattices.
    std::vector<lat::Lattice> upto6, six, seven;
    for (const lat::Lattice& l : lat::latticesupto(7, 1))
        (l.n == 7 ? seven : upto6).push_back(l);
    for (const lat::Lattice& l : upto6)
        if (l.n == 6) six.push_back(l);
    ASSERT_EQ(seven.size(), 53u);
    lat::Membership all(upto6), sixes(six);
    int outside = 0;
    for (const lat::Lattice& m : seven) {
        const lat::MembershipResult r = all.test(m);
        const auto qs = lat::irreduciblequotients(m);
        const bool irreducible = std::any_of(qs.begin(), qs.end(), [](const auto& iq) { return iq.q.lattice.n == 7; });
        EXPECT_EQ(r.answer == Answer::notmember, irreducible) << m.name;
        EXPECT_EQ(sixes.test(m).answer, r.answer) << m.name;
        if (r.answer == Answer::notmember) {
            ++outside;
            EXPECT_EQ(r.quotient->q.lattice.n, 7) << m.name;
            if (r.witness) expectwitness(r, upto6, m);
        }
    }
    EXPECT_EQ(outside, 16);
}
