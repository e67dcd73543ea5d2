// Small lattices for tests and the benchmark: see randomlattice.h.
#include "reference/randomlattice.h"

#include <algorithm>
#include <set>

namespace varnelref {

// For each pair, c runs over 1..n and the kept value is replaced by any common upper bound lying
// below it (0 meaning none kept yet). In a lattice, once the least upper bound is reached no other
// upper bound lies below it, so it stays; meet mirrors this with lower bounds. Row and column 0
// stay 0. In the diamond, 2 and 3 have only 5 above them, so their join is 5.
Lattice fromorder(const std::string& name, const std::vector<std::vector<char>>& leq, int n) {
    Lattice l;
    l.name = name;
    l.n = n;
    l.leq = leq;
    l.join.assign(n + 1, std::vector<int>(n + 1, 0));
    l.meet.assign(n + 1, std::vector<int>(n + 1, 0));
    for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b) {
            int j = 0, m = 0;
            for (int c = 1; c <= n; ++c) {
                if (leq[a][c] && leq[b][c] && (j == 0 || leq[c][j])) j = c;
                if (leq[c][a] && leq[c][b] && (m == 0 || leq[m][c])) m = c;
            }
            l.join[a][b] = j;
            l.meet[a][b] = m;
        }
    // (Names are built from characters: assigning short literals here trips a
    // false -Wrestrict warning of GCC 12.)
    l.elements.assign(n + 1, std::string());
    l.elements[1] = std::string(1, '0');
    // With n = 1 the single element keeps the name 0.
    if (n > 1) l.elements[n] = std::string(1, '1');
    for (int e = 2; e < n; ++e) {
        // a, b, ..., z without l, then a2, b2, ... (at most 5 characters,
        // all of them allowed in element names of poset files)
        static const std::string letters = "abcdefghijkmnopqrstuvwxyz";
        // The letter list has 25 entries, so element 26 (k = 24) is "z" and element 27 (k = 25)
        // wraps to "a" with suffix 25 / 25 + 1, giving "a2".
        const int k = e - 2;
        const int nl = static_cast<int>(letters.size());
        std::string name(1, letters[static_cast<size_t>(k % nl)]);
        if (k >= nl) name.append(std::to_string(k / nl + 1));
        l.elements[e].swap(name);
    }
    return l;
}

// a is below b exactly when a <= b as numbers, so 1 is least, n greatest, and the numbering
// follows the order.
Lattice chain(const std::string& name, int n) {
    std::vector<std::vector<char>> leq(n + 1, std::vector<char>(n + 1, 0));
    for (int a = 1; a <= n; ++a)
        for (int b = a; b <= n; ++b) leq[a][b] = 1;
    return fromorder(name, leq, n);
}

// 1 lies below everything and 5 above everything, while 2, 3 and 4 are pairwise incomparable, so
// any two of them join to 5 and meet to 1.
Lattice diamond(const std::string& name) {
    std::vector<std::vector<char>> leq(6, std::vector<char>(6, 0));
    for (int a = 1; a <= 5; ++a) {
        leq[a][a] = 1;
        leq[1][a] = 1;
        leq[a][5] = 1;
    }
    return fromorder(name, leq, 5);
}

Lattice pentagon(const std::string& name) {
    std::vector<std::vector<char>> leq(6, std::vector<char>(6, 0));
    for (int a = 1; a <= 5; ++a) {
        leq[a][a] = 1;
        leq[1][a] = 1;
        leq[a][5] = 1;
    }
    leq[2][4] = 1;  // a < c
    return fromorder(name, leq, 5);
}

Lattice randomlattice(std::mt19937_64& rng, const std::string& name, int maxsize, int bits) {
    maxsize = std::clamp(maxsize, 2, 20);
    bits = std::clamp(bits, 1, 6);
    // All bits set: bits = 3 gives 7, so the masks drawn below range over 1..7 and are never
    // empty.
    const unsigned full = (1u << bits) - 1;
    for (;;) {
        std::set<unsigned> fam{0};
        // Between 1 and 2 * bits + 2 generator masks. Each one is unioned with every member so far
        // and the results are added, so the family stays closed under union. Generation stops
        // early once the family exceeds maxsize, and such a family is drawn again below.
        const int gens = 1 + static_cast<int>(rng() % static_cast<unsigned>(2 * bits + 2));
        for (int g = 0; g < gens && static_cast<int>(fam.size()) <= maxsize; ++g) {
            const unsigned s = 1 + static_cast<unsigned>(rng() % full);
            std::vector<unsigned> add;
            for (unsigned t : fam) add.push_back(t | s);
            fam.insert(add.begin(), add.end());
        }
        const int n = static_cast<int>(fam.size());
        if (n < 2 || n > maxsize) continue;
        // Element 1 is the empty set, element n the union of all; the rest
        // in random order.
        std::vector<unsigned> sets(fam.begin(), fam.end());  // ascending: 0 first
        unsigned top = 0;
        for (unsigned t : sets) top |= t;
        // Since the family is closed under union, the union of all members is itself a member, so
        // find always succeeds. It is moved to the end to become element n.
        sets.erase(std::find(sets.begin(), sets.end(), top));
        // The shuffle starts at position 1 so the empty set, first in ascending order, stays
        // element 1.
        std::shuffle(sets.begin() + 1, sets.end(), rng);
        sets.push_back(top);
        std::vector<std::vector<char>> leq(n + 1, std::vector<char>(n + 1, 0));
        for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= n; ++b) leq[a][b] = (sets[a - 1] & ~sets[b - 1]) == 0;
        return fromorder(name, leq, n);
    }
}

// density is a probability for bernoulli_distribution, so it must lie in [0, 1]. Edges are drawn
// only from a to b with 1 < a < b < n, so the numbering stays a linear extension and no cycle can
// appear.
Lattice randomposet(std::mt19937_64& rng, const std::string& name, int n, double density) {
    std::vector<std::vector<char>> leq(n + 1, std::vector<char>(n + 1, 0));
    std::bernoulli_distribution edge(density);
    for (int a = 1; a <= n; ++a) {
        leq[a][a] = 1;
        leq[1][a] = 1;
        leq[a][n] = 1;
        for (int b = a + 1; b < n; ++b)
            if (a > 1 && edge(rng)) leq[a][b] = 1;
    }
    // Warshall's scheme: with c as the outermost index, each sweep admits paths through
    // intermediates 1..c, so one sweep gives the full closure.
    for (int c = 1; c <= n; ++c)  // transitive closure
        for (int a = 1; a <= n; ++a)
            if (leq[a][c])
                for (int b = 1; b <= n; ++b)
                    if (leq[c][b]) leq[a][b] = 1;
    return fromorder(name, leq, n);
}

// Checks reflexivity, 1 least, n greatest, antisymmetry and transitivity. Then, for every pair, it
// checks that the join and meet entries lie in 1..n, are upper and lower bounds of the pair, and
// lie below or above every other common bound. Cubic in n; row and column 0 are not examined.
bool islattice(const Lattice& l) {
    const int n = l.n;
    for (int a = 1; a <= n; ++a) {
        if (!l.leq[a][a] || !l.leq[1][a] || !l.leq[a][n]) return false;
        for (int b = 1; b <= n; ++b) {
            if (a != b && l.leq[a][b] && l.leq[b][a]) return false;
            for (int c = 1; c <= n; ++c)
                if (l.leq[a][b] && l.leq[b][c] && !l.leq[a][c]) return false;
            const int j = l.join[a][b], m = l.meet[a][b];
            if (j < 1 || j > n || m < 1 || m > n) return false;
            if (!l.leq[a][j] || !l.leq[b][j] || !l.leq[m][a] || !l.leq[m][b]) return false;
            for (int c = 1; c <= n; ++c) {
                if (l.leq[a][c] && l.leq[b][c] && !l.leq[j][c]) return false;
                if (l.leq[c][a] && l.leq[c][b] && !l.leq[c][m]) return false;
            }
        }
    }
    return true;
}

// Slots are 1-based, so the first call fills slot 1. Cells beyond l.n up to varnel::maxlatsize are
// cleared to false, -1 and empty names, and the -1 entries fall outside 1..latsize, which
// Reference's table checks treat as incomplete. l.n must not exceed maxlatsize.
void storelattice(varnel::Store& st, const Lattice& l) {
    const int32_t s = ++st.numlats;
    st.latname[s] = l.name;
    st.latsize[s] = l.n;
    for (int a = 1; a <= varnel::maxlatsize; ++a)
        for (int b = 1; b <= varnel::maxlatsize; ++b) {
            const bool in = a <= l.n && b <= l.n;
            st.leq[s][a][b] = in && l.leq[a][b];
            st.jointab[s][a][b] = in ? l.join[a][b] : -1;
            st.meettab[s][a][b] = in ? l.meet[a][b] : -1;
        }
    for (int e = 1; e <= varnel::maxlatsize; ++e) st.elements[s][e] = e <= l.n ? l.elements[e] : "";
}

namespace {

// Entries ", "-separated, ten to a line, each line starting with a blank.
std::string entries(const std::vector<std::string>& items) {
    // Every item is followed by a comma, the last one included, so 12 items give " i1, ...,
    // i10,\r\n i11, i12,\r\n"; an empty list gives an empty string.
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        out += " " + items[i] + ",";
        if ((i + 1) % 10 == 0 || i + 1 == items.size()) out += "\r\n";
    }
    return out;
}

// The covering pairs (a, b): a < b with nothing strictly between.
std::vector<std::pair<int, int>> coverings(const Lattice& l) {
    // A pair with a < b is dropped as soon as some third element lies between them; pairs come out
    // ordered by a, then b. For the pentagon: 1-2, 1-3, 2-4, 3-5, 4-5.
    std::vector<std::pair<int, int>> out;
    for (int a = 1; a <= l.n; ++a)
        for (int b = 1; b <= l.n; ++b) {
            if (a == b || !l.leq[a][b]) continue;
            bool cover = true;
            for (int c = 1; c <= l.n && cover; ++c)
                if (c != a && c != b && l.leq[a][c] && l.leq[c][b]) cover = false;
            if (cover) out.emplace_back(a, b);
        }
    return out;
}

}  // namespace

// Edges are covering pairs by number, and the ordering lists every a <= b as "a<b", including each
// a with itself. The join and meet tables hold all n * n entries, so n = 5 gives 25 entries per
// table on three lines of 10, 10 and 5.
std::string latticeblock(const Lattice& l, int number) {
    std::vector<std::string> names(l.elements.begin() + 1, l.elements.end());
    std::vector<std::string> edges, order, joins, meets;
    for (auto [a, b] : coverings(l)) edges.push_back(std::to_string(a) + "-" + std::to_string(b));
    for (int a = 1; a <= l.n; ++a)
        for (int b = 1; b <= l.n; ++b) {
            const std::string pa = std::to_string(a), pb = std::to_string(b);
            if (l.leq[a][b]) order.push_back(pa + "<" + pb);
            joins.push_back(pa + "+" + pb + "=" + std::to_string(l.join[a][b]));
            meets.push_back(pa + "*" + pb + "=" + std::to_string(l.meet[a][b]));
        }
    return "\\Poset=" + l.name + ", i.e., the " + std::to_string(number) +
           "-st/-nd/-rd/-th poset is a LATTICE:\r\n\\size=" + std::to_string(l.n) +
           "\r\n\\elements (1st, 2nd, ...):\r\n" + entries(names) + "\\edges:\r\n" + entries(edges) +
           "\\ordering:\r\n" + entries(order) + "\\Join table(with numbers) for " + l.name + ":\r\n" +
           entries(joins) + "\\Meet table(with numbers) for " + l.name + ":\r\n" + entries(meets) +
           "          \\endlattice\r\n\r\n";
}

// Names go twelve to a line and edges ten to a line; edges are written with element names rather
// than numbers, such as "0-a". With n = 1 there are no covering pairs, and the edges section has
// no line.
std::string posetblock(const Lattice& l) {
    std::string out = "\\beginposet\r\n\\name\r\n" + l.name + "\r\n\\size\r\n" + std::to_string(l.n) +
                      "\r\n\\elements\r\n";
    for (int e = 1; e <= l.n; ++e) out += l.elements[e] + ((e % 12 == 0 || e == l.n) ? "\r\n" : " ");
    out += "\\edges\r\n";
    const auto cov = coverings(l);
    for (size_t i = 0; i < cov.size(); ++i)
        out += l.elements[cov[i].first] + "-" + l.elements[cov[i].second] +
               ((i + 1) % 10 == 0 || i + 1 == cov.size() ? "\r\n" : " ");
    return out + "\\endposet\r\n\r\n";
}

}  // namespace varnelref
