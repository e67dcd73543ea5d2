// Shortest terms for the elements of a free lattice given by its factors:
// the lengths in the free distributive lattice, and every term evaluated
// in the product gives its element back, over the benchmark inputs.
#include <gtest/gtest.h>

#include <map>

#include "formats/assignfile.h"
#include "formats/tablefile.h"
#include "lattice/core/factor.h"
#include "lattice/make.h"
#include "lattice/equations/shortestterms.h"

using namespace lattest;

namespace {

struct Input {
    std::vector<lat::Lattice> ls;
    std::vector<lat::Factor> fs;
};

Input readinput(const std::string& name) {
    const std::string dir = std::string(LT_BENCH_INPUTS) + "/" + name;
    Input in;
    in.ls = lat::readtablefile(dir + "/lattices.txt");
    in.fs = lat::readassignments(dir + "/assign.txt", in.ls).factors;
    return in;
}

// The components of t evaluated at the factors' x, y, z.
std::vector<int> valueinproduct(const lat::Term& t, const Input& in) {
    std::vector<int> v;
    for (const auto& f : in.fs) v.push_back(lat::evaluate(t, in.ls[f.lat], {f.x, f.y, f.z}));
    return v;
}

}  // namespace

TEST(ShortestTerms, FreeDistributiveLatticeOnThree) {
    const Input in = readinput("fd3");
    const lat::ShortestTerms t = lat::shortestterms(in.ls, in.fs);
    ASSERT_EQ(t.size(), 18u);
    // x, y, z; the three joins and three meets of two; x ∨ y ∨ z, x ∧ y ∧ z
    // and the six x ∨ (y ∧ z), x ∧ (y ∨ z); the median, (x ∨ y) ∧ (z ∨ (x ∧ y)).
    std::map<int, int> lengths;
    for (size_t e = 0; e < t.size(); ++e) ++lengths[t.length(e)];
    EXPECT_EQ(lengths, (std::map<int, int>{{1, 3}, {3, 6}, {5, 8}, {9, 1}}));
    const auto names = lat::generatornames(3);
    std::vector<std::string> texts;
    for (size_t e = 0; e < t.size(); ++e) texts.push_back(lat::print(t.term(e), names));
    // Found in the order of the search: generators, then join before meet.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
              (std::vector<std::string>{"x", "y", "z", "x ∨ y", "x ∧ y"}));
    EXPECT_EQ(texts.back(), "(x ∨ y) ∧ (z ∨ (x ∧ y))");
    for (size_t e = 0; e < t.size(); ++e) EXPECT_EQ(t.term(e).length(), t.length(e)) << texts[e];
}

TEST(ShortestTerms, EachTermGivesItsElementOverTheBenchmarkInputs) {
    for (const char* name : {"fd3", "fm3", "fn5", "fm3n5", "small6", "small7"}) {
        const Input in = readinput(name);
        const lat::ShortestTerms t = lat::shortestterms(in.ls, in.fs);
        ASSERT_GT(t.size(), 0u);
        for (size_t e = 0; e < t.size(); ++e) {
            const lat::Term term = t.term(e);
            const std::vector<int> v = valueinproduct(term, in);
            ASSERT_EQ(t.find(v), static_cast<long>(e)) << name << ": element " << e;
            const auto comps = t.vector(e);
            ASSERT_TRUE(std::equal(v.begin(), v.end(), comps.begin(), comps.end())) << name;
        }
        // Lexicographic order of the components, each element once.
        const auto order = t.lexorder();
        ASSERT_EQ(order.size(), t.size());
        for (size_t k = 1; k < order.size(); ++k) {
            const auto a = t.vector(order[k - 1]), b = t.vector(order[k]);
            ASSERT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end())) << name;
        }
        EXPECT_EQ(lat::termlines(t).size(), t.size());
    }
}

TEST(ShortestTerms, ClosureWithoutAKnownSizeAndTargets) {
    // N5 with its three generators a, b, c as one factor: L is N5 itself,
    // found without knowing its size; searching for 0 alone stops early.
    const lat::Lattice n = n5();  // 0 < a < c < 1, b beside them
    const lat::ShortestTerms all({&n}, {{1}, {2}, {3}});
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(all.find(std::vector<int>{0}) >= 0, true);
    EXPECT_EQ(all.find(std::vector<int>{7}), -1);
    const lat::ShortestTerms zero({&n}, {{1}, {2}, {3}}, lat::termlimit, 0, {{0}});
    const long e = zero.find(std::vector<int>{0});
    ASSERT_GE(e, 0);
    EXPECT_EQ(zero.length(e), 3);
    // Equal generators: the second has no term of its own.
    const lat::ShortestTerms same({&n}, {{1}, {1}});
    EXPECT_EQ(same.size(), 1u);
    // The limit.
    EXPECT_THROW(lat::ShortestTerms({&n}, {{1}, {2}, {3}}, 4), platform::AbnormalEnd);
    const Input in = readinput("fn5");
    EXPECT_THROW(lat::shortestterms(in.ls, in.fs, 98), platform::AbnormalEnd);
    EXPECT_EQ(lat::shortestterms(in.ls, in.fs, 99).size(), 99u);
}
