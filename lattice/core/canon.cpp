// Canonical labelling of finite lattices through nauty (see canon.h for the
// order it defines and why it is a linear extension and an isomorphism
// invariant).
//
// nauty is given the comparability graph, one 64-bit word per vertex (the
// build with WORDSIZE 64 and one word per set), and the ordered partition
// of the vertices by (|down-set|, |up-set|). Its canonical labelling refines
// that partition without moving the cells, so the canonical numbering lists
// the cells in key order; the canonical graph, read with "the smaller
// down-set is below", is the canonical copy.
//
// Threads: the Debian build of nauty defines USE_TLS (HAVE_TLS = 1) and
// keeps its static work space thread-local, so two threads may call
// densenauty at the same time; the static_assert below stops a build against
// a nauty without it.
#include "lattice/core/canon.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/abend.h"

#include "nauty.h"

static_assert(HAVE_TLS == 1, "nauty must be built with thread-local storage: latkit calls it from several threads");
static_assert(WORDSIZE == 64 && MAXN == 64, "nauty's one-word 64-bit build is expected");

namespace lat {

namespace {

// nauty numbers the bits of a set word from the most significant one.
inline setword nautyset(Set s) {
    s = __builtin_bswap64(s);
    s = ((s >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((s & 0x0F0F0F0F0F0F0F0FULL) << 4);
    s = ((s >> 2) & 0x3333333333333333ULL) | ((s & 0x3333333333333333ULL) << 2);
    s = ((s >> 1) & 0x5555555555555555ULL) | ((s & 0x5555555555555555ULL) << 1);
    return s;
}
inline Set fromnautyset(setword s) { return nautyset(s); }

void checknauty() {
    // Once per thread: the header and the library agree on word size and version.
    thread_local bool checked = false;
    if (!checked) {
        nauty_check(WORDSIZE, 1, maxsize, NAUTYVERSIONID);
        checked = true;
    }
}

// The ordered partition of canonise: the elements sorted by (|down|, |up|),
// ties in element order; the number of cells.
int keypartition(int n, const Set* up, const Set* down, int* lab, int* ptn) {
    uint32_t keyed[maxsize];
    for (int e = 0; e < n; ++e)
        keyed[e] = (static_cast<uint32_t>(std::popcount(down[e])) << 14) |
                   (static_cast<uint32_t>(std::popcount(up[e])) << 7) | static_cast<uint32_t>(e);
    // Insertion sort: a few dozen keys at most, and all distinct.
    for (int i = 1; i < n; ++i) {
        const uint32_t k = keyed[i];
        int j = i;
        for (; j > 0 && keyed[j - 1] > k; --j) keyed[j] = keyed[j - 1];
        keyed[j] = k;
    }
    int cells = 0;
    for (int i = 0; i < n; ++i) {
        lab[i] = static_cast<int>(keyed[i] & 127);
        const bool last = i == n - 1 || (keyed[i] >> 7) != (keyed[i + 1] >> 7);
        ptn[i] = last ? 0 : 1;
        cells += last;
    }
    return cells;
}

// Where automorphismgroup's callback puts the generators.
thread_local std::vector<uint8_t>* generators = nullptr;
void keepgenerator(int, int* perm, int*, int, int, int n) {
    for (int e = 0; e < n; ++e) generators->push_back(static_cast<uint8_t>(perm[e]));
}

}  // namespace

double automorphismgroup(int n, const Set* up, const Set* down, std::vector<uint8_t>& gens) {
    if (n < 1 || n > maxsize)
        throw platform::AbnormalEnd(platform::badinput, "automorphism groups are for orders of 1 to " + std::to_string(maxsize) + " elements, not " + std::to_string(n));
    gens.clear();
    int lab[MAXN], ptn[MAXN], orbits[MAXN];
    if (keypartition(n, up, down, lab, ptn) == n) return 1;
    setword g[MAXN];
    for (int e = 0; e < n; ++e) g[e] = nautyset((up[e] | down[e]) & ~bit(e));
    checknauty();
    DEFAULTOPTIONS_GRAPH(options);
    options.getcanon = FALSE;
    options.defaultptn = FALSE;
    options.digraph = FALSE;
    options.userautomproc = keepgenerator;
    statsblk stats;
    generators = &gens;
    densenauty(g, lab, ptn, orbits, &options, &stats, 1, n, nullptr);
    generators = nullptr;
    return stats.grpsize1 * std::pow(10.0, stats.grpsize2);
}

void downrows(int n, const Set* up, Set* down) {
    for (int a = 0; a < n; ++a) down[a] = 0;
    for (int a = 0; a < n; ++a)
        for (Set s = up[a]; s; s &= s - 1) down[std::countr_zero(s)] |= bit(a);
}

void canonise(int n, const Set* up, const Set* down, Canon& c) {
    if (n < 1 || n > maxsize) throw platform::AbnormalEnd(platform::badinput, "canonical forms are for orders of 1 to " + std::to_string(maxsize) + " elements, not " + std::to_string(n));
    c.n = n;
    // The cells: elements sorted by (|down|, |up|); ties keep element order.
    int lab[MAXN], ptn[MAXN], orbits[MAXN];
    setword g[MAXN], canong[MAXN];
    const int cells = keypartition(n, up, down, lab, ptn);
    for (int e = 0; e < n; ++e) g[e] = nautyset((up[e] | down[e]) & ~bit(e));
    if (cells == n) {
        // Every cell a single element: the partition is the labelling, and
        // only the identity preserves it.
        for (int i = 0; i < n; ++i) {
            c.lab[i] = lab[i];
            c.pos[lab[i]] = i;
            c.orbits[i] = i;
        }
        c.groupsize = 1;
    } else {
        checknauty();
        DEFAULTOPTIONS_GRAPH(options);
        options.getcanon = TRUE;
        options.defaultptn = FALSE;
        options.digraph = FALSE;
        statsblk stats;
        densenauty(g, lab, ptn, orbits, &options, &stats, 1, n, canong);
        for (int i = 0; i < n; ++i) {
            c.lab[i] = lab[i];
            c.pos[lab[i]] = i;
            c.orbits[i] = orbits[i];
        }
        c.groupsize = stats.grpsize2 == 0 ? stats.grpsize1 : stats.grpsize1 * std::pow(10.0, stats.grpsize2);
    }
    // The canonical copy: position i lies below the comparable positions after it.
    for (int i = 0; i < n; ++i) {
        Set row = bit(i);
        for (Set s = up[c.lab[i]] & ~bit(c.lab[i]); s; s &= s - 1) row |= bit(c.pos[std::countr_zero(s)]);
        c.rows[i] = row;
    }
}

std::string rowskey(int n, const Set* rows) {
    const int bytes = (n + 7) / 8;
    std::string key(1 + static_cast<size_t>(n) * bytes, '\0');
    key[0] = static_cast<char>(n);
    size_t at = 1;
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < bytes; ++b) key[at++] = static_cast<char>((rows[i] >> (8 * b)) & 0xFF);
    return key;
}

namespace {
void canonof(const Lattice& l, Canon& c) {
    Set down[maxsize];
    downrows(l.n, l.up.data(), down);
    canonise(l.n, l.up.data(), down, c);
}
}  // namespace

Lattice canonicalcopy(const Lattice& l) {
    Canon c;
    canonof(l, c);
    Lattice r;
    r.name = l.name;
    r.names = standardnames(l.n);
    if (!fromorder(std::vector<Set>(c.rows, c.rows + l.n), r))
        throw platform::AbnormalEnd(platform::badinput, l.name + " is not a lattice");
    return r;
}

std::string canonicalkey(const Lattice& l) {
    Canon c;
    canonof(l, c);
    return rowskey(l.n, c.rows);
}

std::vector<int> automorphismorbits(const Lattice& l) {
    Canon c;
    canonof(l, c);
    return std::vector<int>(c.orbits, c.orbits + l.n);
}

}  // namespace lat
