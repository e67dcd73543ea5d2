// Membership of a lattice in the variety of a finite set of lattices: the
// small classical cases, the witnesses, and the smallest generating sets.
#include <gtest/gtest.h>

#include "lattice/identity.h"
#include "lattice/make.h"
#include "lattice/membership.h"
#include "lattice/variety.h"

using namespace lattest;
using Answer = lat::MembershipResult::Answer;

namespace {

// The witness's identity holds in every lattice of K and its two sides
// differ in m at its values.
void expectwitness(const lat::MembershipResult& r, const std::vector<lat::Lattice>& K, const lat::Lattice& m) {
    const lat::Witness& w = r.witness;
    EXPECT_TRUE(lat::checkidentity(w.identity, K).holds) << lat::print(w.identity);
    ASSERT_EQ(w.values.size(), w.identity.vars.size());
    EXPECT_EQ(lat::evaluate(w.identity.left, m, w.values), w.left);
    EXPECT_EQ(lat::evaluate(w.identity.right, m, w.values), w.right);
    EXPECT_NE(w.left, w.right);
}

}  // namespace

TEST(Membership, SmallestGeneratingSets) {
    struct Case {
        lat::Lattice l;
        size_t k;
    };
    const Case cases[] = {
        {chain(1), 1}, {chain(2), 2}, {chain(3), 3}, {chain(5), 5}, {b2(), 2}, {m3(), 3}, {n5(), 3},
        {make("M4", "0 a b c d 1", "0-a 0-b 0-c 0-d a-1 b-1 c-1 d-1"), 4},
        {make("B3", "0 a b c d e f 1", "0-a 0-b 0-c a-d b-d a-e c-e b-f c-f d-1 e-1 f-1"), 3},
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
    struct Case {
        lat::Lattice m;
        std::vector<lat::Lattice> K;
        bool member;
    };
    const Case cases[] = {
        {n5(), {m3()}, false},        // the modular law
        {m3(), {n5()}, false},        // N5 generates no diamond
        {n5(), upto5, true},
        {m3(), upto5, true},
        {b2(), {chain(2)}, true},     // the square is C2 x C2
        {chain(3), {chain(2)}, true},
        {chain(2), {chain(1)}, false},  // the trivial variety
        {chain(1), {chain(1)}, true},
        {m3(), {chain(2), b2()}, false},
        {n5(), {n5()}, true},
        {m3(), {m3(), chain(3)}, true},
    };
    for (const auto& c : cases) {
        lat::Membership mem(c.K);
        const lat::MembershipResult r = mem.test(c.m);
        EXPECT_EQ(r.answer, c.member ? Answer::member : Answer::notmember) << c.m.name << " in V(" << c.K[0].name << ")";
        EXPECT_FALSE(r.throughsublattice);
        if (r.answer == Answer::notmember) expectwitness(r, c.K, c.m);
    }
}

TEST(Membership, N5OutsideTheModularVarietyByAModularLaw) {
    const lat::Lattice n = n5(), m = m3();
    lat::Membership mem({m});
    const lat::MembershipResult r = mem.test(n);
    ASSERT_EQ(r.answer, Answer::notmember);
    // The witness is a consequence of modularity that N5 breaks: it holds in
    // every modular lattice with at most 7 elements, it fails in N5, and the
    // modular law itself fails in N5 at the same values.
    std::vector<lat::Lattice> modular;
    const lat::Equation law = lat::parseequation("x*(y + x*z) = x*y + x*z");
    for (const auto& l : lat::latticesupto(7, 1))
        if (lat::checkidentity(law, l).holds) modular.push_back(l);
    EXPECT_GT(modular.size(), 20u);
    EXPECT_TRUE(lat::checkidentity(r.witness.identity, modular).holds) << lat::print(r.witness.identity);
    expectwitness(r, {m}, n);
    EXPECT_FALSE(lat::checkidentity(law, n).holds);
}

TEST(Membership, MoreGeneratorsThanTheEngineTakes) {
    // M4 needs four generators. In V(M3) undecided here (it is not in it, but
    // every sublattice of M4 on three generators is M3 or smaller, and M4 is
    // subdirectly irreducible, so no product of M3s holds it); in V(N5) its
    // sublattice M3 decides that it is not; chains embed in powers of C2.
    const lat::Lattice m4 = make("M4", "0 a b c d 1", "0-a 0-b 0-c 0-d a-1 b-1 c-1 d-1");
    lat::Membership inm3({m3()});
    const lat::MembershipResult r = inm3.test(m4);
    EXPECT_EQ(r.answer, Answer::undecided);
    EXPECT_EQ(r.generators.size(), 4u);
    lat::Membership inn5({n5()});
    const lat::MembershipResult s = inn5.test(m4);
    EXPECT_EQ(s.answer, Answer::notmember);
    EXPECT_TRUE(s.throughsublattice);
    expectwitness(s, {n5()}, m4);
    lat::Membership inc2({chain(2)});
    for (const lat::Lattice& l : {chain(4), chain(6)}) {
        const lat::MembershipResult t = inc2.test(l);
        EXPECT_EQ(t.answer, Answer::member) << l.name;
        EXPECT_TRUE(t.throughembedding) << l.name;
    }
    EXPECT_FALSE(lat::embedsinproduct(m4, {m3(), n5()}));
    EXPECT_TRUE(lat::embedsinproduct(m3(), {m3()}));
    EXPECT_FALSE(lat::embedsinproduct(n5(), {m3(), chain(4)}));
}
