// The properties of one lattice against their definitions, written here a
// second time as plainly as they are stated (triples, subsets, all
// congruences, all linear extensions): on every lattice of up to 9
// elements each answer agrees and every witness passes this file's own
// check; the implications between them on every lattice of up to 10
// elements; the published numbers of lattices of each kind; and lattices
// of thousands of elements decided in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <functional>
#include <map>
#include <numeric>
#include <set>

#include "lattice/enumerate/classes.h"
#include "lattice/enumerate/enumerate.h"
#include "lattice/properties/properties.h"
#include "tests/lattice/make.h"

namespace {

using lat::Lattice;

// ---- the definitions, plainly ----

struct Plain {
    // A reference is held, so the Lattice passed in must outlive this Plain; n is copied from it,
    // and every loop below runs over the element indices 0 .. n-1.
    const Lattice& l;
    int n;
    explicit Plain(const Lattice& x) : l(x), n(x.n) {}
    int J(int a, int b) const { return l.j(a, b); }
    int M(int a, int b) const { return l.m(a, b); }
    bool le(int a, int b) const { return l.leq(a, b); }
    bool lt(int a, int b) const { return a != b && le(a, b); }
    // This code takes the least element to be numbered 0 and the greatest n-1; chains(0, …),
    // atom(), complementsof(x, 0, top()) and star() all rely on it.
    int top() const { return n - 1; }
    // Covering is found by brute force: a < b, and no c lies strictly between them. Each call
    // costs n comparisons, and the properties below call it inside double and triple loops.
    bool covers(int a, int b) const {
        if (!lt(a, b)) return false;
        for (int c = 0; c < n; ++c)
            if (lt(a, c) && lt(c, b)) return false;
        return true;
    }
    bool comparable(int a, int b) const { return le(a, b) || le(b, a); }

    // The law x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z) is checked on all n³ triples. In any lattice this
    // law is equivalent to its dual, so the dual is not checked separately.
    bool distributive() const {
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (int z = 0; z < n; ++z)
                    if (M(x, J(y, z)) != J(M(x, y), M(x, z))) return false;
        return true;
    }
    // The modular law x ∨ (y ∧ z) = (x ∨ y) ∧ z is required only when x ≤ z; triples with x ≰ z
    // are passed over.
    bool modular() const {
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (int z = 0; z < n; ++z)
                    if (le(x, z) && J(x, M(y, z)) != M(J(x, y), z)) return false;
        return true;
    }
    // Upper semimodularity (lower false): whenever a and b both cover their meet, both must be
    // covered by their join. lower = true checks the dual. Pairs with a == b fail covers(m, a) and
    // are skipped.
    bool semimodular(bool lower) const {
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                const int m = M(a, b), j = J(a, b);
                if (!lower && covers(m, a) && covers(m, b) && !(covers(a, j) && covers(b, j))) return false;
                if (lower && covers(a, j) && covers(b, j) && !(covers(m, a) && covers(m, b))) return false;
            }
        return true;
    }
    // The lengths of all maximal chains.
    void chains(int from, int length, std::set<int>& lengths) const {
        // This is a depth-first walk over covering steps from 'from' up to top(), recording each
        // length it reaches. Every route is walked separately, so the work grows with the number
        // of maximal chains.
        if (from == top()) {
            lengths.insert(length);
            return;
        }
        for (int b = 0; b < n; ++b)
            if (covers(from, b)) chains(b, length + 1, lengths);
    }
    // Graded here means every maximal chain from 0 to top() has the same length. The one-element
    // lattice records the single length 0 and so counts as graded.
    bool graded() const {
        std::set<int> lengths;
        chains(0, 0, lengths);
        return lengths.size() == 1;
    }
    // An atom covers 0; dually, a coatom is covered by top().
    bool atom(int a, bool dual) const { return dual ? covers(a, top()) : covers(0, a); }
    // Each x must equal the join of the atoms below it (dually, the meet of the coatoms above it).
    // The accumulator starts at 0 (dually top()), so that element passes with an empty join.
    bool atomistic(bool dual) const {
        for (int x = 0; x < n; ++x) {
            int acc = dual ? top() : 0;
            for (int a = 0; a < n; ++a)
                if (atom(a, dual) && (dual ? le(x, a) : le(a, x))) acc = dual ? M(acc, a) : J(acc, a);
            if (acc != x) return false;
        }
        return true;
    }
    // This counts the y in the interval [a, b] with x ∧ y = a and x ∨ y = b, that is, the relative
    // complements of x there. Callers only ask whether the count is zero, one, or more.
    int complementsof(int x, int a, int b) const {
        int k = 0;
        for (int y = 0; y < n; ++y)
            if (le(a, y) && le(y, b) && M(x, y) == a && J(x, y) == b) ++k;
        return k;
    }
    // With unique, every element needs exactly one complement; without it, at least one.
    bool complemented(bool unique) const {
        for (int x = 0; x < n; ++x) {
            const int k = complementsof(x, 0, top());
            if (k == 0 || (unique && k > 1)) return false;
        }
        return true;
    }
    // Every x in every interval [a, b] needs a relative complement; with sectionally, only
    // intervals [0, b] are checked. When a ≰ b, no x passes le(a, x) && le(x, b), so such pairs
    // hold trivially.
    bool relativelycomplemented(bool sectionally) const {
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int x = 0; x < n; ++x)
                    if ((!sectionally || a == 0) && le(a, x) && le(x, b) && complementsof(x, a, b) == 0) return false;
        return true;
    }
    // The greatest element disjoint from a (dually), or -1.
    int star(int a, bool dual) const {
        // The pseudocomplement a* is the s with a ∧ s = 0 that lies above every x with a ∧ x = 0;
        // dual uses the join, top() and the reversed order instead. The first such s in index
        // order is returned. It is the only one, because two greatest such elements would lie
        // below each other.
        const int zero = dual ? top() : 0;
        for (int s = 0; s < n; ++s) {
            if ((dual ? J(a, s) : M(a, s)) != zero) continue;
            bool greatest = true;
            for (int x = 0; x < n; ++x)
                if ((dual ? J(a, x) : M(a, x)) == zero && !(dual ? le(s, x) : le(x, s))) greatest = false;
            if (greatest) return s;
        }
        return -1;
    }
    // A single element without a pseudocomplement is enough to fail.
    bool pseudocomplemented(bool dual) const {
        for (int a = 0; a < n; ++a)
            if (star(a, dual) < 0) return false;
        return true;
    }
    // The property checks run first, so inside the loop neither star(a) nor star(star(a)) can be
    // -1. What remains to check is a* ∨ a** = top() for each a.
    bool stone() const {
        if (!distributive() || !pseudocomplemented(false)) return false;
        for (int a = 0; a < n; ++a)
            if (J(star(a, false), star(star(a, false), false)) != top()) return false;
        return true;
    }
    // Isomorphic to the lattice of subsets of its atoms.
    bool boolean() const {
        // The atoms are collected, then n must equal 2^k for k atoms. The 2^k subsets of atoms
        // must have distinct joins, none of them above an atom outside its subset. More than six
        // atoms would need n ≥ 128, so such a lattice is rejected at once.
        std::vector<int> atoms;
        for (int a = 0; a < n; ++a)
            if (atom(a, false)) atoms.push_back(a);
        if (atoms.size() > 6 || n != 1 << atoms.size()) return false;
        std::set<int> joins;
        // For example, with atoms p and q: s = 0 gives 0, s = 1 gives p, s = 2 gives q and s = 3
        // gives p ∨ q. Four distinct joins with n = 4 make the square.
        for (int s = 0; s < n; ++s) {
            int acc = 0;
            for (size_t i = 0; i < atoms.size(); ++i)
                if (s >> i & 1) acc = J(acc, atoms[i]);
            for (size_t i = 0; i < atoms.size(); ++i)
                if (!(s >> i & 1) && le(atoms[i], acc)) return false;
            joins.insert(acc);
        }
        return static_cast<int>(joins.size()) == n;
    }
    // Join semidistributivity says x ∨ y = x ∨ z implies x ∨ (y ∧ z) = x ∨ y; it is checked on all
    // triples. join = false checks the meet form instead.
    bool semidistributive(bool join) const {
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (int z = 0; z < n; ++z) {
                    if (join && J(x, y) == J(x, z) && J(x, M(y, z)) != J(x, y)) return false;
                    if (!join && M(x, y) == M(x, z) && M(x, J(y, z)) != M(x, y)) return false;
                }
        return true;
    }
    // Lower bounded: every element lies in some D_k, D_0 the elements
    // without a nontrivial join cover, D_k those every nontrivial join cover
    // of which has a refinement in D_{k-1} that covers them (dually).
    bool lowerbounded(bool dual) const {
        // below and join are the order and join of the lattice or, with dual, of its dual, so one
        // body decides both lower and upper boundedness.
        auto below = [&](int a, int b) { return dual ? le(b, a) : le(a, b); };
        auto join = [&](int a, int b) { return dual ? M(a, b) : J(a, b); };
        // Each subset of the n elements is a bitmask, so the tables have 2^n entries (512 at n =
        // 9).
        const int subsets = 1 << n, bottom = dual ? top() : 0;
        // joinof[s] is the join of the members of s, or bottom for the empty set; downof[s] is
        // every element below some member of s; upset[a] is every element that a lies below.
        std::vector<int> joinof(subsets, bottom), downof(subsets, 0), upset(n, 0);
        for (int a = 0; a < n; ++a)
            for (int u = 0; u < n; ++u)
                if (below(a, u)) upset[a] |= 1 << u;
        // Each entry is built from the lowest member v and the rest of s. The rest is a smaller
        // mask and is therefore already filled; for example, s = 6 has v = 1 and rest = 4.
        for (int s = 1; s < subsets; ++s) {
            const int v = std::countr_zero(static_cast<unsigned>(s)), rest = s & (s - 1);
            joinof[s] = join(joinof[rest], v);
            int down = 0;
            for (int u = 0; u < n; ++u)
                if (below(u, v)) down |= 1 << u;
            downof[s] = downof[rest] | down;
        }
        int d = -1;  // no D_{-1}: D_0 has the elements without nontrivial join covers
        // Each level computes D_k from D_{k-1}, which is held in d. For a nontrivial cover V of a,
        // the members of D_{k-1} below some member of V form the largest refinement of V inside
        // D_{k-1}, and a enters D_k when it lies below that refinement's join. The empty set
        // counts as a cover of the least element, so that element first enters at level 1.
        for (int level = 0; level <= n + 1; ++level) {
            int next = 0;
            for (int a = 0; a < n; ++a) {
                bool in = true;
                for (int v = 0; v < subsets && in; ++v) {
                    // A nontrivial join cover: a ≤ ∨V, a below no member of V.
                    if (!below(a, joinof[v]) || (v & upset[a])) continue;
                    in = d >= 0 && below(a, joinof[downof[v] & d]);
                }
                if (in) next |= 1 << a;
            }
            // The next level depends only on d, so a level equal to the one before repeats
            // forever, and the search ends with false.
            if (next == subsets - 1) return true;
            if (next == d) return false;
            d = next;
        }
        return false;
    }
    // The congruence generated by a ≡ b, closed until nothing changes.
    std::vector<int> con(int a, int b) const {
        // Each block is labelled by one of its elements. merge relabels every member of y's block
        // with x's label and reports whether anything changed.
        std::vector<int> block(n);
        std::iota(block.begin(), block.end(), 0);
        auto merge = [&](int x, int y) {
            const int bx = block[x], by = block[y];
            if (bx == by) return false;
            for (int& e : block)
                if (e == by) e = bx;
            return true;
        };
        merge(a, b);
        // The loop repeats until nothing changes. For every pair already in one block and every z,
        // the joins and meets with z are merged as well, which is the compatibility a lattice
        // congruence needs. Each pass costs n³ merge calls.
        for (bool changed = true; changed;) {
            changed = false;
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y)
                    if (block[x] == block[y])
                        for (int z = 0; z < n; ++z) {
                            changed |= merge(J(x, z), J(y, z));
                            changed |= merge(M(x, z), M(y, z));
                        }
        }
        return block;
    }
    // con(a, b) for every pair a < b (kept: several properties ask).
    mutable std::vector<std::vector<int>> principal;
    // The list is built once, on the first call, in index order (0,1), (0,2), …, so every
    // unordered pair of distinct elements appears once. principal is mutable so that the const
    // properties can fill it.
    const std::vector<std::vector<int>>& allprincipal() const {
        if (principal.empty())
            for (int a = 0; a < n; ++a)
                for (int b = a + 1; b < n; ++b) principal.push_back(con(a, b));
        return principal;
    }
    // Every congruence is a join of principal ones, so the lattice is subdirectly irreducible when
    // some pair x ≠ y is collapsed by every principal congruence of a distinct pair. The check n <
    // 2 excludes the one-element lattice.
    bool subdirectlyirreducible() const {
        if (n < 2) return false;
        // The meet of all non-trivial principal congruences is not trivial.
        const std::vector<std::vector<int>>& all = allprincipal();
        for (int x = 0; x < n; ++x)
            for (int y = x + 1; y < n; ++y) {
                bool everywhere = true;
                for (const auto& c : all) everywhere &= c[x] == c[y];
                if (everywhere) return true;
            }
        return false;
    }
    // If 0 ≡ top(), then every x = x ∧ top() ≡ x ∧ 0 = 0, so each principal congruence of a
    // distinct pair must be the total one. For n = 2 the only pair is (0, 1), which collapses
    // everything, so the two-element chain is simple.
    bool simple() const {
        if (n < 2) return false;
        for (const std::vector<int>& c : allprincipal())
            if (c[0] != c[top()]) return false;
        return true;
    }
    // Order dimension at most 2: some linear extension whose reverse on the
    // incomparable pairs, with the order, is again a linear order.
    bool planar() const {
        // Linear extensions are enumerated by backtracking, placing an element only once
        // everything below it is placed. For each complete extension, before keeps the order on
        // comparable pairs and reverses positions on incomparable ones. If that relation is
        // transitive, it is a second extension whose intersection with the first is the order. The
        // search stops at the first success; on failure it may try every extension.
        std::vector<int> ext;
        std::vector<bool> used(n, false);
        std::function<bool()> grow = [&]() {
            if (static_cast<int>(ext.size()) == n) {
                std::vector<int> pos(n);
                for (int i = 0; i < n; ++i) pos[ext[i]] = i;
                auto before = [&](int x, int y) { return lt(x, y) || (!comparable(x, y) && pos[y] < pos[x]); };
                for (int x = 0; x < n; ++x)
                    for (int y = 0; y < n; ++y)
                        for (int z = 0; z < n; ++z)
                            if (before(x, y) && before(y, z) && !before(x, z)) return false;
                return true;
            }
            for (int x = 0; x < n; ++x) {
                if (used[x]) continue;
                bool ready = true;
                for (int y = 0; y < n; ++y)
                    if (!used[y] && lt(y, x)) ready = false;
                if (!ready) continue;
                used[x] = true;
                ext.push_back(x);
                if (grow()) return true;
                ext.pop_back();
                used[x] = false;
            }
            return false;
        };
        return grow();
    }
    // s is a bitmask of elements. It is closed when every pair in s has its join and meet in s;
    // the empty mask passes.
    bool sublattice(int s) const {
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if ((s >> x & 1) && (s >> y & 1) && (!(s >> J(x, y) & 1) || !(s >> M(x, y) & 1))) return false;
        return true;
    }
    // A chain of sublattices of every size down to one element.
    bool dismantlable() const {
        // One element is removed at a time, as long as what remains is a sublattice, and results
        // are memoized per mask. A mask of at most one element succeeds. Starting from all n
        // elements, each step leaves one element fewer, which gives the chain of sublattices of
        // every size.
        std::map<int, bool> memo;
        std::function<bool(int)> down = [&](int s) {
            if (std::popcount(static_cast<unsigned>(s)) <= 1) return true;
            if (auto it = memo.find(s); it != memo.end()) return it->second;
            bool ok = false;
            for (int x = 0; x < n && !ok; ++x)
                if ((s >> x & 1) && sublattice(s & ~(1 << x))) ok = down(s & ~(1 << x));
            return memo[s] = ok;
        };
        return down((1 << n) - 1);
    }
    // A bijection f with x ≤ y exactly when f(y) ≤ f(x).
    bool selfdual() const {
        // f(0), f(1), … are assigned in index order. Each new pair is checked in both directions
        // against every earlier one, so f reverses the order on what has been placed so far;
        // reaching x = n means a full anti-isomorphism exists.
        std::vector<int> f(n, -1);
        std::vector<bool> taken(n, false);
        std::function<bool(int)> place = [&](int x) {
            if (x == n) return true;
            for (int y = 0; y < n; ++y) {
                if (taken[y]) continue;
                bool ok = true;
                for (int z = 0; z < x && ok; ++z)
                    ok = le(z, x) == le(y, f[z]) && le(x, z) == le(f[z], y);
                if (!ok) continue;
                f[x] = y;
                taken[y] = true;
                if (place(x + 1)) return true;
                taken[y] = false;
            }
            return false;
        };
        return place(0);
    }
    // Every pair must be comparable; the one-element lattice is a chain.
    bool chain() const {
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (!comparable(a, b)) return false;
        return true;
    }

    // This caches the two boundedness answers, with -1 meaning not yet computed. Index 0 is lower
    // and index 1 is upper (the dual), as the bool argument converts.
    mutable int bounds[2] = {-1, -1};
    bool bounded(bool dual) const {
        if (bounds[dual] < 0) bounds[dual] = lowerbounded(dual);
        return bounds[dual];
    }

    // Each property name is mapped to the definitions above; geometric, semidistributive, bounded
    // and splitting are combinations of them. Any other name records a test failure and answers
    // no.
    bool has(const std::string& p) const {
        if (p == "distributive") return distributive();
        if (p == "modular") return modular();
        if (p == "semimodular") return semimodular(false);
        if (p == "lower-semimodular") return semimodular(true);
        if (p == "graded") return graded();
        if (p == "geometric") return semimodular(false) && atomistic(false);
        if (p == "atomistic") return atomistic(false);
        if (p == "coatomistic") return atomistic(true);
        if (p == "complemented") return complemented(false);
        if (p == "uniquely-complemented") return complemented(true);
        if (p == "relatively-complemented") return relativelycomplemented(false);
        if (p == "sectionally-complemented") return relativelycomplemented(true);
        if (p == "pseudocomplemented") return pseudocomplemented(false);
        if (p == "dually-pseudocomplemented") return pseudocomplemented(true);
        if (p == "stone") return stone();
        if (p == "boolean") return boolean();
        if (p == "join-semidistributive") return semidistributive(true);
        if (p == "meet-semidistributive") return semidistributive(false);
        if (p == "semidistributive") return semidistributive(true) && semidistributive(false);
        if (p == "lower-bounded") return bounded(false);
        if (p == "upper-bounded") return bounded(true);
        if (p == "bounded") return bounded(false) && bounded(true);
        if (p == "splitting") return bounded(false) && bounded(true) && subdirectlyirreducible();
        if (p == "simple") return simple();
        if (p == "subdirectly-irreducible") return subdirectlyirreducible();
        if (p == "planar") return planar();
        if (p == "dismantlable") return dismantlable();
        if (p == "self-dual") return selfdual();
        if (p == "chain") return chain();
        ADD_FAILURE() << "no definition of " << p;
        return false;
    }

    // ---- the witnesses, by what they claim ----

    bool distinct(const std::vector<int>& e) const { return std::set<int>(e.begin(), e.end()).size() == e.size(); }
    // The five elements form a sublattice isomorphic to N5 (o < a < c < i, b)
    // or M3: closed, and with the order of the pentagon or the diamond.
    bool five(const std::vector<int>& e, bool pentagon) const {
        // e[0] is the bottom of the five, e[4] the top, and e[1], e[2], e[3] the middle. Closure
        // is checked first, then the order: each middle element lies strictly between the ends.
        // Among the middle elements the pentagon needs exactly one comparable pair, with e[1] <
        // e[2], and the diamond none.
        if (e.size() != 5 || !distinct(e)) return false;
        for (int x : e)
            for (int y : e)
                if (std::find(e.begin(), e.end(), J(x, y)) == e.end() ||
                    std::find(e.begin(), e.end(), M(x, y)) == e.end())
                    return false;
        int comparablepairs = 0;
        for (int x = 1; x < 4; ++x)
            for (int y = x + 1; y < 4; ++y) comparablepairs += comparable(e[x], e[y]);
        const bool ends = lt(e[0], e[1]) && lt(e[1], e[4]) && lt(e[0], e[3]) && lt(e[3], e[4]) && lt(e[0], e[2]) &&
                          lt(e[2], e[4]);
        return ends && (pentagon ? comparablepairs == 1 && lt(e[1], e[2]) : comparablepairs == 0);
    }
    // roles[0] names the kind of witness and gives its main elements; some kinds also read a
    // second role through r.at(1), which throws if that role is absent. Any element outside 0 ..
    // n-1 fails first. p is consulted only for the interval kind; for every other kind the kind
    // alone decides.
    bool witness(const std::string& p, const lat::Witness& w) const {
        const auto& r = w.roles;
        if (r.empty()) return false;
        const std::string& kind = r[0].first;
        const std::vector<int>& e = r[0].second;
        for (const auto& [role, es] : r)
            for (int x : es)
                if (x < 0 || x >= n) return false;
        // A pentagon refutes modularity and a diamond refutes distributivity; each is also
        // confirmed by the definition above.
        if (kind == "pentagon") return !modular() && five(e, true);
        if (kind == "diamond") return !distributive() && five(e, false);
        // The failure is shown at a: with upper pair, a is not covered by a ∨ b; with lower pair,
        // a ∧ b is not covered by a.
        if (kind == "upper pair" || kind == "lower pair") {
            const bool lower = kind == "lower pair";
            const int a = e.at(0), b = e.at(1), m = M(a, b), j = J(a, b);
            if (lower) return covers(a, j) && covers(b, j) && !covers(m, a);
            return covers(m, a) && covers(m, b) && !covers(a, j);
        }
        // Roles 0 and 1 are two maximal chains, each running from 0 to top() by covers, with
        // different lengths; this refutes graded.
        if (kind == "chain") {
            for (const auto& c : {e, r.at(1).second}) {
                if (c.front() != 0 || c.back() != top()) return false;
                for (size_t i = 0; i + 1 < c.size(); ++i)
                    if (!covers(c[i], c[i + 1])) return false;
            }
            return e.size() != r[1].second.size();
        }
        // One element that differs from the join of the atoms below it (dually, the meet of the
        // coatoms above it), recomputed as in atomistic().
        if (kind == "not a join of atoms" || kind == "not a meet of coatoms") {
            const bool dual = kind == "not a meet of coatoms";
            int acc = dual ? top() : 0;
            for (int a = 0; a < n; ++a)
                if (atom(a, dual) && (dual ? le(e.at(0), a) : le(a, e.at(0)))) acc = dual ? M(acc, a) : J(acc, a);
            return acc != e.at(0);
        }
        if (kind == "no complement") return complementsof(e.at(0), 0, top()) == 0;
        // An element e[0] with two distinct complements e[1] and e[2], each checked directly
        // against 0 and top().
        if (kind == "two complements")
            return e.at(1) != e.at(2) && complementsof(e[0], 0, top()) >= 2 && J(e[0], e[1]) == top() &&
                   M(e[0], e[1]) == 0 && J(e[0], e[2]) == top() && M(e[0], e[2]) == 0;
        // Role 0 is the interval [a, b] and role 1 the element x that has no relative complement
        // there. For sectionally-complemented the interval must start at 0.
        if (kind == "interval") {
            const int a = e.at(0), b = e.at(1), x = r.at(1).second.at(0);
            return le(a, x) && le(x, b) && complementsof(x, a, b) == 0 && (p != "sectionally-complemented" || a == 0);
        }
        if (kind == "no pseudocomplement") return star(e.at(0), false) < 0;
        if (kind == "no dual pseudocomplement") return star(e.at(0), true) < 0;
        // Stone fails at e[0]: with s = e[0]*, s ∨ s* ≠ top(), and role 1 must name s itself.
        if (kind == "element") {
            const int s = star(e.at(0), false);
            return s >= 0 && star(s, false) >= 0 && J(s, star(s, false)) != top() && r.at(1).second.at(0) == s;
        }
        // A triple that breaks semidistributivity, in the same form as the laws in
        // semidistributive().
        if (kind == "join triple" || kind == "meet triple") {
            const int x = e.at(0), y = e.at(1), z = e.at(2);
            if (kind == "join triple") return J(x, y) == J(x, z) && J(x, M(y, z)) != J(x, y);
            return M(x, y) == M(x, z) && M(x, J(y, z)) != M(x, y);
        }
        // e is a closed walk with first equal to last and at least two steps; role 1 gives one x
        // per step. Each q must have exactly one lower cover (dually, one upper cover), and
        // consecutive entries must differ.
        if (kind == "D-cycle" || kind == "dual D-cycle") {
            // Each step: p ≤ q ∨ x, and p ≰ y ∨ x for the element y that q covers.
            const bool dual = kind == "dual D-cycle";
            const std::vector<int>& by = r.at(1).second;
            if (e.size() < 3 || e.front() != e.back()) return false;
            for (size_t i = 0; i + 1 < e.size(); ++i) {
                const int p = e[i], q = e[i + 1], x = by.at(i);
                int below = 0, qs = -1;
                for (int y = 0; y < n; ++y)
                    if (dual ? covers(q, y) : covers(y, q)) ++below, qs = y;
                if (p == q || below != 1) return false;
                if (dual ? !(le(M(q, x), p) && !le(M(qs, x), p)) : !(le(p, J(q, x)) && !le(p, J(qs, x)))) return false;
            }
            return true;
        }
        // Two principal congruences of distinct pairs that share no collapsed pair x ≠ y. Their
        // meet is trivial, so the lattice is not subdirectly irreducible.
        if (kind == "congruence" && r.at(1).first == "congruence") {
            const auto a = con(e.at(0), e.at(1)), b = con(r[1].second.at(0), r[1].second.at(1));
            if (e[0] == e[1] || r[1].second[0] == r[1].second[1]) return false;
            for (int x = 0; x < n; ++x)
                for (int y = x + 1; y < n; ++y)
                    if (a[x] == a[y] && b[x] == b[y]) return false;
            return true;
        }
        // A principal congruence of a distinct pair that keeps the pair in role 1 apart. It is not
        // total, so the lattice is not simple.
        if (kind == "congruence" && r.at(1).first == "apart") {
            const auto a = con(e.at(0), e.at(1));
            return e[0] != e[1] && a[r[1].second.at(0)] != a[r[1].second.at(1)];
        }
        // The mask of e must be closed; lat::sublattice then builds it, and a fresh Plain runs the
        // dismantlability search on it.
        if (kind == "sublattice") {
            // A sublattice that is not dismantlable: this file's own search.
            int s = 0;
            for (int x : e) s |= 1 << x;
            if (!sublattice(s)) return false;
            Lattice sub = lat::sublattice(l, static_cast<lat::Set>(s));
            return !Plain(sub).dismantlable();
        }
        // This kind carries no elements to check; the full search for an anti-isomorphism decides
        // it.
        if (kind == "unmatched") return !selfdual();
        if (kind == "incomparable") return !comparable(e.at(0), e.at(1));
        return false;
    }
};

// Every lattice of 1 to 10 elements, generated once by a function-local static on first use and
// shared by all tests. Index 0 stays empty, so a[n] holds the n-element lattices.
std::vector<std::vector<Lattice>>& lattices() {
    static std::vector<std::vector<Lattice>> all = [] {
        std::vector<std::vector<Lattice>> a(11);
        for (int n = 1; n <= 10; ++n) a[n] = lat::alllattices(n);
        return a;
    }();
    return all;
}

// Under AddressSanitizer (the whole suite runs so in CI, on a time budget)
// the definitions that search subsets, congruences or linear extensions
// are compared up to 8 elements only; the normal build compares them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
// Set to true only when the compiler defines __SANITIZE_ADDRESS__.
constexpr bool sanitized = false;
#endif
// These are the properties whose definitions above search subsets, congruences, linear extensions
// or bijections, which are the costly ones at n = 9.
const std::set<std::string> searched = {"lower-bounded", "upper-bounded", "bounded",  "splitting",
                                        "simple",        "subdirectly-irreducible", "planar",
                                        "dismantlable",  "self-dual"};

// Every property on every lattice of up to 9 elements: the answer is the
// definition's and every witness passes both checks.
TEST(Properties, AgreeWithTheDefinitionsOnEveryLatticeUpToNine) {
    // The count is pinned at 29, the number of names that has() knows.
    const std::vector<std::string>& names = lat::propertynames();
    ASSERT_EQ(names.size(), 29u);
    for (int n = 1; n <= 9; ++n)
        for (const Lattice& l : lattices()[n]) {
            // The library decides on its own AnyLattice, while Plain and holds read the Lattice
            // directly; all three must agree.
            const lat::AnyLattice a = lat::anylattice(l);
            const Plain plain(l);
            for (const std::string& p : names) {
                // Under the sanitizer only, the searched definitions are skipped at n = 9, so they
                // are compared up to 8 elements.
                if (sanitized && n == 9 && searched.count(p)) continue;
                const lat::PropertyAnswer answer = lat::decide(a, p);
                // No property may be skipped on lattices this small.
                ASSERT_NE(answer.state, lat::PropertyAnswer::State::skipped) << l.name << " " << p;
                const bool yes = answer.state == lat::PropertyAnswer::State::yes;
                ASSERT_EQ(yes, plain.has(p)) << l.name << " " << p;
                // holds takes the property by index, a second route into the library that must
                // agree with decide.
                ASSERT_EQ(yes, lat::holds(l, lat::propertyindex(p))) << l.name << " " << p;
                if (answer.witness) {
                    EXPECT_TRUE(plain.witness(p, *answer.witness)) << l.name << " " << p << ": " << answer.witness->text;
                }
                // Every no has a witness except planar, self-dual beyond the
                // counts, and the one-element lattice's congruence answers.
                EXPECT_TRUE(yes || answer.witness || p == "planar" || p == "self-dual" || n == 1) << l.name << " " << p;
            }
        }
}

// The implications, on every lattice of up to 10 elements, and the classes
// that the enumeration already knows.
TEST(Properties, ImplicationsHoldOnEveryLatticeUpToTen) {
    const std::vector<std::string>& names = lat::propertynames();
    for (int n = 1; n <= 10; ++n)
        for (const Lattice& l : lattices()[n]) {
            // The answers from holds are computed once per lattice and keyed by name for the
            // checks below.
            std::map<std::string, bool> h;
            for (const std::string& p : names) h[p] = lat::holds(l, lat::propertyindex(p));
            SCOPED_TRACE(l.name);
            // Each EXPECT_TRUE(!A || B) states that A implies B; each EXPECT_EQ states an
            // equivalence.
            EXPECT_TRUE(!h["distributive"] || (h["modular"]));
            EXPECT_EQ(h["modular"], h["semimodular"] && h["lower-semimodular"]);
            EXPECT_EQ(h["boolean"], h["distributive"] && h["complemented"]);
            EXPECT_EQ(h["geometric"], h["semimodular"] && h["atomistic"]);
            EXPECT_EQ(h["semidistributive"], h["join-semidistributive"] && h["meet-semidistributive"]);
            EXPECT_EQ(h["bounded"], h["lower-bounded"] && h["upper-bounded"]);
            EXPECT_TRUE(!h["splitting"] || (h["bounded"] && h["subdirectly-irreducible"]));
            EXPECT_TRUE(!h["lower-bounded"] || (h["join-semidistributive"]));
            EXPECT_TRUE(!h["upper-bounded"] || (h["meet-semidistributive"]));
            EXPECT_TRUE(!(h["semimodular"] || h["lower-semimodular"]) || (h["graded"]));
            EXPECT_TRUE(!h["simple"] || (h["subdirectly-irreducible"]));
            EXPECT_TRUE(!h["relatively-complemented"] || (h["sectionally-complemented"]));
            EXPECT_TRUE(!h["sectionally-complemented"] || (h["complemented"] && h["atomistic"]));
            EXPECT_TRUE(!h["uniquely-complemented"] || (h["boolean"]));  // finite lattices
            EXPECT_TRUE(!h["stone"] || (h["pseudocomplemented"] && h["distributive"]));
            EXPECT_TRUE(!h["distributive"] || (h["bounded"] && h["pseudocomplemented"]));
            EXPECT_TRUE(!h["chain"] || (h["distributive"] && h["planar"] && h["dismantlable"]));
            EXPECT_TRUE(!h["planar"] || (h["dismantlable"]));
            // The enumeration's own tests of its classes, written apart.
            EXPECT_EQ(h["graded"], lat::inclass(l, lat::classgraded));
            EXPECT_EQ(h["semimodular"], lat::inclass(l, lat::classsemimodular));
            EXPECT_EQ(h["lower-semimodular"], lat::inclass(l, lat::classlowersemimodular));
            EXPECT_EQ(h["modular"], lat::inclass(l, lat::classmodular));
            EXPECT_EQ(h["distributive"], lat::inclass(l, lat::classdistributive));
            EXPECT_EQ(h["geometric"], lat::inclass(l, lat::classgeometric));
        }
}

// The numbers of lattices with n = 1 .. 10 elements, all of them and of
// each kind, as published.
TEST(Properties, CountsAreThePublishedOnes) {
    // Rows are keyed by property; for the empty key p.empty() is true, so every lattice counts.
    // Entry k of a row is the count for n = k + 1.
    const std::map<std::string, std::vector<uint64_t>> known = {
        {"", {1, 1, 1, 2, 5, 15, 53, 222, 1078, 5994}},
        {"distributive", {1, 1, 1, 2, 3, 5, 8, 15, 26, 47}},
        {"modular", {1, 1, 1, 2, 4, 8, 16, 34, 72, 157}},
        {"semimodular", {1, 1, 1, 2, 4, 8, 17, 38, 88, 212}},
        {"chain", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& [p, counts] : known) {
        std::vector<uint64_t> got;
        for (int n = 1; n <= 10; ++n) {
            uint64_t k = 0;
            // The bool adds 0 or 1 to k.
            for (const Lattice& l : lattices()[n]) k += p.empty() || lat::holds(l, lat::propertyindex(p));
            got.push_back(k);
        }
        EXPECT_EQ(got, counts) << p;
    }
}

// Textbook lattices with the answers every reader knows.
TEST(Properties, TextbookLattices) {
    struct Case {
        Lattice l;
        std::vector<std::string> yes, no;
    };
    // The eight-element cube: atoms a, b and c, their pairwise joins d, e and f, and 1.
    const Lattice b8 = lattest::make("B8", "0 a b c d e f 1", "0-a 0-b 0-c a-d a-e b-d b-f c-e c-f d-1 e-1 f-1");
    // Each case lists properties that must be decided yes and others that must be no; properties
    // in neither list are not checked.
    const std::vector<Case> cases = {
        {lattest::m3(),
         {"modular", "simple", "complemented", "relatively-complemented", "planar", "geometric", "self-dual"},
         {"distributive", "uniquely-complemented", "join-semidistributive", "lower-bounded", "splitting",
          "pseudocomplemented"}},
        {lattest::n5(),
         {"semidistributive", "bounded", "splitting", "subdirectly-irreducible", "planar", "complemented",
          "pseudocomplemented", "self-dual"},
         {"modular", "semimodular", "graded", "simple", "uniquely-complemented", "relatively-complemented",
          "atomistic"}},
        {b8,
         {"boolean", "stone", "uniquely-complemented", "geometric", "bounded", "self-dual"},
         {"planar", "dismantlable", "subdirectly-irreducible", "chain"}},
        {lattest::chain(1), {"boolean", "chain", "planar", "dismantlable"}, {"simple", "subdirectly-irreducible", "splitting"}},
        {lattest::chain(2), {"boolean", "simple", "splitting"}, {}},
        {lattest::chain(3), {"distributive", "stone"}, {"complemented", "simple", "subdirectly-irreducible"}},
    };
    for (const Case& c : cases) {
        const lat::AnyLattice a = lat::anylattice(c.l);
        for (const auto& p : c.yes) EXPECT_EQ(lat::decide(a, p).state, lat::PropertyAnswer::State::yes) << c.l.name << " " << p;
        for (const auto& p : c.no) EXPECT_EQ(lat::decide(a, p).state, lat::PropertyAnswer::State::no) << c.l.name << " " << p;
    }
}

// A witness is checked by what it claims: one taken from another lattice or
// another property, or with an element moved, does not pass.
TEST(Properties, WitnessesThatDoNotShowTheirClaimFail) {
    const lat::AnyLattice n5 = lat::anylattice(lattest::n5()), m3 = lat::anylattice(lattest::m3());
    const lat::AnyLattice c3 = lat::anylattice(lattest::chain(3));
    // The witness N5 gives for not modular is a pentagon. It also refutes distributivity in N5. It
    // fails for semimodular, and it fails in M3, which has no pentagon.
    const lat::Witness pentagon = *lat::decide(n5, "modular").witness;
    EXPECT_TRUE(lat::checkwitness(n5, "modular", pentagon));
    EXPECT_TRUE(lat::checkwitness(n5, "distributive", pentagon));
    EXPECT_FALSE(lat::checkwitness(m3, "modular", pentagon));
    EXPECT_FALSE(lat::checkwitness(n5, "semimodular", pentagon));
    // Swapping e[1] and e[2] breaks the required e[1] < e[2], so the same elements in other roles
    // no longer pass.
    lat::Witness moved = pentagon;
    std::swap(moved.roles[0].second[1], moved.roles[0].second[2]);
    EXPECT_FALSE(lat::checkwitness(n5, "modular", moved));
    const lat::Witness diamond = *lat::decide(m3, "distributive").witness;
    EXPECT_EQ(diamond.roles[0].first, "diamond");
    EXPECT_FALSE(lat::checkwitness(c3, "distributive", diamond));
    // The three-element chain is not simple, and its witness is a congruence. That witness fails
    // in M3, fails with an element out of range (7 ≥ 3), and fails when the witness is empty.
    const lat::Witness cong = *lat::decide(c3, "simple").witness;
    EXPECT_TRUE(lat::checkwitness(c3, "simple", cong));
    EXPECT_FALSE(lat::checkwitness(m3, "simple", cong));
    lat::Witness out = cong;
    out.roles[0].second[0] = 7;
    EXPECT_FALSE(lat::checkwitness(c3, "simple", out));
    EXPECT_FALSE(lat::checkwitness(c3, "simple", lat::Witness{}));
}

// The join and meet tables of something that is not a lattice are refused.
TEST(Properties, TablesThatAreNoLatticeAreRefused) {
    lat::AnyLattice out;
    // Tables are row-major, with a ∨ b at entry a * n + b. Feeding M3's own tables back in must
    // rebuild the same order, compared through upper.
    const lat::AnyLattice m3 = lat::anylattice(lattest::m3());
    EXPECT_TRUE(lat::anylattice(5, m3.join, m3.meet, out));
    EXPECT_EQ(out.upper, m3.upper);
    std::vector<uint32_t> join = m3.join;
    join[1 * 5 + 2] = join[2 * 5 + 1] = 3;  // a ∨ b = c: an upper bound that is not one
    EXPECT_FALSE(lat::anylattice(5, join, m3.meet, out));
    // A meet table of 24 entries, one short of 5 × 5, must be refused as well.
    EXPECT_FALSE(lat::anylattice(5, m3.join, std::vector<uint32_t>(24, 0), out));
}

// A lattice of thousands of elements: the product of chains 7 x 7 x 7 x 8
// (2,744 elements, distributive; 6 x 6 x 6 x 7 under AddressSanitizer) and
// of four pentagons; every property decided (self-dual skipped) in time.
lat::AnyLattice product(const std::vector<lat::AnyLattice>& factors) {
    // Indices are mixed radix, one digit per factor, with the first factor least significant. With
    // factors of 7 and 8 elements, index 10 gives digits 3 and 1 (10 % 7 = 3, 10 / 7 = 1). Joins
    // and meets are taken digit by digit and recombined with the same scales.
    int n = 1;
    for (const auto& f : factors) n *= f.n;
    // n * n entries each for join and meet, computed in size_t; that is about 7.5 million each for
    // 2744 elements.
    std::vector<uint32_t> join(static_cast<size_t>(n) * n), meet(join.size());
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            int x = a, y = b, jn = 0, mt = 0, scale = 1;
            for (const auto& f : factors) {
                const int xa = x % f.n, yb = y % f.n;
                x /= f.n, y /= f.n;
                jn += scale * static_cast<int>(f.j(xa, yb));
                mt += scale * static_cast<int>(f.m(xa, yb));
                scale *= f.n;
            }
            join[static_cast<size_t>(a) * n + b] = jn;
            meet[static_cast<size_t>(a) * n + b] = mt;
        }
    lat::AnyLattice out;
    out.n = n;
    out.join = std::move(join);
    out.meet = std::move(meet);
    lat::fillcovers(out);
    return out;
}

TEST(Properties, ThousandsOfElementsInTime) {
    const lat::AnyLattice c7 = lat::anylattice(lattest::chain(7)), c8 = lat::anylattice(lattest::chain(8));
    const lat::AnyLattice n5 = lat::anylattice(lattest::n5());
    const lat::AnyLattice c6 = lat::anylattice(lattest::chain(6));
    // The sizes are 1512 = 6·6·6·7 and 2744 = 7·7·7·8.
    const lat::AnyLattice big = sanitized ? product({c6, c6, c6, c7}) : product({c7, c7, c7, c8});
    ASSERT_EQ(big.n, sanitized ? 1512 : 2744);
    for (const std::string& p : lat::propertynames()) {
        // Each property is timed on its own with a monotonic clock, and the 10-second bound
        // applies to each property, not to the total.
        const auto t0 = std::chrono::steady_clock::now();
        const lat::PropertyAnswer a = lat::decide(big, p);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(s, 10.0) << p;
        // Properties in neither set are only timed.
        const std::set<std::string> yes = {"distributive", "modular", "graded", "bounded", "pseudocomplemented",
                                           "stone", "semidistributive"};
        const std::set<std::string> no = {"planar", "dismantlable", "complemented", "simple",
                                          "subdirectly-irreducible", "chain"};
        EXPECT_TRUE(!yes.count(p) || a.state == lat::PropertyAnswer::State::yes) << p;
        EXPECT_TRUE(!no.count(p) || a.state == lat::PropertyAnswer::State::no) << p;
    }
    // The product has 625 = 5^4 elements. It keeps the pentagon and boundedness, but with more
    // than one nontrivial factor it is not subdirectly irreducible.
    const lat::AnyLattice pent = product({n5, n5, n5, n5});
    ASSERT_EQ(pent.n, 625);
    EXPECT_EQ(lat::decide(pent, "modular").state, lat::PropertyAnswer::State::no);
    EXPECT_EQ(lat::decide(pent, "bounded").state, lat::PropertyAnswer::State::yes);
    EXPECT_EQ(lat::decide(pent, "subdirectly-irreducible").state, lat::PropertyAnswer::State::no);
}

}  // namespace
