// The check of a witness against the definition of the property it refutes,
// with the join and meet tables only (not the covers or the irreducibles
// that the decisions use): a pentagon or diamond is five elements with
// their joins and meets, a covering pair is checked by looking for an
// element in between, a congruence is closed from its pair, and so on.
// Each kind of witness is known by the name of its first role.
#include <algorithm>
#include <map>
#include <set>

#include "lattice/properties/order.h"
#include "lattice/properties/properties.h"

namespace lat {

namespace {

using Roles = std::vector<std::pair<std::string, std::vector<int>>>;

struct Checker {
    const AnyLattice& l;
    int n() const { return l.n; }
    int j(int a, int b) const { return static_cast<int>(l.j(a, b)); }
    int m(int a, int b) const { return static_cast<int>(l.m(a, b)); }
    bool leq(int a, int b) const { return l.leq(a, b); }
    bool lt(int a, int b) const { return a != b && leq(a, b); }
    bool covers(int a, int b) const { return props::coversbydefinition(l, a, b); }
    bool distinct(const std::vector<int>& e) const {
        std::set<int> s(e.begin(), e.end());
        return s.size() == e.size();
    }

    // Five elements o < a < c < i, b with a ∨ b = c ∨ b = i, a ∧ b = c ∧ b = o.
    bool pentagon(const std::vector<int>& p) const {
        if (p.size() != 5 || !distinct(p)) return false;
        const int o = p[0], a = p[1], c = p[2], b = p[3], i = p[4];
        return lt(a, c) && j(a, b) == i && j(c, b) == i && m(a, b) == o && m(c, b) == o;
    }
    bool diamond(const std::vector<int>& p) const {
        if (p.size() != 5 || !distinct(p)) return false;
        for (int x = 1; x <= 3; ++x)
            for (int y = x + 1; y <= 3; ++y)
                if (j(p[x], p[y]) != p[4] || m(p[x], p[y]) != p[0]) return false;
        return true;
    }
    // a, b cover a ∧ b but a ∨ b does not cover a (dually).
    bool pair(const std::vector<int>& p, bool lower) const {
        if (p.size() != 2 || p[0] == p[1]) return false;
        const int a = p[0], b = p[1], mm = m(a, b), t = j(a, b);
        if (lower) return covers(a, t) && covers(b, t) && !covers(mm, a);
        return covers(mm, a) && covers(mm, b) && !covers(a, t);
    }
    // Two maximal chains (chains of covering pairs from 0 to 1) of different lengths.
    bool maximalchain(const std::vector<int>& c) const {
        if (c.empty() || c.front() != 0 || c.back() != n() - 1) return false;
        for (size_t i = 0; i + 1 < c.size(); ++i)
            if (!covers(c[i], c[i + 1])) return false;
        return true;
    }
    // x is not the join of the atoms below it (dually: meet of coatoms above).
    bool notjoinofatoms(int x, bool dual) const {
        int acc = dual ? n() - 1 : 0;
        for (int a = 0; a < n(); ++a) {
            const bool atom = dual ? covers(a, n() - 1) : covers(0, a);
            if (atom && (dual ? leq(x, a) : leq(a, x))) acc = dual ? m(acc, a) : j(acc, a);
        }
        return acc != x;
    }
    bool iscomplement(int x, int y) const { return j(x, y) == n() - 1 && m(x, y) == 0; }
    bool nocomplement(int x) const {
        for (int y = 0; y < n(); ++y)
            if (iscomplement(x, y)) return false;
        return true;
    }
    // x in [a, b] with no y in [a, b] such that x ∧ y = a and x ∨ y = b.
    bool norelativecomplement(int a, int b, int x) const {
        if (!leq(a, x) || !leq(x, b)) return false;
        for (int y = 0; y < n(); ++y)
            if (leq(a, y) && leq(y, b) && m(x, y) == a && j(x, y) == b) return false;
        return true;
    }
    // x, y disjoint from a, their join not (no greatest element disjoint from a).
    bool nopseudocomplement(int a, int x, int y, bool dual) const {
        if (dual) return j(a, x) == n() - 1 && j(a, y) == n() - 1 && j(m(x, y), a) != n() - 1;
        return m(a, x) == 0 && m(a, y) == 0 && m(j(x, y), a) != 0;
    }
    // s is the greatest element disjoint from a.
    bool pseudocomplement(int a, int s) const {
        if (m(a, s) != 0) return false;
        for (int x = 0; x < n(); ++x)
            if (m(a, x) == 0 && !leq(x, s)) return false;
        return true;
    }
    // x ∧ y = x ∧ z != x ∧ (y ∨ z) (dually).
    bool triple(const std::vector<int>& t, bool join) const {
        if (t.size() != 3) return false;
        const int x = t[0], y = t[1], z = t[2];
        if (join) return j(x, y) == j(x, z) && j(x, m(y, z)) != j(x, y);
        return m(x, y) == m(x, z) && m(x, j(y, z)) != m(x, y);
    }
    // The lower cover of a join-irreducible p (dually the upper cover of a
    // meet-irreducible), or -1 when p is not one: the elements strictly below
    // p have a greatest, their join.
    int irreduciblecover(int p, bool dual) const {
        int acc = dual ? n() - 1 : 0;
        bool any = false;
        for (int x = 0; x < n(); ++x)
            if (x != p && (dual ? leq(p, x) : leq(x, p))) acc = dual ? m(acc, x) : j(acc, x), any = true;
        return any && acc != p ? acc : -1;
    }
    // p0 D p1 D ... D p0 with p_i ≤ p_{i+1} ∨ x_i, p_i ≰ (p_{i+1})_* ∨ x_i (dually).
    bool dcycle(const std::vector<int>& c, const std::vector<int>& by, bool dual) const {
        if (c.size() < 3 || c.front() != c.back() || by.size() + 1 != c.size()) return false;
        auto below = [&](int a, int b) { return dual ? leq(b, a) : leq(a, b); };
        auto join = [&](int a, int b) { return dual ? m(a, b) : j(a, b); };
        for (size_t i = 0; i + 1 < c.size(); ++i) {
            const int p = c[i], q = c[i + 1], x = by[i];
            if (p == q || irreduciblecover(p, dual) < 0) return false;
            const int qs = irreduciblecover(q, dual);
            if (qs < 0 || !below(p, join(q, x)) || below(p, join(qs, x))) return false;
        }
        return true;
    }
    std::vector<int> congruence(const std::vector<int>& pair) const {
        return props::principalcongruence(l, pair[0], pair[1]);
    }
    // Two non-trivial congruences whose meet is the least congruence.
    bool twocongruences(const std::vector<int>& p, const std::vector<int>& q) const {
        if (p.size() != 2 || q.size() != 2 || p[0] == p[1] || q[0] == q[1]) return false;
        const std::vector<int> a = congruence(p), b = congruence(q);
        std::set<std::pair<int, int>> seen;
        for (int e = 0; e < n(); ++e)
            if (!seen.insert({a[e], b[e]}).second) return false;
        return true;
    }
    // con(a, b) with a != b that keeps c and d apart.
    bool properconguence(const std::vector<int>& p, const std::vector<int>& apart) const {
        if (p.size() != 2 || apart.size() != 2 || p[0] == p[1]) return false;
        const std::vector<int> a = congruence(p);
        return a[apart[0]] != a[apart[1]];
    }
    // A sublattice of at least three elements without a doubly irreducible element.
    bool nodoublyirreducible(const std::vector<int>& s) const {
        if (s.size() < 3 || !distinct(s)) return false;
        std::vector<bool> in(n(), false);
        for (int x : s) in[x] = true;
        if (static_cast<int>(s.size()) < n())
            for (int x : s)
                for (int y : s)
                    if (!in[j(x, y)] || !in[m(x, y)]) return false;
        for (int x : s) {
            // Join-irreducible in s: the elements of s strictly below x join below x.
            int below = -1, above = -1;
            bool anyb = false, anya = false;
            for (int y : s) {
                if (y == x) continue;
                if (m(x, y) == y) below = anyb ? j(below, y) : y, anyb = true;
                else if (j(x, y) == y) above = anya ? m(above, y) : y, anya = true;
            }
            if (anyb && below != x && anya && above != x) return false;
        }
        return true;
    }
    bool unmatched(int a) const {
        std::vector<int> dn(n(), 0), un(n(), 0);
        for (int x = 0; x < n(); ++x)
            for (int y = 0; y < n(); ++y)
                if (leq(x, y)) ++un[x], ++dn[y];
        int same = 0, swapped = 0;
        for (int x = 0; x < n(); ++x) {
            same += dn[x] == dn[a] && un[x] == un[a];
            swapped += dn[x] == un[a] && un[x] == dn[a];
        }
        return same != swapped;
    }
};

bool one(const std::vector<int>& e) { return e.size() == 1; }

}  // namespace

bool checkwitness(const AnyLattice& l, const std::string& property, const Witness& w) {
    const Roles& r = w.roles;
    if (r.empty()) return false;
    for (const auto& [role, elements] : r)
        for (int e : elements)
            if (e < 0 || e >= l.n) return false;
    const Checker c{l};
    const std::string& kind = r[0].first;
    const std::vector<int>& e = r[0].second;
    auto second = [&](const char* name) -> const std::vector<int>* {
        return r.size() == 2 && r[1].first == name ? &r[1].second : nullptr;
    };
    auto is = [&](std::initializer_list<const char*> properties) {
        for (const char* p : properties)
            if (property == p) return true;
        return false;
    };
    if (kind == "pentagon" && r.size() == 1)
        return is({"distributive", "modular", "stone", "boolean"}) && c.pentagon(e);
    if (kind == "diamond" && r.size() == 1) return is({"distributive", "stone", "boolean"}) && c.diamond(e);
    if (kind == "upper pair" && r.size() == 1) return is({"semimodular", "geometric"}) && c.pair(e, false);
    if (kind == "lower pair" && r.size() == 1) return is({"lower-semimodular"}) && c.pair(e, true);
    if (kind == "chain" && r.size() == 2 && r[1].first == "chain")
        return is({"graded"}) && c.maximalchain(e) && c.maximalchain(r[1].second) && e.size() != r[1].second.size();
    if (kind == "not a join of atoms" && r.size() == 1 && one(e))
        return is({"atomistic", "geometric"}) && c.notjoinofatoms(e[0], false);
    if (kind == "not a meet of coatoms" && r.size() == 1 && one(e))
        return is({"coatomistic"}) && c.notjoinofatoms(e[0], true);
    if (kind == "no complement" && r.size() == 1 && one(e))
        return is({"complemented", "uniquely-complemented", "boolean"}) && c.nocomplement(e[0]);
    if (kind == "two complements" && r.size() == 1 && e.size() == 3)
        return is({"uniquely-complemented"}) && e[1] != e[2] && c.iscomplement(e[0], e[1]) &&
               c.iscomplement(e[0], e[2]);
    if (kind == "interval" && e.size() == 2) {
        const std::vector<int>* x = second("no relative complement");
        if (!x || !one(*x)) return false;
        if (property == "sectionally-complemented" && e[0] != 0) return false;
        return is({"relatively-complemented", "sectionally-complemented"}) && c.norelativecomplement(e[0], e[1], (*x)[0]);
    }
    if ((kind == "no pseudocomplement" || kind == "no dual pseudocomplement") && one(e)) {
        const bool dual = kind == "no dual pseudocomplement";
        const std::vector<int>* x = second(dual ? "codisjoint" : "disjoint");
        if (!x || x->size() != 2) return false;
        return (dual ? is({"dually-pseudocomplemented"}) : is({"pseudocomplemented", "stone"})) &&
               c.nopseudocomplement(e[0], (*x)[0], (*x)[1], dual);
    }
    if (kind == "element" && one(e)) {
        const std::vector<int>* x = second("pseudocomplements");
        if (!x || x->size() != 2) return false;
        const int a = e[0], s = (*x)[0], ss = (*x)[1];
        return is({"stone"}) && c.pseudocomplement(a, s) && c.pseudocomplement(s, ss) && c.j(s, ss) != l.n - 1;
    }
    if (kind == "meet triple" && r.size() == 1)
        return is({"meet-semidistributive", "semidistributive"}) && c.triple(e, false);
    if (kind == "join triple" && r.size() == 1)
        return is({"join-semidistributive", "semidistributive"}) && c.triple(e, true);
    if (kind == "D-cycle" || kind == "dual D-cycle") {
        const bool dual = kind == "dual D-cycle";
        const std::vector<int>* by = second("by");
        if (!by) return false;
        return (dual ? is({"upper-bounded", "bounded", "splitting"}) : is({"lower-bounded", "bounded", "splitting"})) &&
               c.dcycle(e, *by, dual);
    }
    if (kind == "congruence" && r.size() == 2) {
        if (r[1].first == "congruence")
            return is({"subdirectly-irreducible", "splitting"}) && c.twocongruences(e, r[1].second);
        if (r[1].first == "apart") return is({"simple"}) && c.properconguence(e, r[1].second);
        return false;
    }
    if (kind == "sublattice" && r.size() == 1) return is({"dismantlable"}) && c.nodoublyirreducible(e);
    if (kind == "unmatched" && r.size() == 1 && one(e)) return is({"self-dual"}) && c.unmatched(e[0]);
    if (kind == "incomparable" && r.size() == 1 && e.size() == 2)
        return is({"chain"}) && !c.leq(e[0], e[1]) && !c.leq(e[1], e[0]);
    return false;
}

std::string witnesstext(const Witness& w, const std::vector<std::string>& names) {
    std::string out;
    for (size_t k = 0; k < w.text.size(); ++k) {
        if (w.text[k] == '{') {
            const size_t close = w.text.find('}', k);
            if (close != std::string::npos && close > k + 1 && close - k <= 10 &&
                w.text.find_first_not_of("0123456789", k + 1) == close) {
                const size_t e = std::stoul(w.text.substr(k + 1, close - k - 1));
                out += e < names.size() ? names[e] : std::to_string(e);
                k = close;
                continue;
            }
        }
        out += w.text[k];
    }
    return out;
}

}  // namespace lat
