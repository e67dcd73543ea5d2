// The properties of one finite lattice, each decided yes or no, a "no" with
// a witness that witnesses.cpp checks against the definition.
//
// Conventions (where the literature differs, the choice made here):
// - The one-element lattice has every property except simple, subdirectly
//   irreducible and splitting (a trivial algebra is neither simple nor
//   subdirectly irreducible); it is a chain, Boolean (2^0) and self-dual.
// - graded: all maximal chains have the same length (the Jordan-Dedekind
//   chain condition; for a finite lattice the same as a rank function that
//   grows by one along every covering pair).
// - semimodular means upper semimodular: a ∧ b ≺ a, b implies a, b ≺ a ∨ b;
//   lower semimodular is the dual.
// - geometric: semimodular and atomistic (finite lattices).
// - atomistic: every element is a join of atoms (0 the empty join);
//   coatomistic the dual.
// - relatively complemented: every interval [a, b] is complemented;
//   sectionally complemented: every interval [0, b] is.
// - uniquely complemented: every element has exactly one complement.
// - Stone: distributive, pseudocomplemented, and a* ∨ a** = 1 for every a.
// - lower bounded: a bounded-below homomorphic image of a free lattice; for a
//   finite lattice, no cycle of the join-dependency relation D among its
//   join-irreducibles (p D q: p != q, p ≤ q ∨ x and p ≰ q_* ∨ x for some x).
//   Upper bounded is the dual, bounded is both.
// - splitting: bounded and subdirectly irreducible.
// - simple: exactly two congruences; subdirectly irreducible: a least
//   congruence above the least one (the monolith).
// - planar: order dimension at most 2 (for a finite lattice the same as a
//   Hasse diagram drawn without crossings).
// - dismantlable: can be reduced to one element by removing, one at a
//   time, an element whose removal leaves a sublattice: a doubly irreducible
//   element (one lower and one upper cover), or either element of a
//   two-element chain.
// - self-dual: isomorphic to its dual.
// - chain: every two elements are comparable.
//
// How each is decided (n elements, J the join-irreducibles, covers the
// covering pairs). Exponential: self-dual beyond 60 elements when the
// counts of elements by the sizes of their down- and up-sets do not decide
// it (skipped beyond DescribeLimits::exponential). All others polynomial:
// - distributive: every join-irreducible is join-prime (the join of the
//   elements not above p is not above p): n |J|;
// - upper (lower) semimodular, modular: the pairs of upper (lower) covers of
//   each element; modular is upper and lower semimodular (finite lattices);
// - graded: the longest chain from 0 to each element grows by one along
//   every covering pair;
// - atomistic: every join-irreducible is an atom;
// - complemented, uniquely complemented, pseudocomplemented: n^2;
// - relatively complemented: no interval of length two is a three-element
//   chain (Björner); sectionally complemented: relatively complemented
//   lattices are, non-atomistic ones are not, otherwise every [0, b] is
//   searched (sum of |↓b|^2);
// - meet-semidistributive: for every join-irreducible j the elements x
//   with x ∧ j = j_* have a greatest (κ(j) exists); join-semidistributive
//   the dual: n |J|;
// - lower bounded: D among the join-irreducibles, n |J|^2 / 64;
// - simple, subdirectly irreducible: con(j_*, j) ≤ con(k_*, k) exactly
//   when j D* k, so the congruence lattice is the down-sets of the strong
//   components of D: simple when there is one component, subdirectly
//   irreducible when exactly one component has no D-edge coming in from
//   another;
// - planar: no more than 2n - 4 covering pairs (a planar diagram has no
//   triangle), then the incomparability graph is transitively orientable
//   (Gilmore-Hoffman: no implication class meets its reverse), n^3 / 64 at
//   most; beyond 4,096 elements only the count of covering pairs is tried
//   (skipped when it does not decide);
// - dismantlable: doubly irreducible elements removed while there are any
//   (the order does not matter: a lattice is dismantlable exactly when it
//   has no crown, Kelly-Rival, and a sublattice of a crown-free lattice is
//   crown-free);
// - self-dual: nauty's canonical form of the lattice and of its dual;
// - chain: an element with two upper covers.
#include "lattice/properties/properties.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <numeric>
#include <stdexcept>

#include "lattice/core/canon.h"
#include "lattice/properties/order.h"

namespace lat {

using props::el;
using props::View;

namespace {

const char* const names[] = {"distributive",
                             "modular",
                             "semimodular",
                             "lower-semimodular",
                             "graded",
                             "geometric",
                             "atomistic",
                             "coatomistic",
                             "complemented",
                             "uniquely-complemented",
                             "relatively-complemented",
                             "sectionally-complemented",
                             "pseudocomplemented",
                             "dually-pseudocomplemented",
                             "stone",
                             "boolean",
                             "join-semidistributive",
                             "meet-semidistributive",
                             "semidistributive",
                             "lower-bounded",
                             "upper-bounded",
                             "bounded",
                             "splitting",
                             "simple",
                             "subdirectly-irreducible",
                             "planar",
                             "dismantlable",
                             "self-dual",
                             "chain"};
constexpr int propertycount = sizeof names / sizeof names[0];

// What a decision is asked for: the witness (when w is not null) and the
// limit of the exponential ones; `skipped` says why when it was not decided.
struct Ask {
    Witness* w = nullptr;
    int exponential = 60;
    std::string skipped;
};

Witness witness(std::string text, std::vector<std::pair<std::string, std::vector<int>>> roles) {
    return Witness{std::move(text), std::move(roles)};
}

// ---- modularity and distributivity ----

// A pair a, b of upper covers of one element whose join does not cover a.
bool uppersemimodularfailure(const View& v, int& a, int& b) {
    for (int m = 0; m < v.n(); ++m) {
        const std::vector<int>& u = v.up(m);
        for (size_t i = 0; i < u.size(); ++i)
            for (size_t k = i + 1; k < u.size(); ++k) {
                const int x = u[i], y = u[k], t = v.j(x, y);
                if (!v.covers(x, t)) return a = x, b = y, true;
                if (!v.covers(y, t)) return a = y, b = x, true;
            }
    }
    return false;
}

// The pentagon o < a < c < i, b (as the lattice orders them) from a pair a,
// b of upper covers of a ∧ b in v whose join does not cover a.
std::vector<int> pentagon(const View& v, int a, int b) {
    const int o = v.m(a, b), i = v.j(a, b);
    int c = -1;
    for (int x : v.up(a))
        if (x != i && v.leq(x, i)) c = x;
    if (v.dual) return {i, c, a, b, o};
    return {o, a, c, b, i};
}

Witness pentagonwitness(const std::vector<int>& p) {
    return witness(el(p[1]) + " < " + el(p[2]) + ", " + el(p[1]) + " ∨ " + el(p[3]) + " = " + el(p[2]) + " ∨ " +
                       el(p[3]) + " = " + el(p[4]) + " and " + el(p[1]) + " ∧ " + el(p[3]) + " = " + el(p[2]) +
                       " ∧ " + el(p[3]) + " = " + el(p[0]) + ": a pentagon",
                   {{"pentagon", p}});
}

bool semimodular(const View& v, Ask& ask) {
    int a, b;
    if (!uppersemimodularfailure(v, a, b)) return true;
    if (ask.w) {
        const int m = v.m(a, b), t = v.j(a, b);
        const char* meet = v.dual ? " ∨ " : " ∧ ";
        const char* join = v.dual ? " ∧ " : " ∨ ";
        *ask.w = v.dual ? witness(el(a) + " and " + el(b) + " are covered by " + el(m) + " = " + el(a) + meet + el(b) +
                                      ", but " + el(t) + " = " + el(a) + join + el(b) + " is not covered by " + el(a),
                                  {{"lower pair", {a, b}}})
                        : witness(el(a) + " and " + el(b) + " cover " + el(m) + " = " + el(a) + meet + el(b) + ", but " +
                                      el(a) + join + el(b) + " = " + el(t) + " does not cover " + el(a),
                                  {{"upper pair", {a, b}}});
    }
    return false;
}

bool modular(const AnyLattice& l, Ask& ask) {
    for (bool dual : {false, true}) {
        const View v{&l, dual};
        int a, b;
        if (uppersemimodularfailure(v, a, b)) {
            if (ask.w) *ask.w = pentagonwitness(pentagon(v, a, b));
            return false;
        }
    }
    return true;
}

bool distributive(const AnyLattice& l, Ask& ask) {
    const View v{&l, false};
    // A join-irreducible p below x ∨ y and neither below x nor below y.
    int p = -1, x = -1, y = -1;
    for (int q = 0; q < l.n && p < 0; ++q) {
        if (!v.joinirreducible(q)) continue;
        int acc = 0;
        for (int z = 0; z < l.n; ++z) {
            if (l.leq(q, z)) continue;
            const int next = v.j(acc, z);
            if (l.leq(q, next)) {
                p = q, x = acc, y = z;
                break;
            }
            acc = next;
        }
    }
    if (p < 0) return true;
    if (!ask.w) return false;
    if (!modular(l, ask)) return false;
    // Birkhoff's diamond from the triple p, x, y in a modular lattice.
    const int d = v.j(v.j(v.m(p, x), v.m(x, y)), v.m(y, p));
    const int u = v.m(v.m(v.j(p, x), v.j(x, y)), v.j(y, p));
    auto side = [&](int e) { return v.j(v.m(e, u), d); };
    const std::vector<int> dia{d, side(p), side(x), side(y), u};
    *ask.w = witness(el(dia[1]) + ", " + el(dia[2]) + " and " + el(dia[3]) + " join pairwise to " + el(u) +
                         " and meet pairwise in " + el(d) + ": a diamond",
                     {{"diamond", dia}});
    return false;
}

// ---- chains and grading ----

bool graded(const AnyLattice& l, Ask& ask) {
    const View v{&l, false};
    std::vector<int> h(l.n, 0), prev(l.n, -1);
    const std::vector<int> order = props::upward(v);
    for (int a : order)
        for (int b : v.up(a))
            if (h[a] + 1 > h[b]) h[b] = h[a] + 1, prev[b] = a;
    for (int a : order)
        for (int b : v.up(a)) {
            if (h[b] == h[a] + 1) continue;
            if (ask.w) {
                auto tobottom = [&](int e) {
                    std::vector<int> c;
                    for (; e >= 0; e = prev[e]) c.push_back(e);
                    std::reverse(c.begin(), c.end());
                    return c;
                };
                std::vector<int> rest;
                for (int e = b; e != l.top(); e = v.up(e)[0]) rest.push_back(v.up(e)[0]);
                std::vector<int> c1 = tobottom(b), c2 = tobottom(a);
                c2.push_back(b);
                c1.insert(c1.end(), rest.begin(), rest.end());
                c2.insert(c2.end(), rest.begin(), rest.end());
                *ask.w = witness("two maximal chains, of lengths " + std::to_string(c1.size() - 1) + " and " +
                                     std::to_string(c2.size() - 1),
                                 {{"chain", c1}, {"chain", c2}});
            }
            return false;
        }
    return true;
}

bool chain(const AnyLattice& l, Ask& ask) {
    for (int a = 0; a < l.n; ++a)
        if (l.upper[a].size() > 1) {
            const int x = l.upper[a][0], y = l.upper[a][1];
            if (ask.w) *ask.w = witness(el(x) + " and " + el(y) + " are incomparable", {{"incomparable", {x, y}}});
            return false;
        }
    return true;
}

// ---- atoms and complements ----

bool atomistic(const View& v, Ask& ask) {
    for (int x = 0; x < v.n(); ++x)
        if (v.joinirreducible(x) && v.down(x)[0] != v.bottom()) {
            if (ask.w)
                *ask.w = v.dual ? witness(el(x) + " is not a meet of coatoms", {{"not a meet of coatoms", {x}}})
                                : witness(el(x) + " is not a join of atoms", {{"not a join of atoms", {x}}});
            return false;
        }
    return true;
}

bool geometric(const AnyLattice& l, Ask& ask) {
    return semimodular(View{&l, false}, ask) && atomistic(View{&l, false}, ask);
}

// The complements of x, up to `most` of them.
std::vector<int> complements(const AnyLattice& l, int x, size_t most) {
    std::vector<int> c;
    const uint32_t* jr = &l.join[static_cast<size_t>(x) * l.n];
    const uint32_t* mr = &l.meet[static_cast<size_t>(x) * l.n];
    for (int y = 0; y < l.n && c.size() < most; ++y)
        if (jr[y] == static_cast<uint32_t>(l.n - 1) && mr[y] == 0) c.push_back(y);
    return c;
}

bool complemented(const AnyLattice& l, Ask& ask, bool unique) {
    for (int x = 0; x < l.n; ++x) {
        const std::vector<int> c = complements(l, x, unique ? 2 : 1);
        if (c.empty()) {
            if (ask.w) *ask.w = witness(el(x) + " has no complement", {{"no complement", {x}}});
            return false;
        }
        if (c.size() > 1) {
            if (ask.w)
                *ask.w = witness(el(c[0]) + " and " + el(c[1]) + " are both complements of " + el(x),
                                 {{"two complements", {x, c[0], c[1]}}});
            return false;
        }
    }
    return true;
}

Witness relativewitness(int a, int b, int x) {
    return witness(el(x) + " has no complement in the interval [" + el(a) + ", " + el(b) + "]",
                   {{"interval", {a, b}}, {"no relative complement", {x}}});
}

bool relativelycomplemented(const AnyLattice& l, Ask& ask) {
    // A three-element interval a ≺ b ≺ c: b is the only upper cover of a below c.
    for (int a = 0; a < l.n; ++a)
        for (int b : l.upper[a])
            for (int c : l.upper[b]) {
                int below = 0;
                for (int d : l.upper[a]) below += l.leq(d, c);
                if (below == 1) {
                    if (ask.w) *ask.w = relativewitness(a, c, b);
                    return false;
                }
            }
    return true;
}

bool sectionallycomplemented(const AnyLattice& l, Ask& ask) {
    Ask quiet;
    if (relativelycomplemented(l, quiet)) return true;
    // Not atomistic: a join-irreducible p above its lower cover p_* > 0; p_*
    // has no complement in [0, p] (p_* ∨ y = p makes y = p).
    for (int x = 0; x < l.n; ++x)
        if (l.lower[x].size() == 1 && l.lower[x][0] != 0) {
            if (ask.w) *ask.w = relativewitness(0, x, l.lower[x][0]);
            return false;
        }
    std::vector<int> below;
    for (int b = 1; b < l.n; ++b) {
        below.clear();
        for (int x = 0; x < l.n; ++x)
            if (l.leq(x, b)) below.push_back(x);
        for (int x : below) {
            bool found = false;
            for (int y : below)
                if (l.j(x, y) == static_cast<uint32_t>(b) && l.m(x, y) == 0) {
                    found = true;
                    break;
                }
            if (!found) {
                if (ask.w) *ask.w = relativewitness(0, b, x);
                return false;
            }
        }
    }
    return true;
}

// The pseudocomplements in v (star[a]), or false with a witness: two
// elements disjoint from a whose join is not.
bool pseudocomplements(const View& v, Ask& ask, std::vector<int>* star) {
    const int n = v.n(), zero = v.bottom();
    if (star) star->assign(n, zero);
    for (int a = 0; a < n; ++a) {
        int acc = zero;
        for (int x = 0; x < n; ++x) {
            if (v.m(a, x) != zero) continue;
            const int next = v.j(acc, x);
            if (v.m(next, a) != zero) {
                if (ask.w) {
                    const char* meet = v.dual ? " ∨ " : " ∧ ";
                    const char* join = v.dual ? " ∧ " : " ∨ ";
                    *ask.w = witness(el(acc) + meet + el(a) + " = " + el(x) + meet + el(a) + " = " + el(zero) +
                                         " but (" + el(acc) + join + el(x) + ")" + meet + el(a) + " = " +
                                         el(v.m(next, a)) + ": " + el(a) + " has no " +
                                         (v.dual ? "dual pseudocomplement" : "pseudocomplement"),
                                     {{v.dual ? "no dual pseudocomplement" : "no pseudocomplement", {a}},
                                      {v.dual ? "codisjoint" : "disjoint", {acc, x}}});
                }
                return false;
            }
            acc = next;
        }
        if (star) (*star)[a] = acc;
    }
    return true;
}

bool stone(const AnyLattice& l, Ask& ask) {
    if (!distributive(l, ask)) return false;
    const View v{&l, false};
    std::vector<int> star;
    if (!pseudocomplements(v, ask, &star)) return false;
    for (int a = 0; a < l.n; ++a) {
        const int s = star[a], ss = star[s];
        if (v.j(s, ss) != l.top()) {
            if (ask.w)
                *ask.w = witness(el(a) + "* = " + el(s) + ", " + el(a) + "** = " + el(ss) + " and " + el(s) + " ∨ " +
                                     el(ss) + " = " + el(v.j(s, ss)) + " is not the greatest element",
                                 {{"element", {a}}, {"pseudocomplements", {s, ss}}});
            return false;
        }
    }
    return true;
}

// ---- semidistributivity ----

// Meet-semidistributive in v: for every join-irreducible j the elements x
// with x ∧ j = j_* have a greatest.
bool meetsemidistributive(const View& v, Ask& ask) {
    const int n = v.n();
    for (int j = 0; j < n; ++j) {
        if (!v.joinirreducible(j)) continue;
        const int js = v.down(j)[0];
        int acc = js;
        for (int x = 0; x < n; ++x) {
            if (v.m(x, j) != js) continue;
            const int next = v.j(acc, x);
            if (v.m(next, j) != js) {
                if (ask.w) {
                    const char* meet = v.dual ? " ∨ " : " ∧ ";
                    const char* join = v.dual ? " ∧ " : " ∨ ";
                    *ask.w = witness(el(j) + meet + el(acc) + " = " + el(j) + meet + el(x) + " = " + el(js) + " but " +
                                         el(j) + meet + "(" + el(acc) + join + el(x) + ") = " + el(v.m(j, next)),
                                     {{v.dual ? "join triple" : "meet triple", {j, acc, x}}});
                }
                return false;
            }
            acc = next;
        }
    }
    return true;
}

bool semidistributive(const AnyLattice& l, Ask& ask) {
    return meetsemidistributive(View{&l, true}, ask) && meetsemidistributive(View{&l, false}, ask);
}

// ---- boundedness and congruences ----

bool lowerbounded(const View& v, Ask& ask) {
    const props::Dependency dep = props::dependency(v);
    const std::vector<int> cycle = props::dependencycycle(dep);
    if (cycle.empty()) return true;
    if (ask.w) {
        std::vector<int> by;
        std::string text;
        for (size_t i = 0; i + 1 < cycle.size(); ++i) {
            const int p = cycle[i], q = cycle[i + 1], x = props::dependencywitness(v, p, q);
            by.push_back(x);
            text += (i ? ", " : "") + el(p) + (v.dual ? " ≥ " : " ≤ ") + el(q) + (v.dual ? " ∧ " : " ∨ ") + el(x) +
                    (v.dual ? " but not ≥ " : " but not ≤ ") + el(v.down(q)[0]) + (v.dual ? " ∧ " : " ∨ ") + el(x);
        }
        *ask.w = witness(std::string("a cycle of the ") + (v.dual ? "meet" : "join") + "-dependency relation among the " +
                             (v.dual ? "meet" : "join") + "-irreducibles: " + text,
                         {{v.dual ? "dual D-cycle" : "D-cycle", cycle}, {"by", by}});
    }
    return false;
}

bool bounded(const AnyLattice& l, Ask& ask) {
    return lowerbounded(View{&l, false}, ask) && lowerbounded(View{&l, true}, ask);
}

// The strong components of D with no D-edge coming in from another
// component: con(j_*, j) for j in one of them is an atom of Con l.
struct CongruenceShape {
    props::Dependency dep;
    std::vector<int> comp;
    int count = 0;
    std::vector<int> minimal;  // one join-irreducible of each minimal component
};

CongruenceShape congruenceshape(const AnyLattice& l) {
    CongruenceShape s;
    s.dep = props::dependency(View{&l, false});
    s.count = props::components(s.dep, s.comp);
    std::vector<bool> entered(s.count, false);
    const size_t k = s.dep.ji.size();
    for (size_t p = 0; p < k; ++p)
        for (size_t q = 0; q < k; ++q)
            if (s.dep.d.test(p, q) && s.comp[p] != s.comp[q]) entered[s.comp[q]] = true;
    std::vector<bool> taken(s.count, false);
    for (size_t p = 0; p < k; ++p)
        if (!entered[s.comp[p]] && !taken[s.comp[p]]) {
            taken[s.comp[p]] = true;
            s.minimal.push_back(s.dep.ji[p]);
        }
    return s;
}

bool subdirectlyirreducible(const AnyLattice& l, Ask& ask) {
    if (l.n < 2) return false;
    const CongruenceShape s = congruenceshape(l);
    if (s.minimal.size() == 1) return true;
    if (ask.w) {
        const int p = s.minimal[0], q = s.minimal[1], ps = l.lower[p][0], qs = l.lower[q][0];
        *ask.w = witness("con(" + el(ps) + ", " + el(p) + ") and con(" + el(qs) + ", " + el(q) +
                             ") are not the least congruence and meet in it",
                         {{"congruence", {ps, p}}, {"congruence", {qs, q}}});
    }
    return false;
}

bool simple(const AnyLattice& l, Ask& ask) {
    if (l.n < 2) return false;
    const CongruenceShape s = congruenceshape(l);
    if (s.count == 1) return true;
    if (ask.w) {
        const int p = s.minimal[0], ps = l.lower[p][0];
        *ask.w = witness("con(" + el(ps) + ", " + el(p) + ") keeps " + el(0) + " and " + el(l.n - 1) +
                             " apart: a congruence other than the least and the greatest",
                         {{"congruence", {ps, p}}, {"apart", {0, l.n - 1}}});
    }
    return false;
}

bool splitting(const AnyLattice& l, Ask& ask) { return bounded(l, ask) && subdirectlyirreducible(l, ask); }

// ---- diagrams ----

// The incomparable pairs of a lattice up to this size are numbered in an
// n x n table (64 MB at the limit).
constexpr int planarlimit = 4096;

bool planar(const AnyLattice& l, Ask& ask) {
    const int n = l.n;
    size_t coverpairs = 0;
    for (int a = 0; a < n; ++a) coverpairs += l.upper[a].size();
    if (n >= 3 && coverpairs > static_cast<size_t>(2 * n - 4)) return false;
    if (n > planarlimit) {
        ask.skipped = "a lattice of more than " + std::to_string(planarlimit) +
                      " elements with at most 2n - 4 covering pairs is not tested for planarity";
        return false;
    }
    // Rows of comparable elements.
    props::Bits comparable(n, n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (l.leq(a, b) || l.leq(b, a)) comparable.set(a, b);
    // The incomparable pairs {a, b}, a < b as numbers, numbered.
    std::vector<int> id(static_cast<size_t>(n) * n, -1);
    int edges = 0;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (!comparable.test(a, b)) id[static_cast<size_t>(a) * n + b] = id[static_cast<size_t>(b) * n + a] = edges++;
    // Union-find with parity: the orientation of edge e "from its smaller
    // end" relative to the orientation of its class's root.
    // Union by size keeps the trees shallow.
    std::vector<int> parent(edges), parity(edges, 0), size(edges, 1);
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> find = [&](int e) {
        if (parent[e] == e) return e;
        const int r = find(parent[e]);
        parity[e] ^= parity[parent[e]];
        parent[e] = r;
        return r;
    };
    // a -> b forces a -> c for every c incomparable to a and comparable to b.
    // Per element a, the incomparable elements linked by comparability; a
    // spanning forest of each link component carries every forcing.
    const size_t words = comparable.words;
    std::vector<uint64_t> open(words);
    std::vector<int> stack;
    for (int a = 0; a < n; ++a) {
        for (size_t w = 0; w < words; ++w) open[w] = ~comparable.row(a)[w];
        if (n % 64) open[words - 1] &= (uint64_t{1} << (n % 64)) - 1;
        for (size_t w0 = 0; w0 < words; ++w0)
            while (open[w0]) {
                const int root = static_cast<int>(w0 * 64 + std::countr_zero(open[w0]));
                open[w0] &= open[w0] - 1;
                stack.assign(1, root);
                while (!stack.empty()) {
                    const int b = stack.back();
                    stack.pop_back();
                    const uint64_t* cb = comparable.row(b);
                    for (size_t w = 0; w < words; ++w)
                        for (uint64_t s = open[w] & cb[w]; s; s &= s - 1) {
                            const int c = static_cast<int>(w * 64 + std::countr_zero(s));
                            open[w] &= ~(uint64_t{1} << (c & 63));
                            stack.push_back(c);
                            // a -> b and a -> c in one class.
                            const int eb = id[static_cast<size_t>(a) * n + b], ec = id[static_cast<size_t>(a) * n + c];
                            const int ob = a < b ? 0 : 1, oc = a < c ? 0 : 1;
                            const int rb = find(eb), rc = find(ec);
                            const int want = ob ^ oc;  // parity of eb relative to ec
                            if (rb == rc) {
                                if ((parity[eb] ^ parity[ec]) != want) return false;
                            } else {
                                // The root that goes below takes the parity
                                // that makes eb and ec differ by want.
                                const int low = size[rb] < size[rc] ? rb : rc, high = low == rb ? rc : rb;
                                parity[low] = parity[eb] ^ parity[ec] ^ want;
                                parent[low] = high;
                                size[high] += size[low];
                            }
                        }
                }
            }
    }
    return true;
}

bool dismantlable(const AnyLattice& l, Ask& ask) {
    const int n = l.n;
    if (n <= 2) return true;
    std::vector<std::vector<int>> up = l.upper, down = l.lower;
    std::vector<bool> gone(n, false);
    int left = n;
    std::vector<int> todo;
    auto doubly = [&](int x) { return !gone[x] && up[x].size() == 1 && down[x].size() == 1; };
    for (int x = 0; x < n; ++x)
        if (doubly(x)) todo.push_back(x);
    auto erase = [](std::vector<int>& v, int x) { v.erase(std::find(v.begin(), v.end(), x)); };
    while (!todo.empty() && left > 2) {
        const int x = todo.back();
        todo.pop_back();
        if (!doubly(x)) continue;
        const int a = down[x][0], b = up[x][0];
        gone[x] = true;
        --left;
        erase(up[a], x);
        erase(down[b], x);
        bool between = false;
        for (int c : up[a])
            if (l.leq(c, b)) between = true;
        if (!between) {
            up[a].push_back(b);
            down[b].push_back(a);
        }
        if (doubly(a)) todo.push_back(a);
        if (doubly(b)) todo.push_back(b);
    }
    if (left <= 2) return true;
    if (ask.w) {
        std::vector<int> core;
        for (int x = 0; x < n; ++x)
            if (!gone[x]) core.push_back(x);
        *ask.w = witness("the sublattice of " + std::to_string(core.size()) +
                             " elements left has no doubly irreducible element",
                         {{"sublattice", core}});
    }
    return false;
}

// ---- self-duality ----

// l (n <= maxsize) as a Lattice, or its dual: element k of the dual is
// element n-1-k of l, the order read upside down.
Lattice smalllattice(const AnyLattice& l, bool dual) {
    const int n = l.n;
    std::vector<Set> up(n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (dual ? l.leq(n - 1 - b, n - 1 - a) : l.leq(a, b)) up[a] |= bit(b);
    Lattice out;
    if (!fromorder(up, out)) throw std::logic_error("self-dual: the order of a lattice is not a lattice");
    return out;
}

bool selfdual(const AnyLattice& l, Ask& ask) {
    const int n = l.n;
    // The elements counted by (|↓x|, |↑x|): an anti-isomorphism maps those
    // with (d, u) onto those with (u, d).
    std::vector<int> dn(n, 0), un(n, 0);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (l.leq(a, b)) ++un[a], ++dn[b];
    std::map<std::pair<int, int>, int> count;
    for (int a = 0; a < n; ++a) ++count[{dn[a], un[a]}];
    for (int a = 0; a < n; ++a) {
        const auto it = count.find({un[a], dn[a]});
        if (it == count.end() || it->second != count[{dn[a], un[a]}]) {
            if (ask.w)
                *ask.w = witness(el(a) + " has " + std::to_string(dn[a]) + " elements at or below it and " +
                                     std::to_string(un[a]) + " at or above; the elements with these numbers " +
                                     "swapped are not as many as those with them",
                                 {{"unmatched", {a}}});
            return false;
        }
    }
    if (n > std::min(ask.exponential, maxsize)) {
        ask.skipped = "the search for an isomorphism with the dual is not made beyond " +
                      std::to_string(std::min(ask.exponential, maxsize)) + " elements";
        return false;
    }
    return canonicalkey(smalllattice(l, false)) == canonicalkey(smalllattice(l, true));
}

bool decideindex(const AnyLattice& l, int property, Ask& ask) {
    switch (property) {
        case 0: return distributive(l, ask);
        case 1: return modular(l, ask);
        case 2: return semimodular(View{&l, false}, ask);
        case 3: return semimodular(View{&l, true}, ask);
        case 4: return graded(l, ask);
        case 5: return geometric(l, ask);
        case 6: return atomistic(View{&l, false}, ask);
        case 7: return atomistic(View{&l, true}, ask);
        case 8: return complemented(l, ask, false);
        case 9: return complemented(l, ask, true);
        case 10: return relativelycomplemented(l, ask);
        case 11: return sectionallycomplemented(l, ask);
        case 12: return pseudocomplements(View{&l, false}, ask, nullptr);
        case 13: return pseudocomplements(View{&l, true}, ask, nullptr);
        case 14: return stone(l, ask);
        case 15: return distributive(l, ask) && complemented(l, ask, false);
        case 16: return meetsemidistributive(View{&l, true}, ask);
        case 17: return meetsemidistributive(View{&l, false}, ask);
        case 18: return semidistributive(l, ask);
        case 19: return lowerbounded(View{&l, false}, ask);
        case 20: return lowerbounded(View{&l, true}, ask);
        case 21: return bounded(l, ask);
        case 22: return splitting(l, ask);
        case 23: return simple(l, ask);
        case 24: return subdirectlyirreducible(l, ask);
        case 25: return planar(l, ask);
        case 26: return dismantlable(l, ask);
        case 27: return selfdual(l, ask);
        case 28: return chain(l, ask);
    }
    throw std::logic_error("decide: no property " + std::to_string(property));
}

// The covers of a lattice from its join table, through rows of strict up-sets.
void setcovers(AnyLattice& l) {
    const int n = l.n;
    const size_t words = (static_cast<size_t>(n) + 63) / 64;
    std::vector<uint64_t> strict(words * n, 0);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (a != b && l.leq(a, b)) strict[a * words + b / 64] |= uint64_t{1} << (b % 64);
    l.upper.assign(n, {});
    l.lower.assign(n, {});
    for (auto [a, b] : coveringpairs(n, words, strict.data())) {
        l.upper[a].push_back(b);
        l.lower[b].push_back(a);
    }
}

// l into out, reusing out's storage (the many small lattices of a listing).
void fill(const Lattice& l, AnyLattice& out) {
    const int n = l.n;
    out.n = n;
    const size_t nn = static_cast<size_t>(n) * n;
    out.join.resize(nn);
    out.meet.resize(nn);
    for (size_t i = 0; i < nn; ++i) out.join[i] = l.join[i], out.meet[i] = l.meet[i];
    out.upper.resize(n);
    out.lower.resize(n);
    for (int a = 0; a < n; ++a) out.upper[a].clear(), out.lower[a].clear();
    for (int a = 0; a < n; ++a)
        for (Set s = l.uppercovers(a); s; s &= s - 1) {
            const int b = std::countr_zero(s);
            out.upper[a].push_back(b);
            out.lower[b].push_back(a);
        }
}

}  // namespace

const std::vector<std::string>& propertynames() {
    static const std::vector<std::string> all(std::begin(names), std::end(names));
    return all;
}

int propertyindex(const std::string& name) {
    for (int i = 0; i < propertycount; ++i)
        if (name == names[i]) return i;
    return -1;
}

AnyLattice anylattice(const Lattice& l) {
    AnyLattice out;
    fill(l, out);
    out.name = l.name;
    out.names = l.names;
    return out;
}

bool anylattice(int n, std::vector<uint32_t> join, std::vector<uint32_t> meet, AnyLattice& out) {
    const size_t nn = static_cast<size_t>(n) * n;
    if (n < 1 || join.size() != nn || meet.size() != nn) return false;
    for (size_t i = 0; i < nn; ++i)
        if (join[i] >= static_cast<uint32_t>(n) || meet[i] >= static_cast<uint32_t>(n)) return false;
    auto J = [&](int a, int b) { return static_cast<int>(join[static_cast<size_t>(a) * n + b]); };
    auto M = [&](int a, int b) { return static_cast<int>(meet[static_cast<size_t>(a) * n + b]); };
    // Idempotent, commutative, absorbing, 0 least and n-1 greatest.
    for (int a = 0; a < n; ++a) {
        if (J(a, a) != a || M(a, a) != a || J(0, a) != a || M(n - 1, a) != a) return false;
        for (int b = 0; b < n; ++b)
            if (J(a, b) != J(b, a) || M(a, b) != M(b, a) || J(a, M(a, b)) != a || M(a, J(a, b)) != a) return false;
    }
    // The join is the least upper bound and the meet the greatest lower bound
    // of the order a ≤ b ⇔ a ∨ b = b (then the order is a partial order).
    props::Bits up(n, n), down(n, n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (J(a, b) == b) up.set(a, b), down.set(b, a);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const uint64_t *ua = up.row(a), *ub = up.row(b), *uj = up.row(J(a, b));
            const uint64_t *da = down.row(a), *db = down.row(b), *dm = down.row(M(a, b));
            for (size_t w = 0; w < up.words; ++w)
                if (uj[w] != (ua[w] & ub[w]) || dm[w] != (da[w] & db[w])) return false;
        }
    out.n = n;
    out.join = std::move(join);
    out.meet = std::move(meet);
    setcovers(out);
    return true;
}

void fillcovers(AnyLattice& l) { setcovers(l); }

PropertyAnswer decide(const AnyLattice& l, const std::string& property, const DescribeLimits& limits) {
    const int index = propertyindex(property);
    if (index < 0) throw std::logic_error("decide: no property " + property);
    PropertyAnswer a;
    a.name = property;
    Witness w;
    Ask ask;
    ask.w = &w;
    ask.exponential = limits.exponential > 0 ? limits.exponential : 60;
    const bool yes = decideindex(l, index, ask);
    if (!ask.skipped.empty()) {
        a.state = PropertyAnswer::State::skipped;
        a.skipped = ask.skipped;
        return a;
    }
    if (yes) return a;
    a.state = PropertyAnswer::State::no;
    if (!w.roles.empty()) {
        if (!checkwitness(l, property, w))
            throw std::logic_error("describe: the witness that " + l.name + " is not " + property +
                                   " does not check: " + w.text);
        a.witness = std::move(w);
    }
    return a;
}

bool holds(const AnyLattice& l, int property) {
    Ask ask;
    return decideindex(l, property, ask);
}

bool holds(const Lattice& l, int property) {
    const int small = props::smallholds(l, property);
    if (small >= 0) return small;
    thread_local AnyLattice buffer;
    fill(l, buffer);
    return holds(buffer, property);
}

}  // namespace lat
