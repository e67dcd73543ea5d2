// STUB: replaced by the properties library
// Stands in for the properties of a lattice until they are built: every
// property is skipped ("not built yet"); the conversions to AnyLattice are
// real, since the numbers and latkit describe need them.
#include <algorithm>
#include <bit>

#include "lattice/properties/properties.h"

namespace lat {

const std::vector<std::string>& propertynames() {
    static const std::vector<std::string> names = {
        "distributive", "modular", "semimodular", "lower-semimodular", "graded", "geometric", "atomistic",
        "coatomistic", "complemented", "uniquely-complemented", "relatively-complemented",
        "sectionally-complemented", "pseudocomplemented", "dually-pseudocomplemented", "stone", "boolean",
        "join-semidistributive", "meet-semidistributive", "semidistributive", "lower-bounded", "upper-bounded",
        "bounded", "splitting", "simple", "subdirectly-irreducible", "planar", "dismantlable", "self-dual", "chain"};
    return names;
}

PropertyAnswer decide(const AnyLattice&, const std::string& property, const DescribeLimits&) {
    PropertyAnswer a;
    a.name = property;
    a.state = PropertyAnswer::State::skipped;
    a.skipped = "not built yet";
    return a;
}

bool checkwitness(const AnyLattice&, const std::string&, const Witness&) { return false; }

AnyLattice anylattice(const Lattice& l) {
    AnyLattice a;
    a.name = l.name;
    a.n = l.n;
    a.names = l.names;
    a.join.assign(l.join.begin(), l.join.end());
    a.meet.assign(l.meet.begin(), l.meet.end());
    a.upper.resize(l.n);
    a.lower.resize(l.n);
    for (int e = 0; e < l.n; ++e) {
        for (Set s = l.uppercovers(e); s; s &= s - 1) a.upper[e].push_back(std::countr_zero(s));
        for (Set s = l.lowercovers(e); s; s &= s - 1) a.lower[e].push_back(std::countr_zero(s));
    }
    return a;
}

bool anylattice(int n, std::vector<uint32_t> join, std::vector<uint32_t> meet, AnyLattice& out) {
    const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
    if (n < 1 || join.size() != nn || meet.size() != nn) return false;
    auto J = [&](int a, int b) { return static_cast<int>(join[static_cast<size_t>(a) * n + b]); };
    auto M = [&](int a, int b) { return static_cast<int>(meet[static_cast<size_t>(a) * n + b]); };
    for (size_t k = 0; k < nn; ++k)
        if (join[k] >= static_cast<uint32_t>(n) || meet[k] >= static_cast<uint32_t>(n)) return false;
    for (int a = 0; a < n; ++a) {
        if (J(a, a) != a || M(a, a) != a || J(0, a) != a || M(n - 1, a) != a) return false;
        for (int b = 0; b < n; ++b)
            if (J(a, b) != J(b, a) || M(a, b) != M(b, a) || M(a, J(a, b)) != a || J(a, M(a, b)) != a) return false;
    }
    // The order (a <= b when a v b = b) in an order of the elements by the
    // size of their down-sets, which a < b makes smaller for b.
    std::vector<int> down(n, 0), order(n), pos(n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) down[b] += J(a, b) == b;
    for (int a = 0; a < n; ++a) order[a] = a;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return down[x] < down[y]; });
    for (int k = 0; k < n; ++k) pos[order[k]] = k;
    const size_t words = (static_cast<size_t>(n) + 63) / 64;
    std::vector<uint64_t> up(words * n, 0);  // by positions
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (J(a, b) == b) up[words * pos[a] + (pos[b] >> 6)] |= uint64_t{1} << (pos[b] & 63);
    // Transitive, and each join above both and below every bound of both:
    // a v b is the least of the common upper bounds in that order, and all
    // of them lie above it.
    for (int a = 0; a < n; ++a) {
        const uint64_t* ra = &up[words * pos[a]];
        for (int b = 0; b < n; ++b) {
            if (J(a, b) == b) {
                const uint64_t* rb = &up[words * pos[b]];
                for (size_t w = 0; w < words; ++w)
                    if (rb[w] & ~ra[w]) return false;
            }
        }
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const int c = J(a, b);
            if (J(a, c) != c || J(b, c) != c) return false;
            const uint64_t *ra = &up[words * pos[a]], *rb = &up[words * pos[b]], *rc = &up[words * pos[c]];
            for (size_t w = 0; w < words; ++w)
                if ((ra[w] & rb[w]) != rc[w]) return false;
        }
    out = AnyLattice{};
    out.n = n;
    out.upper.resize(n);
    out.lower.resize(n);
    std::vector<uint64_t> covered(words);
    for (int a = 0; a < n; ++a) {
        std::fill(covered.begin(), covered.end(), 0);
        const uint64_t* ra = &up[words * pos[a]];
        for (size_t w = 0; w < words; ++w)
            for (uint64_t bits = ra[w]; bits; bits &= bits - 1) {
                const int p = static_cast<int>(w * 64) + std::countr_zero(bits);
                if (p == pos[a] || ((covered[p >> 6] >> (p & 63)) & 1)) continue;
                const int b = order[p];
                out.upper[a].push_back(b);
                out.lower[b].push_back(a);
                const uint64_t* rb = &up[words * p];
                for (size_t x = 0; x < words; ++x) covered[x] |= rb[x];
            }
    }
    for (auto& v : out.upper) std::sort(v.begin(), v.end());
    for (auto& v : out.lower) std::sort(v.begin(), v.end());
    out.join = std::move(join);
    out.meet = std::move(meet);
    return true;
}

}  // namespace lat
