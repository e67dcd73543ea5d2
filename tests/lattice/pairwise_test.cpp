// The pairwise count against a brute-force closure: random products of
// random lattices (elements numbered out of order, factors repeated,
// generators equal), every subset count, the atoms and coatoms, the listing
// of the elements and its order, and the shipped benchmark inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>

#include "lattice/make.h"
#include "formats/assignfile.h"
#include "formats/tablefile.h"
#include "lattice/free/pairwise.h"
#include "lattice/free/sample.h"
#include "lattice/core/congruence.h"
#include "lattice/equations/variety.h"

namespace {

using Vec = std::vector<int>;

// A random lattice: a family of subsets of a bits-element set closed under
// union, with the empty set; at most maxn members. The least element is 0,
// the greatest n-1, the others numbered in random order (so the numbering
// need not follow the order).
lat::Lattice randomlattice(std::mt19937_64& rng, int bits, int gens, int maxn) {
    std::set<unsigned> fam{0};
    std::uniform_int_distribution<unsigned> pick(1, (1u << bits) - 1);
    for (int g = 0; g < gens; ++g) {
        const unsigned s = pick(rng);
        std::set<unsigned> more = fam;
        for (unsigned t : fam) more.insert(s | t);
        if (static_cast<int>(more.size()) > maxn) break;
        fam = more;
    }
    std::vector<unsigned> members(fam.begin(), fam.end());  // 0 first, the union last
    std::shuffle(members.begin() + 1, members.end() - (members.size() > 1 ? 1 : 0), rng);
    const int n = static_cast<int>(members.size());
    std::vector<lat::Set> up(n, 0);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if ((members[a] & members[b]) == members[a]) up[a] |= lat::bit(b);
    lat::Lattice l;
    EXPECT_TRUE(lat::fromorder(up, l));
    l.names = lat::standardnames(n);
    return l;
}

// M3 or N5 with its three middle elements numbered in random order.
lat::Lattice smalllattice(std::mt19937_64& rng, bool diamond) {
    std::vector<int> mid{1, 2, 3};
    std::shuffle(mid.begin(), mid.end(), rng);
    std::vector<std::pair<int, int>> edges;
    if (diamond)
        edges = {{0, mid[0]}, {0, mid[1]}, {0, mid[2]}, {mid[0], 4}, {mid[1], 4}, {mid[2], 4}};
    else  // 0 < mid0 < mid1 < 1, mid2 beside them
        edges = {{0, mid[0]}, {mid[0], mid[1]}, {mid[1], 4}, {0, mid[2]}, {mid[2], 4}};
    lat::Lattice l;
    EXPECT_TRUE(lattest::fromedges(5, edges, l));
    l.names = lat::standardnames(5);
    return l;
}

// L by closing the generators under componentwise joins and meets.
std::set<Vec> closure(const std::vector<lat::Lattice>& ls, const std::vector<lat::Factor>& fs) {
    const size_t nf = fs.size();
    std::vector<Vec> all(fs[0].generators(), Vec(nf));
    for (size_t i = 0; i < nf; ++i)
        for (size_t g = 0; g < all.size(); ++g) all[g][i] = fs[i].generator(static_cast<int>(g));
    std::set<Vec> seen(all.begin(), all.end());
    all.assign(seen.begin(), seen.end());
    for (size_t k = 0; k < all.size(); ++k)
        for (size_t h = 0; h <= k; ++h) {
            Vec j(nf), m(nf);
            for (size_t i = 0; i < nf; ++i) {
                const lat::Lattice& l = ls[fs[i].lat];
                j[i] = l.j(all[k][i], all[h][i]);
                m[i] = l.m(all[k][i], all[h][i]);
            }
            for (Vec* v : {&j, &m})
                if (seen.insert(*v).second) all.push_back(*v);
        }
    return seen;
}

// The minimal elements of L other than its least (up: maximal, other than
// its greatest), sorted.
std::vector<Vec> extremal(const std::vector<lat::Lattice>& ls, const std::vector<lat::Factor>& fs,
                          const std::set<Vec>& L, const std::vector<int>& S, bool up) {
    auto before = [&](const Vec& a, const Vec& b) {
        for (int i : S)
            if (!(up ? ls[fs[i].lat].leq(b[i], a[i]) : ls[fs[i].lat].leq(a[i], b[i]))) return false;
        return true;
    };
    // L projected onto S.
    std::set<Vec> P;
    for (const Vec& v : L) {
        Vec p(fs.size(), -1);
        for (int i : S) p[i] = v[i];
        P.insert(p);
    }
    const Vec* end = nullptr;
    for (const Vec& v : P) {
        bool isend = true;
        for (const Vec& w : P) isend = isend && before(v, w);
        if (isend) end = &v;
    }
    std::vector<Vec> out;
    for (const Vec& v : P) {
        if (&v == end) continue;
        bool minimal = true;
        for (const Vec& w : P)
            if (&w != end && &w != &v && before(w, v)) minimal = false;
        if (minimal) out.push_back(v);
    }
    return out;
}

size_t projectedsize(const std::set<Vec>& L, const std::vector<int>& S) {
    std::set<Vec> P;
    for (const Vec& v : L) {
        Vec p;
        for (int i : S) p.push_back(v[i]);
        P.insert(p);
    }
    return P.size();
}

struct RandomProduct {
    std::vector<lat::Lattice> ls;
    std::vector<lat::Factor> fs;
};

// Generators beyond three: each factor gets gens - 3 more components.
RandomProduct randomproduct(std::mt19937_64& rng, int nlats, int nfactors, int maxn, int gens = 3) {
    RandomProduct p;
    for (int k = 0; k < nlats; ++k) {
        const int kind = static_cast<int>(rng() % 4);
        p.ls.push_back(kind < 2 ? smalllattice(rng, kind == 0) : randomlattice(rng, 5, 2 + static_cast<int>(rng() % 5), maxn));
    }
    for (int k = 0; k < nfactors; ++k) {
        if (k > 0 && rng() % 5 == 0) {  // a factor repeated
            p.fs.push_back(p.fs[rng() % p.fs.size()]);
            continue;
        }
        lat::Factor f;
        f.lat = static_cast<int>(rng() % p.ls.size());
        const int n = p.ls[f.lat].n;
        if (n >= 5 && rng() % 3 != 0) {  // three distinct elements other than the bounds
            std::vector<int> inner(n - 2);
            std::iota(inner.begin(), inner.end(), 1);
            std::shuffle(inner.begin(), inner.end(), rng);
            f.x = inner[0], f.y = inner[1], f.z = inner[2];
        } else {
            f.x = static_cast<int>(rng() % n);
            f.y = rng() % 6 == 0 ? f.x : static_cast<int>(rng() % n);  // generators sometimes equal
            f.z = rng() % 6 == 0 ? f.y : static_cast<int>(rng() % n);
        }
        for (int g = 3; g < gens; ++g) f.further.push_back(static_cast<int>(rng() % n));
        p.fs.push_back(f);
    }
    return p;
}

TEST(Pairwise, RandomProductsAgreeWithTheClosure) {
    std::mt19937_64 rng(20240611);
    lat::PairwiseProduct::Scratch scratch;
    for (int round = 0; round < 60; ++round) {
        const RandomProduct p = randomproduct(rng, 1 + round % 4, 1 + round % 8, 10);
        const int nf = static_cast<int>(p.fs.size());
        const std::set<Vec> L = closure(p.ls, p.fs);
        const lat::PairwiseProduct pw(p.ls, p.fs, 1 + round % 2);
        std::vector<int> all(nf);
        std::iota(all.begin(), all.end(), 0);
        SCOPED_TRACE("round " + std::to_string(round));

        EXPECT_EQ(pw.count((uint64_t{1} << nf) - 1, UINT64_MAX, scratch), L.size());
        EXPECT_EQ(pw.count(all, UINT64_MAX, scratch), L.size());
        for (int threads : {1, 2}) {
            lat::PairwiseProduct::SearchOptions o;
            o.threads = threads;
            o.direct = threads == 1 ? o.direct : 0;  // cut into tasks however small
            const auto r = pw.search(o);
            EXPECT_TRUE(r.complete);
            EXPECT_EQ(r.size, L.size());
        }
        EXPECT_EQ(pw.atoms(), extremal(p.ls, p.fs, L, all, false));
        EXPECT_EQ(pw.coatoms(), extremal(p.ls, p.fs, L, all, true));
        EXPECT_EQ(pw.countparts({}).size, L.size());

        // Every subset: its count and atoms are those of L projected onto it.
        for (uint64_t mask = 0; mask < (uint64_t{1} << nf); ++mask) {
            std::vector<int> S;
            for (int i = 0; i < nf; ++i)
                if (mask >> i & 1) S.push_back(i);
            const size_t want = projectedsize(L, S);
            EXPECT_EQ(pw.count(mask, UINT64_MAX, scratch), want) << "mask " << mask;
            EXPECT_EQ(pw.count(S, UINT64_MAX, scratch), want) << "mask " << mask;
            EXPECT_EQ(pw.count(mask, 3, scratch), std::min<size_t>(want, 3)) << "mask " << mask;
            const int atoms = static_cast<int>(extremal(p.ls, p.fs, L, S, false).size());
            const int coatoms = static_cast<int>(extremal(p.ls, p.fs, L, S, true).size());
            EXPECT_EQ(pw.countatoms(mask, scratch), atoms) << "mask " << mask;
            EXPECT_EQ(pw.countcoatoms(mask, scratch), coatoms) << "mask " << mask;
            EXPECT_EQ(pw.countatoms(S, scratch), atoms) << "mask " << mask;
            EXPECT_EQ(pw.countcoatoms(S, scratch), coatoms) << "mask " << mask;
        }
    }
}

// Larger products: more factors than a mask holds, lattices of up to 60
// elements. Counted on two threads and through a list of all factors.
TEST(Pairwise, LargeFactorsAndManyFactors) {
    std::mt19937_64 rng(77);
    for (int round = 0; round < 4; ++round) {
        RandomProduct p = randomproduct(rng, 3, round < 2 ? 4 : 70, round < 2 ? 60 : 8);
        if (round < 2) {  // a factor of a lattice of up to 60 elements
            p.ls.push_back(randomlattice(rng, 6, 12, 60));
            const int n = p.ls.back().n;
            p.fs.push_back(lat::Factor{static_cast<int>(p.ls.size()) - 1, static_cast<int>(rng() % n),
                                       static_cast<int>(rng() % n), static_cast<int>(rng() % n)});
        }
        const std::set<Vec> L = closure(p.ls, p.fs);
        const lat::PairwiseProduct pw(p.ls, p.fs, 2);
        lat::PairwiseProduct::SearchOptions o;
        o.threads = 2;
        o.direct = 0;
        EXPECT_EQ(pw.search(o).size, L.size());
        std::vector<int> all(p.fs.size());
        std::iota(all.begin(), all.end(), 0);
        lat::PairwiseProduct::Scratch scratch;
        EXPECT_EQ(pw.count(all, UINT64_MAX, scratch), L.size());
        EXPECT_EQ(pw.atoms(), extremal(p.ls, p.fs, L, all, false));
        EXPECT_EQ(pw.coatoms(), extremal(p.ls, p.fs, L, all, true));
    }
}

TEST(Pairwise, ElementsComeInLexicographicOrder) {
    std::mt19937_64 rng(5);
    for (int round = 0; round < 10; ++round) {
        const RandomProduct p = randomproduct(rng, 3, 2 + round % 6, 8);
        const std::set<Vec> L = closure(p.ls, p.fs);
        const lat::PairwiseProduct pw(p.ls, p.fs);
        std::vector<Vec> listed;
        lat::PairwiseProduct::SearchOptions o;
        o.threads = 2;  // listing runs on one thread whatever is asked
        o.element = [&](const int* v) { listed.emplace_back(v, v + p.fs.size()); };
        const auto r = pw.search(o);
        EXPECT_EQ(r.size, L.size());
        EXPECT_EQ(listed, std::vector<Vec>(L.begin(), L.end()));
    }
}

// The shipped benchmark inputs: the free lattices of six varieties.
TEST(Pairwise, BenchmarkInputs) {
    const std::vector<std::pair<std::string, uint64_t>> cases = {
        {"fd3", 18}, {"fm3", 28}, {"fn5", 99}, {"fm3n5", 379}, {"small6", 2603}, {"small7", 33959}};
    for (const auto& [name, size] : cases) {
        const std::string dir = std::string(LT_BENCH_INPUTS) + "/" + name;
        const auto ls = lat::readtablefile(dir + "/lattices.txt");
        const auto fs = lat::readassignments(dir + "/assign.txt", ls).factors;
        const lat::PairwiseProduct pw(ls, fs, 2);
        for (uint64_t direct : {uint64_t{1} << 20, uint64_t{0}}) {  // at once, and cut into tasks
            lat::PairwiseProduct::SearchOptions o;
            o.threads = 2;
            o.direct = direct;
            EXPECT_EQ(pw.search(o).size, size) << name;
        }
        EXPECT_EQ(pw.atoms().size(), 3u) << name;
        EXPECT_EQ(pw.coatoms().size(), 3u) << name;
        EXPECT_EQ(pw.countparts({}).size, size) << name;
        if (fs.size() <= 64) {
            lat::PairwiseProduct::Scratch scratch;
            const uint64_t all = fs.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << fs.size()) - 1;
            EXPECT_EQ(pw.count(all, UINT64_MAX, scratch), size) << name;
            EXPECT_EQ(pw.countatoms(all, scratch), 3) << name;
            EXPECT_EQ(pw.countcoatoms(all, scratch), 3) << name;
        }
        // Knuth's estimate from 20,480 random probes has the count's order
        // of magnitude (its spread is wide: the weights of the probes are
        // heavy-tailed, so only the order is checked).
        const lat::PairwiseProduct::Estimate e = pw.estimate(0, 7, 20480);
        EXPECT_EQ(e.probes, 20480u) << name;
        EXPECT_GT(e.mean, static_cast<double>(size) / 3) << name;
        EXPECT_LT(e.mean, static_cast<double>(size) * 3) << name;
    }
}

// The count cut into tasks is the same on any number of threads.
TEST(Pairwise, CountsDoNotDependOnThreads) {
    const std::string dir = std::string(LT_BENCH_INPUTS) + "/small7";
    const auto ls = lat::readtablefile(dir + "/lattices.txt");
    const auto fs = lat::readassignments(dir + "/assign.txt", ls).factors;
    for (int threads : {1, 2, 3, 8}) {
        const lat::PairwiseProduct pw(ls, fs, threads);
        lat::PairwiseProduct::SearchOptions o;
        o.threads = threads;
        o.direct = 0;
        const auto r = pw.search(o);
        EXPECT_TRUE(r.complete) << threads;
        EXPECT_EQ(r.size, 33959u) << threads;
        EXPECT_GT(r.tasks, 1u) << threads;
    }
}

// A receiver of the elements that throws (a write error) stops the search
// at once, and the exception reaches the caller.
TEST(Pairwise, AnElementReceiverThatThrowsStopsTheSearch) {
    const std::string dir = std::string(LT_BENCH_INPUTS) + "/fm3n5";
    const auto ls = lat::readtablefile(dir + "/lattices.txt");
    const auto fs = lat::readassignments(dir + "/assign.txt", ls).factors;
    const lat::PairwiseProduct pw(ls, fs);
    int received = 0;
    lat::PairwiseProduct::SearchOptions o;
    o.element = [&](const int*) {
        if (++received == 10) throw std::runtime_error("full");
    };
    EXPECT_THROW(pw.search(o), std::runtime_error);
    EXPECT_EQ(received, 10);
}

}  // namespace

// The count by independent parts against the element-by-element count and
// the closure: random products with three to five generators, in 128 bits
// and in arbitrary precision, with a cache that has room and with one so
// small that it is emptied again and again.
TEST(Pairwise, PartsAgreeWithTheElementCount) {
    std::mt19937_64 rng(424242);
    for (int round = 0; round < 40; ++round) {
        const int gens = 3 + round % 3;
        const RandomProduct p = randomproduct(rng, 1 + round % 3, 2 + round % 9, 10, gens);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(gens) + " generators");
        const std::set<Vec> L = closure(p.ls, p.fs);
        const lat::PairwiseProduct pw(p.ls, p.fs);
        lat::PairwiseProduct::SearchOptions so;
        EXPECT_EQ(pw.search(so).size, L.size());
        struct Way {
            size_t memory;
            bool arbitrary;
        };
        for (const Way w : {Way{size_t{1} << 30, false}, Way{size_t{1} << 30, true}, Way{1, false}}) {
            lat::PairwiseProduct::PartsOptions po;
            po.memorybytes = w.memory;
            po.arbitrary = w.arbitrary;
            const auto r = pw.countparts(po);
            EXPECT_TRUE(r.complete);
            EXPECT_EQ(r.size, L.size()) << w.memory << " " << w.arbitrary;
            EXPECT_EQ(r.wide, w.arbitrary);
        }
    }
}

// The free distributive lattice on N generators is the free lattice of the
// variety of the two-element chain: D(N) - 2 elements, D the Dedekind
// numbers. Counted by parts (also with a cache bound that forces it to be
// emptied) and one by one.
TEST(Pairwise, FreeDistributiveLattices) {
    lat::Lattice c2;
    ASSERT_TRUE(lattest::fromedges(2, {{0, 1}}, c2));
    c2.names = lat::standardnames(2);
    c2.name = "C2";
    const std::pair<int, uint64_t> cases[] = {{3, 18}, {4, 166}, {5, 7579}, {6, 7828352}};
    for (const auto& [n, size] : cases) {
        lat::VarietyOptions vo;
        vo.generators = n;
        const lat::Variety v = lat::buildvariety({c2}, vo);
        EXPECT_EQ(v.factors.size(), (size_t{1} << n) - 2) << n;
        const lat::PairwiseProduct pw(v.lattices, v.factors, 2);
        EXPECT_EQ(pw.countparts({}).size, size) << n;
        lat::PairwiseProduct::PartsOptions tight;
        tight.memorybytes = 64 * 1024;
        EXPECT_EQ(pw.countparts(tight).size, size) << n;
        lat::PairwiseProduct::SearchOptions so;
        so.threads = 2;
        EXPECT_EQ(pw.search(so).size, size) << n;
        EXPECT_EQ(pw.atoms().size(), static_cast<size_t>(n)) << n;
        EXPECT_EQ(pw.coatoms().size(), static_cast<size_t>(n)) << n;
    }
}

namespace {

// The factors of the free lattice on gens generators of the variety of
// every lattice with at most n elements.
lat::Variety upto(int n, int gens, bool irreducible = false) {
    lat::VarietyOptions vo;
    vo.generators = gens;
    vo.irreducible = irreducible;
    return lat::buildvariety(lat::latticesupto(n, 2), vo);
}

// The exact counts of some pieces, with one memory of groups.
std::vector<double> piececounts(const lat::PairwiseProduct& pw, const lat::PairwiseProduct::Pieces& pieces,
                                const std::vector<size_t>& which) {
    lat::PairwiseProduct::PieceCounter counter(pw, true, size_t{1} << 30);
    std::vector<double> out;
    for (size_t k : which) {
        lat::BigCount n;
        EXPECT_TRUE(counter.count(pieces, k, nullptr, n));
        out.push_back(n.convert_to<double>());
    }
    return out;
}

}  // namespace

// The pieces of a count are disjoint and cover L: their counts add up to
// |L|, on one thread and with a memory of groups shared by two.
TEST(Pairwise, PiecesAddUpToTheCount) {
    const lat::Variety v = upto(7, 3);
    const lat::PairwiseProduct pw(v.lattices, v.factors, 2);
    for (size_t target : {size_t{1}, size_t{100}, size_t{4096}}) {
        const auto pieces = pw.pieces(target);
        EXPECT_GE(pieces.size(), std::min<size_t>(target, 2)) << target;
        lat::PairwiseProduct::GroupMemory shared(size_t{1} << 28);
        lat::PairwiseProduct::PieceCounter a(pw, true, 0, &shared), b(pw, true, 0, &shared);
        lat::BigCount sum = 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            lat::BigCount n;
            ASSERT_TRUE((k % 2 ? a : b).count(pieces, k, nullptr, n));
            sum += n;
        }
        EXPECT_EQ(sum, 33959) << target;
    }
}

// An estimate from pieces drawn at random is right about itself: on counts
// whose truth is known, the truth lies within three standard errors in at
// least 9 of 10 runs with different seeds (200 draws each).
TEST(Pairwise, EstimatesFromSamplesCoverTheTruth) {
    lat::Lattice c2;
    ASSERT_TRUE(lattest::fromedges(2, {{0, 1}}, c2));
    c2.names = lat::standardnames(2);
    c2.name = "C2";
    lat::VarietyOptions six;
    six.generators = 6;
    struct Row {
        const char* name;
        lat::Variety v;
        double truth;
    };
    std::vector<Row> rows;
    rows.push_back({"FD(6)", lat::buildvariety({c2}, six), 7828352});
    rows.push_back({"up to 8 elements", upto(8, 3), 30287489});
    rows.push_back({"up to 5 elements, four generators", upto(5, 4), 824356943788.0});
    for (const Row& row : rows) {
        const lat::PairwiseProduct pw(row.v.lattices, row.v.factors, 2);
        const auto pieces = pw.pieces(16384);
        int covered = 0;
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            const lat::PieceDraws d =
                lat::drawpieces(pieces, pw.probepieces(pieces, lat::sampleprobes, seed + 1000), 200, seed);
            const std::vector<double> values = piececounts(pw, pieces, d.piece);
            const lat::SampleEstimate e = lat::fromdraws(values, d.prob);
            EXPECT_GT(e.error, 0) << row.name;
            if (std::abs(e.mean - row.truth) <= 3 * e.error) ++covered;
        }
        EXPECT_GE(covered, 9) << row.name;
    }
}

// The factors reduced to subdirectly irreducible quotients generate the
// same free lattice, from fewer factors.
TEST(Pairwise, IrreducibleFactorsGiveTheSameCount) {
    const std::pair<int, uint64_t> rows[] = {{4, 18}, {5, 379}, {6, 2603}, {7, 33959}};
    for (const auto& [n, size] : rows) {
        const lat::Variety all = upto(n, 3), si = upto(n, 3, true);
        EXPECT_LT(si.factors.size(), all.factors.size()) << n;
        EXPECT_EQ(si.reducible, static_cast<int>(all.factors.size())) << n;
        const lat::PairwiseProduct pw(si.lattices, si.factors, 2);
        EXPECT_EQ(pw.countparts({}).size, size) << n;
        // Every factor left is subdirectly irreducible: its only
        // irreducible quotient is itself.
        for (const lat::Factor& f : si.factors) {
            const auto qs = lat::irreduciblequotients(si.lattices[f.lat]);
            const bool itself = std::any_of(qs.begin(), qs.end(), [&](const lat::IrreducibleQuotient& q) {
                return q.q.lattice.n == si.lattices[f.lat].n;
            });
            EXPECT_TRUE(itself) << n << " " << si.lattices[f.lat].name;
        }
    }
    const lat::Variety four = upto(5, 4, true);
    const lat::PairwiseProduct pw(four.lattices, four.factors, 2);
    EXPECT_EQ(pw.countparts({}).size, 824356943788ull);
}
