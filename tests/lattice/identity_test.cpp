// Identities over finite sets of lattices: the distributive and modular laws
// and their duals in the small lattices, and the counterexamples found.
#include <gtest/gtest.h>

#include "lattice/equations/identity.h"
#include "lattice/make.h"
#include "lattice/equations/variety.h"

using namespace lattest;

namespace {

const std::string distributive = "x*(y+z) = x*y + x*z";
const std::string distributivedual = "x + y*z = (x+y)*(x+z)";
const std::string modular = "x*(y + x*z) = x*y + x*z";
const std::string modulardual = "x + y*(x+z) = (x+y)*(x+z)";
const std::string modularinequality = "x*y + x*z >= x*(y + x*z)";  // the half that can fail

}  // namespace

TEST(Identity, LawsInTheSmallLattices) {
    struct Case {
        std::string equation;
        lat::Lattice l;
        bool holds;
    };
    const Case cases[] = {
        {distributive, chain(2), true},      {distributive, m3(), false},      {distributive, n5(), false},
        {distributivedual, chain(2), true},  {distributivedual, m3(), false},  {distributivedual, n5(), false},
        {distributive, b2(), true},          {distributive, chain(5), true},
        {modular, m3(), true},               {modular, n5(), false},           {modular, chain(4), true},
        {modulardual, m3(), true},           {modulardual, n5(), false},
        {modularinequality, m3(), true},     {modularinequality, n5(), false},
        {"x*y + x*z <= x*(y + z)", n5(), true},  // holds in every lattice
        {"x + x*y = x", m3(), true},             // absorption
        {"x = y", chain(1), true},               // the one-element lattice satisfies everything
        {"x = y", chain(2), false},
    };
    for (const auto& c : cases) {
        const lat::Equation e = lat::parseequation(c.equation);
        const lat::IdentityResult r = lat::checkidentity(e, c.l);
        EXPECT_EQ(r.holds, c.holds) << c.equation << " in " << c.l.name;
        if (r.holds) continue;
        // The counterexample is one: the sides' values are those of the
        // assignment, and they break the relation.
        ASSERT_EQ(r.values.size(), e.vars.size());
        EXPECT_EQ(lat::evaluate(e.left, c.l, r.values), r.left);
        EXPECT_EQ(lat::evaluate(e.right, c.l, r.values), r.right);
        EXPECT_FALSE(lat::satisfies(c.l, r.left, e.rel, r.right));
    }
}

TEST(Identity, FirstCounterexampleInOrder) {
    // The first lattice of K where the law fails, and there the least
    // failing assignment in lexicographic order: every assignment before it
    // satisfies the law, and all of them were evaluated.
    const lat::Equation e = lat::parseequation(modular);
    const lat::IdentityResult r = lat::checkidentity(e, {chain(2), m3(), n5(), n5()});
    ASSERT_FALSE(r.holds);
    EXPECT_EQ(r.lattice, 2);
    // Every assignment lexicographically before it satisfies the law.
    const lat::Lattice n = n5();
    std::vector<int> v(3, 0);
    for (;; ) {
        if (v == r.values) break;
        EXPECT_TRUE(lat::satisfies(n, lat::evaluate(e.left, n, v), e.rel, lat::evaluate(e.right, n, v)));
        int i = 2;
        while (i >= 0 && ++v[i] == n.n) v[i--] = 0;
        ASSERT_GE(i, 0);
    }
    EXPECT_EQ(r.assignments, 2u * 2 * 2 + 5u * 5 * 5 + (v[0] * 25 + v[1] * 5 + v[2] + 1));
}

TEST(Identity, SixVariablesOverTheLatticesUpToSeven) {
    // The lattices with at most 7 elements are all in the variety of all
    // lattices: an identity of lattices holds; one that fails in some
    // lattice of 7 elements is found.
    const std::vector<lat::Lattice> K = lat::latticesupto(7, 1);
    ASSERT_EQ(K.size(), 78u);
    const lat::Equation holds = lat::parseequation("(u + v1*w)*(x + y*z) >= u*x + v1*w*y*z");
    const lat::IdentityResult r = lat::checkidentity(holds, K);
    EXPECT_TRUE(r.holds);
    uint64_t all = 0;
    for (const auto& l : K) {
        uint64_t p = 1;
        for (int k = 0; k < 6; ++k) p *= l.n;
        all += p;
    }
    EXPECT_EQ(r.assignments, all);
    // The six-variable distributive-like law x*(y+z+u+v1+w) = x*y + ... fails in M3.
    const lat::IdentityResult f = lat::checkidentity(lat::parseequation("x*(y+z+u+v1+w) = x*y+x*z+x*u+x*v1+x*w"), K);
    EXPECT_FALSE(f.holds);
    EXPECT_EQ(K[f.lattice].n, 5);
}

// The check on threads gives the serial check's answer: the same lattice,
// the same first failing assignment and the same number of assignments
// tried, whatever the number of threads, also when the assignments of one
// lattice are cut into many tasks (seven variables over eight elements).
TEST(Identity, OnThreadsTheSameAnswerAsOneByOne) {
    const std::vector<lat::Lattice> K = lat::latticesupto(6, 1);
    const std::vector<lat::Lattice> big = {chain(8), lat::latticesupto(6, 1).back()};
    struct Case {
        std::string equation;
        const std::vector<lat::Lattice>* K;
    };
    const Case cases[] = {
        {distributive, &K},
        {modular, &K},
        {"x + y*z = (x+y)*(x+z)", &K},
        {"x*y + x*z <= x*(y + z)", &K},
        {"x1*(x2+x3+x4+x5+x6+x7) = x1*x2 + x1*x3 + x1*x4 + x1*x5 + x1*x6 + x1*x7", &big},
        {"x1*(x2+x3) + x4*x5*x6*x7 >= x1*x2 + x4*x5*x6*x7 + x1*x3", &big},
    };
    for (const auto& c : cases) {
        const lat::Equation e = lat::parseequation(c.equation);
        const lat::IdentityResult one = lat::checkidentity(e, *c.K);
        EXPECT_EQ(lat::assignmentsneeded(e, *c.K) >= one.assignments, true);
        for (int threads : {1, 2, 5}) {
            std::atomic<uint64_t> done{0};
            const lat::ParallelIdentity p = lat::checkidentity(e, *c.K, threads, &done);
            EXPECT_TRUE(p.complete);
            EXPECT_EQ(p.result.holds, one.holds) << c.equation;
            EXPECT_EQ(p.result.lattice, one.lattice) << c.equation;
            EXPECT_EQ(p.result.values, one.values) << c.equation;
            EXPECT_EQ(p.result.left, one.left);
            EXPECT_EQ(p.result.right, one.right);
            EXPECT_EQ(p.result.assignments, one.assignments) << c.equation << " on " << threads;
            if (one.holds) {
                EXPECT_EQ(done.load(), lat::assignmentsneeded(e, *c.K));
            }
        }
    }
    // The count of the work does not overflow: 300 variables.
    std::string many = "x1";
    for (int v = 2; v <= 300; ++v) many += "+x" + std::to_string(v);
    EXPECT_EQ(lat::assignmentsneeded(lat::parseequation(many + " = x1"), K), UINT64_MAX);
    EXPECT_EQ(lat::assignmentsneeded(lat::parseequation("x + y = y + x"), {chain(3), n5()}), 9u + 25u);
}
