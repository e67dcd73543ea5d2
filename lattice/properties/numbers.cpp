// The numbers of a finite lattice: size, length, width, covering pairs,
// atoms and coatoms, irreducible elements, automorphisms, congruences and
// sublattices.
//
// Width is by Dilworth's theorem: the least number of chains that cover
// the order is n minus a largest matching of the bipartite graph of the
// strict order (a on the left joined to b on the right when a < b), found
// by Hopcroft and Karp's algorithm on rows of bits.
//
// Congruences: Con(L) of a finite lattice is distributive, so it is the
// lattice of down-sets of its join-irreducible congruences, which are the
// con(p_*, p) of the join-irreducible elements p (p_* the lower cover of
// p). con(p) <= con(q) exactly when p D* q, the reflexive and transitive
// closure of the dependency relation: p D q when p != q and some
// meet-irreducible m has p up-arrow m (p not below m, p below the upper
// cover m^* of m) and q down-arrow m (q not below m, q_* below m) [Freese,
// Jezek, Nation, Free Lattices, 2.35 and 2.36]. The classes of D* are the
// join-irreducible congruences, ordered by D*; the congruences are
// counted as the antichains of that order, splitting it into connected
// parts and branching on an element (the antichains without it, and those
// with it and nothing comparable to it). The atoms of Con(L) are the least
// classes; when there is one, it is the monolith.
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "lattice/free/bigcount.h"
#include "lattice/properties/automorphisms.h"
#include "lattice/properties/order.h"
#include "lattice/properties/properties.h"

namespace lat {

namespace {

// Steps of the automorphism search and of the count of congruences before
// they are skipped: a few seconds each.
constexpr uint64_t automorphismwork = 500'000'000;
constexpr uint64_t congruencework = 1'000'000'000;

struct TooMuchWork {};

struct Bits {
    size_t words = 0;
    std::vector<uint64_t> data;
    Bits(int rows, int columns) : words((static_cast<size_t>(columns) + 63) / 64), data(words * rows, 0) {}
    uint64_t* row(int r) { return data.data() + words * r; }
    const uint64_t* row(int r) const { return data.data() + words * r; }
    static void set(uint64_t* r, int c) { r[c >> 6] |= uint64_t{1} << (c & 63); }
    static bool get(const uint64_t* r, int c) { return (r[c >> 6] >> (c & 63)) & 1; }
};


int longestchain(const AnyLattice& l, const std::vector<int>& order) {
    std::vector<int> height(l.n, 0);
    for (int v : order)
        for (int u : l.upper[v]) height[u] = std::max(height[u], height[v] + 1);
    return l.n > 0 ? height[l.top()] : 0;
}

// Dilworth: n minus a largest matching of a < b.
int width(const AnyLattice& l, const std::vector<int>& order) {
    const int n = l.n;
    Bits above(n, n);  // strictly above
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        uint64_t* r = above.row(*it);
        for (int u : l.upper[*it]) {
            Bits::set(r, u);
            const uint64_t* s = above.row(u);
            for (size_t w = 0; w < above.words; ++w) r[w] |= s[w];
        }
    }
    std::vector<int> left(n, -1), right(n, -1);  // matched partners
    int matched = 0;
    // A first matching along the covers.
    for (int a : order)
        for (int u : l.upper[a])
            if (right[u] < 0) {
                left[a] = u, right[u] = a, ++matched;
                break;
            }
    const int far = n + 1;
    int found = far;  // the length of the shortest augmenting paths of a phase
    std::vector<int> dist(n), queue;
    std::vector<size_t> next(n);  // the word of a's row where its search goes on
    std::function<bool(int)> augment = [&](int a) -> bool {
        const uint64_t* r = above.row(a);
        for (; next[a] < above.words; ++next[a]) {
            for (uint64_t bits = r[next[a]]; bits; bits &= bits - 1) {
                const int b = static_cast<int>(next[a] * 64) + std::countr_zero(bits);
                const int a2 = right[b];
                if (a2 < 0 ? dist[a] + 1 == found : dist[a2] == dist[a] + 1 && augment(a2)) {
                    left[a] = b, right[b] = a;
                    return true;
                }
            }
        }
        dist[a] = far;  // nothing more from a in this phase
        return false;
    };
    for (;;) {
        // Layers from the unmatched left vertices along unmatched edges
        // forward and matched ones back.
        queue.clear();
        for (int a = 0; a < n; ++a) {
            dist[a] = left[a] < 0 ? 0 : far;
            if (left[a] < 0) queue.push_back(a);
        }
        found = far;
        for (size_t k = 0; k < queue.size(); ++k) {
            const int a = queue[k];
            if (dist[a] + 1 >= found) break;
            const uint64_t* r = above.row(a);
            for (size_t w = 0; w < above.words; ++w)
                for (uint64_t bits = r[w]; bits; bits &= bits - 1) {
                    const int b = static_cast<int>(w * 64) + std::countr_zero(bits);
                    const int a2 = right[b];
                    if (a2 < 0)
                        found = std::min(found, dist[a] + 1);
                    else if (dist[a2] == far) {
                        dist[a2] = dist[a] + 1;
                        queue.push_back(a2);
                    }
                }
        }
        if (found == far) break;
        std::fill(next.begin(), next.end(), 0);
        int grew = 0;
        for (int a = 0; a < n; ++a)
            if (left[a] < 0 && dist[a] == 0 && augment(a)) ++grew;
        if (grew == 0) break;
        matched += grew;
    }
    return n - matched;
}

NumberAnswer number(const std::string& name, uint64_t value) {
    NumberAnswer a;
    a.name = name;
    a.value = value;
    a.bigvalue = static_cast<double>(value);
    return a;
}

NumberAnswer bignumber(const std::string& name, const BigCount& value) {
    NumberAnswer a;
    a.name = name;
    bool fits = false;
    const uint64_t v = tou64(value, fits);
    if (fits)
        a.value = v;
    else
        a.digits = decimal(value);
    a.bigvalue = static_cast<double>(value);
    return a;
}

NumberAnswer skippednumber(const std::string& name, const std::string& why) {
    NumberAnswer a;
    a.name = name;
    a.skipped = why;
    return a;
}

// The antichains of an order of k elements given by its comparability rows
// (a row holds the elements comparable to the element, not itself), or
// nothing past the work bound.
class Antichains {
public:
    Antichains(const std::vector<std::vector<uint64_t>>& comparable, uint64_t work)
        : rows_(comparable), budget_(work) {}

    std::optional<BigCount> count(int k) {
        std::vector<uint64_t> all((static_cast<size_t>(k) + 63) / 64, 0);
        for (int e = 0; e < k; ++e) all[e >> 6] |= uint64_t{1} << (e & 63);
        if (k == 0) return BigCount(1);
        try {
            return of(all);
        } catch (const TooMuchWork&) {
            return std::nullopt;
        }
    }

private:
    void spend(uint64_t steps) {
        used_ += steps;
        if (used_ > budget_) throw TooMuchWork{};
    }

    BigCount of(const std::vector<uint64_t>& s) {
        size_t members = 0;
        for (uint64_t w : s) members += static_cast<size_t>(std::popcount(w));
        if (members == 0) return 1;
        std::string key(reinterpret_cast<const char*>(s.data()), s.size() * 8);
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;
        const size_t words = s.size();
        // The connected parts of the comparability graph on s.
        std::vector<uint64_t> left = s, part(words), frontier(words);
        BigCount product = 1;
        int parts = 0;
        int branch = -1;
        size_t most = 0;
        std::vector<std::vector<uint64_t>> pieces;
        while (true) {
            int first = -1;
            for (size_t w = 0; w < words && first < 0; ++w)
                if (left[w]) first = static_cast<int>(w * 64) + std::countr_zero(left[w]);
            if (first < 0) break;
            std::fill(part.begin(), part.end(), 0);
            part[first >> 6] |= uint64_t{1} << (first & 63);
            frontier = part;
            for (bool grew = true; grew;) {
                grew = false;
                std::vector<uint64_t> add(words, 0);
                for (size_t w = 0; w < words; ++w)
                    for (uint64_t b = frontier[w]; b; b &= b - 1) {
                        const auto& r = rows_[w * 64 + std::countr_zero(b)];
                        spend(words);
                        for (size_t x = 0; x < words; ++x) add[x] |= r[x] & s[x] & ~part[x];
                    }
                for (size_t x = 0; x < words; ++x) {
                    part[x] |= add[x];
                    grew = grew || add[x];
                }
                frontier = add;
            }
            for (size_t x = 0; x < words; ++x) left[x] &= ~part[x];
            pieces.push_back(part);
            ++parts;
        }
        if (parts > 1) {
            for (const auto& p : pieces) product *= of(p);
            return memo_[key] = product;
        }
        // One connected part: branch on the element comparable to the most.
        for (size_t w = 0; w < words; ++w)
            for (uint64_t b = s[w]; b; b &= b - 1) {
                const int e = static_cast<int>(w * 64) + std::countr_zero(b);
                size_t degree = 0;
                for (size_t x = 0; x < words; ++x) degree += static_cast<size_t>(std::popcount(rows_[e][x] & s[x]));
                spend(words);
                if (branch < 0 || degree > most) branch = e, most = degree;
            }
        if (most == 0) return memo_[key] = 2;  // one element
        std::vector<uint64_t> without = s, apart = s;
        without[branch >> 6] &= ~(uint64_t{1} << (branch & 63));
        for (size_t x = 0; x < words; ++x) apart[x] = without[x] & ~rows_[branch][x];
        BigCount total = of(without) + of(apart);
        return memo_[key] = total;
    }

    const std::vector<std::vector<uint64_t>>& rows_;
    uint64_t budget_, used_ = 0;
    std::unordered_map<std::string, BigCount> memo_;
};

// The number of congruences, with the atoms of Con(L) (and the monolith)
// as the covering pairs whose principal congruences they are.
NumberAnswer congruences(const AnyLattice& l) {
    const int n = l.n;
    if (n <= 1) return number("congruences", 1);
    std::vector<int> J, M;
    for (int v = 0; v < n; ++v) {
        if (l.lower[v].size() == 1) J.push_back(v);
        if (l.upper[v].size() == 1) M.push_back(v);
    }
    const int k = static_cast<int>(J.size());
    // D as rows of bits over J: dep[p] holds q when p D q.
    Bits dep(k, k);
    std::vector<int> ups, downs;
    for (int m : M) {
        const int mstar = l.upper[m][0];
        ups.clear();
        downs.clear();
        for (int i = 0; i < k; ++i) {
            const int p = J[i];
            if (l.leq(p, m)) continue;
            if (l.leq(p, mstar)) ups.push_back(i);
            if (l.leq(l.lower[p][0], m)) downs.push_back(i);
        }
        for (int i : ups)
            for (int q : downs)
                if (q != i) Bits::set(dep.row(i), q);
    }
    // The reflexive and transitive closure: reach[p] holds q when p D* q,
    // that is con(p) <= con(q).
    Bits reach = dep;
    for (int i = 0; i < k; ++i) Bits::set(reach.row(i), i);
    // Warshall on rows of bits.
    for (int via = 0; via < k; ++via) {
        const uint64_t* v = reach.row(via);
        for (int i = 0; i < k; ++i) {
            uint64_t* r = reach.row(i);
            if (i != via && Bits::get(r, via))
                for (size_t w = 0; w < reach.words; ++w) r[w] |= v[w];
        }
    }
    // The classes (join-irreducible congruences) and their order.
    std::vector<int> cls(k, -1), rep;
    for (int i = 0; i < k; ++i) {
        if (cls[i] >= 0) continue;
        const int c = static_cast<int>(rep.size());
        rep.push_back(i);
        for (int q = i; q < k; ++q)
            if (Bits::get(reach.row(i), q) && Bits::get(reach.row(q), i)) cls[q] = c;
    }
    const int c = static_cast<int>(rep.size());
    std::vector<std::vector<uint64_t>> comparable(c, std::vector<uint64_t>((static_cast<size_t>(c) + 63) / 64, 0));
    std::vector<bool> least(c, true);
    for (int x = 0; x < c; ++x)
        for (int y = 0; y < c; ++y)
            if (x != y && Bits::get(reach.row(rep[x]), rep[y])) {  // con(x) < con(y)
                comparable[x][y >> 6] |= uint64_t{1} << (y & 63);
                comparable[y][x >> 6] |= uint64_t{1} << (x & 63);
                least[y] = false;
            }
    NumberAnswer a;
    const std::optional<BigCount> count = Antichains(comparable, congruencework).count(c);
    if (count)
        a = bignumber("congruences", *count);
    else
        a = skippednumber("congruences", "the order of the " + std::to_string(c) +
                                             " join-irreducible congruences has too many down-sets to count here");
    int atoms = 0;
    for (int x = 0; x < c; ++x)
        if (least[x]) {
            const int p = J[rep[x]];
            a.detail.push_back({"atom", {l.lower[p][0], p}});
            ++atoms;
        }
    if (atoms == 1) a.detail.push_back({"monolith", a.detail[0].second});
    return a;
}

// The nonempty subsets closed under join and meet (n <= 64), each found
// once: a closed set grows by its least missing element and the closure of
// the two, which may not add an element below it.
uint64_t sublattices(const AnyLattice& l) {
    const int n = l.n;
    uint64_t count = 0;
    auto close = [&](uint64_t s, int e) {
        uint64_t t = s | (uint64_t{1} << e);
        int fresh[64], nf = 0;
        fresh[nf++] = e;
        while (nf > 0) {
            const int x = fresh[--nf];
            for (uint64_t b = t; b; b &= b - 1) {
                const int y = std::countr_zero(b);
                for (int z : {static_cast<int>(l.j(x, y)), static_cast<int>(l.m(x, y))})
                    if (!((t >> z) & 1)) {
                        t |= uint64_t{1} << z;
                        fresh[nf++] = z;
                    }
            }
        }
        return t;
    };
    std::function<void(uint64_t, int)> grow = [&](uint64_t s, int from) {
        for (int e = from; e < n; ++e) {
            if ((s >> e) & 1) continue;
            const uint64_t t = close(s, e);
            if ((t & ~s) & ((uint64_t{1} << e) - 1)) continue;
            ++count;
            grow(t, e + 1);
        }
    };
    grow(0, 0);
    return count;
}

}  // namespace

std::vector<NumberAnswer> numbers(const AnyLattice& l, const DescribeLimits& limits) {
    std::vector<NumberAnswer> out;
    const int n = l.n;
    const std::vector<int> order = props::linearorder(l);
    out.push_back(number("size", static_cast<uint64_t>(n)));
    out.push_back(number("length", static_cast<uint64_t>(longestchain(l, order))));
    out.push_back(number("width", static_cast<uint64_t>(n > 0 ? width(l, order) : 0)));
    uint64_t covers = 0, join = 0, meet = 0, doubly = 0;
    for (int v = 0; v < n; ++v) {
        covers += l.upper[v].size();
        const bool ji = l.lower[v].size() == 1, mi = l.upper[v].size() == 1;
        join += ji, meet += mi, doubly += ji && mi;
    }
    out.push_back(number("covering-pairs", covers));
    out.push_back(number("atoms", n > 1 ? l.upper[l.bottom()].size() : 0));
    out.push_back(number("coatoms", n > 1 ? l.lower[l.top()].size() : 0));
    out.push_back(number("join-irreducibles", join));
    out.push_back(number("meet-irreducibles", meet));
    out.push_back(number("doubly-irreducibles", doubly));
    if (auto g = automorphismcount(l, automorphismwork))
        out.push_back(bignumber("automorphisms", *g));
    else
        out.push_back(skippednumber("automorphisms", "too many symmetries to search here"));
    out.push_back(congruences(l));
    const int most = limits.sublattices > 0 ? limits.sublattices : numbersublattices;
    if (n <= most && n <= 64)
        out.push_back(number("sublattices", sublattices(l)));
    else
        out.push_back(skippednumber("sublattices", "counted up to " + std::to_string(most) + " elements"));
    return out;
}

}  // namespace lat
