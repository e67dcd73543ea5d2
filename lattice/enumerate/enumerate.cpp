// The lattices with n elements, each once up to isomorphism, by canonical
// augmentation: every lattice with n >= 3 elements is a lattice with n - 1
// elements plus a new atom.
//
// Why it is complete. Removing an atom x from a finite lattice L leaves a
// lattice (x is the join of nothing but itself and 0, and a meet x of two
// elements becomes 0). Conversely, for a lattice P and a nonempty up-set U
// of P without 0 such that U with 0 added is closed under meets, P with a
// new element x below exactly U (and above 0) is a lattice: x ∧ v is x for
// v in U and 0 otherwise, two elements of U meet in U or in 0 (then their
// meet becomes x), and the upper bounds of x and v form U ∩ ↑v, which is
// closed under meets and so has a least element. x is an atom whose upper
// covers are the minimal elements of U. So every lattice of n elements is a
// child (P, U) of one of n - 1 elements, and every child is a lattice.
//
// Why each lattice comes once. For a lattice L the canonical atom m(L) is,
// among the atoms with the greatest invariant (|↑a|, Σ_{b ∈ ↑a} |↑b|,
// number of upper covers of a), the one with the least canonical position
// (canon.h); both are isomorphism invariants, so isomorphic lattices have
// canonical atoms that correspond, and m(L) is defined up to automorphisms
// of L. A child (P, U) with new atom x is kept only when x lies in the
// automorphism orbit of m(child). If two kept children (P, U), (P', U') are
// isomorphic, an isomorphism can be chosen that sends x to x' (both lie in
// the orbit of the canonical atom), so it restricts to an isomorphism P ≅ P'
// sending U to U'. Since the lattices of n - 1 elements are pairwise
// non-isomorphic, P = P', and the two children are the same lattice from
// two up-sets of one parent: those are recognised by their canonical rows
// and only the first is kept. And every lattice L arises: remove m(L), take
// the catalogue member P isomorphic to the rest and U the image of the up-set
// of m(L); that child is isomorphic to L by a map that sends x to m(L).
//
// The last size, when it is only counted. The argument above holds for any
// choice of canonical atom that is a function of the lattice up to
// isomorphism (the stored sizes use the rule above, which fixes their order;
// the counted one may use another). For counting, m'(L) is, among the atoms
// with the greatest pair (invariant, refined colour), the one with the least
// canonical position; refined colours (colour refinement of the order,
// hashed) are isomorphism invariants too. So the new atom is accepted at
// once when its invariant is greater than every other atom's, rejected when
// one is greater, and on a tie compared by refined colours; only when the
// colours tie as well must x lie in the orbit of m'(child), and that holds
// without nauty when every atom of the tie is a twin of x or is mapped to
// it by an automorphism found by refining with both marked (and checked
// element by element). Isomorphic accepted children of one parent come from
// up-sets U, U' with g(U) = U' for an automorphism g of P (the restriction
// above), and conversely; so the count is the number of orbits of Aut(P)
// on the accepted up-sets, which is the number of accepted U that are the
// least (as binary numbers) of their orbits. Aut(P) is needed only when two
// accepted U give new atoms of one invariant (isomorphic children have equal
// ones). Colour refinement of P tells it apart: all colours distinct, only
// the identity; every shared colour a cell of twins (the same elements above
// and below), all permutations within those cells, and U is least when its
// members of each cell are the cell's lowest; otherwise nauty's generators,
// and U's orbit is walked. No child of the last size gets a canonical form.
//
// The pieces of the last size counted as they are listed. m' gives the
// same total as m but may make a lattice the child of another parent, so
// the count of one piece by m' is not always the number of lattices its
// listing holds. Numbering the lattices of a piece listed alone takes the
// latter: the counting above with m in place of m' (on a tie of invariants
// the child is canonised and kept when x lies in the orbit of m(child), as
// for the stored sizes). It keeps exactly the up-sets that storing keeps,
// and the orbits of Aut(P) on them are the children storing keeps after
// removing the copies (isomorphic kept children of one parent come from
// up-sets of one orbit, as above).
//
// The work per candidate: the up-sets U are found by a depth-first search
// over the elements of the parent from the top down (its canonical copy is a
// linear extension, so every element above e is decided before e); e must
// join U when it is the meet of two elements already in U, and may join it
// only when nothing above e was left out, so the search jumps over the
// elements below one left out. A branch ends as soon as a forced element is
// such an element, or when too few elements are left for the new atom's
// up-set to be as large as that of the parent's first atom. The invariant of
// the new atom comes from sums over U kept along the way and is compared
// with those of the parent's atoms outside U (which the new atom does not
// change) before any child is built; on the stored sizes nauty runs only on
// children that survive that test, and its canonical labelling is also the
// stored form of the child.
#include "lattice/enumerate/enumerate.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "lattice/core/canon.h"
#include "lattice/core/workerpool.h"
#include "platform/abend.h"
#include "platform/interrupt.h"

namespace lat {
namespace {

inline int highest(Set s) { return 63 - std::countl_zero(s); }

// The atom invariant, greatest first: |↑a|, then Σ |↑b| over b in ↑a, then
// the number of upper covers.
inline uint64_t atomkey(int upsize, int upsum, int covers) {
    return (static_cast<uint64_t>(upsize) << 48) | (static_cast<uint64_t>(upsum) << 16) | static_cast<uint64_t>(covers);
}

inline uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Colour refinement of the order with those rows: every element starts with
// a colour from (|down|, |up|) and is given, round by round, a hash of its
// colour and of the multisets of the colours above and below it, until the
// number of colours stops growing; col gets the colours, the result is
// their number. The colours are a function of the order and the element up
// to isomorphism: an isomorphism keeps them (a hash collision only merges
// two colours, which keeps that true). With marked, that element starts
// with a colour of its own: the colours are then kept by the isomorphisms
// that send it to the marked element of the other order.
int refinecolours(int n, const Set* up, const Set* down, uint64_t* col, int marked = -1) {
    uint64_t next[maxenumerate], sorted[maxenumerate], hup[maxenumerate], hdown[maxenumerate];
    auto distinct = [&](const uint64_t* c) {
        std::memcpy(sorted, c, sizeof(uint64_t) * n);
        std::sort(sorted, sorted + n);
        return static_cast<int>(std::unique(sorted, sorted + n) - sorted);
    };
    for (int e = 0; e < n; ++e)
        col[e] = mix((static_cast<uint64_t>(std::popcount(down[e])) << 32) | static_cast<uint64_t>(std::popcount(up[e])));
    if (marked >= 0) col[marked] = mix(col[marked] + 0x2545f4914f6cdd1dULL);
    int colours = distinct(col);
    while (colours < n) {
        for (int e = 0; e < n; ++e) hup[e] = mix(col[e] ^ 0x5bd1e995u), hdown[e] = mix(col[e] + 0x9e3779b9u);
        for (int e = 0; e < n; ++e) {
            uint64_t above = 0, below = 0;
            for (Set s = up[e] & ~bit(e); s; s &= s - 1) above += hdown[std::countr_zero(s)];
            for (Set s = down[e] & ~bit(e); s; s &= s - 1) below += hup[std::countr_zero(s)];
            next[e] = mix(col[e] + mix(above) * 3 + below);
        }
        const int more = distinct(next);
        if (more <= colours) break;
        std::memcpy(col, next, sizeof(uint64_t) * n);
        colours = more;
    }
    return colours;
}

// Extends one parent; reused for every parent a thread takes.
struct Extender {
    int n = 0;  // parent size
    Set up[maxenumerate], down[maxenumerate];
    int upsize[maxenumerate];
    // The parent's atoms, greatest invariant first.
    int atoms[maxenumerate];
    uint64_t atominv[maxenumerate];
    int natoms = 0;
    Canon canon;
    Set cup[maxenumerate], cdown[maxenumerate];
    std::vector<uint32_t> kids;  // rows of the kept children of this parent
    std::vector<uint32_t> order;
    // Counting only (the last level): the number of children kept.
    bool store = true;
    uint64_t made = 0;
    // Counting by the stored sizes' canonical atom instead of the counting
    // one: the parent then counts exactly the children it would store.
    bool storedatom = false;
    // Fewer elements above the new atom than this and some atom of the
    // parent outside U has the greater invariant.
    int minup = 0;
    // The parent's automorphisms, for counting: none but the identity; all
    // permutations within each twin cell; or a group given by generators.
    enum class Sym { trivial, twins, generated } sym = Sym::trivial;
    Set twincells[maxenumerate];
    int ntwincells = 0;
    std::vector<uint8_t> gens;
    int ngens = 0;
    std::vector<Set> orbit;  // an orbit of up-sets being walked
    std::vector<size_t> slots;
    // Counting: the up-sets whose new atom is canonical, with its invariant.
    std::vector<std::pair<uint64_t, Set>> candidates;
    std::vector<Set> visited;  // open addressing, 0 free (U is never empty)

    void setparent(int size, const uint32_t* rows) {
        n = size;
        for (int e = 0; e < n; ++e) up[e] = rows[e];
        downrows(n, up, down);
        for (int e = 0; e < n; ++e) upsize[e] = std::popcount(up[e]);
        natoms = 0;
        for (int e = 1; e < n; ++e)
            if (down[e] == (bit(0) | bit(e))) {
                const Set above = up[e] & ~bit(e);
                int upsum = 0, covers = 0;
                for (Set s = up[e]; s; s &= s - 1) upsum += upsize[std::countr_zero(s)];
                for (Set s = above; s; s &= s - 1) {
                    const int b = std::countr_zero(s);
                    if ((down[b] & above) == bit(b)) ++covers;
                }
                atoms[natoms] = e;
                atominv[natoms++] = atomkey(upsize[e], upsum, covers);
            }
        // Sort by invariant, greatest first (insertion sort: few atoms).
        for (int i = 1; i < natoms; ++i)
            for (int k = i; k > 0 && atominv[k] > atominv[k - 1]; --k) {
                std::swap(atominv[k], atominv[k - 1]);
                std::swap(atoms[k], atoms[k - 1]);
            }
        minup = upsize[atoms[0]] - 1;
        kids.clear();
        made = 0;
    }

    // The parent's automorphism group, as far as counting needs it.
    // Automorphisms keep the refined colours: when all differ only the
    // identity is left; when the elements of each colour shared by several
    // are twins (the same elements above and below them), every permutation
    // within those cells is an automorphism and there are no others;
    // otherwise nauty gives generators.
    void findsymmetry() {
        uint64_t col[maxenumerate];
        const int colours = refinecolours(n, up, down, col);
        ntwincells = 0;
        if (colours == n) {
            sym = Sym::trivial;
            return;
        }
        sym = Sym::twins;
        Set seen = 0;
        for (int a = 0; a < n; ++a) {
            if (has(seen, a)) continue;
            Set cell = bit(a);
            for (int b = a + 1; b < n; ++b)
                if (col[b] == col[a]) cell |= bit(b);
            seen |= cell;
            if (cell == bit(a)) continue;
            for (Set s = cell & ~bit(a); s; s &= s - 1) {
                const int b = std::countr_zero(s);
                const Set both = bit(a) | bit(b);
                if ((up[a] ^ up[b]) != both || (down[a] ^ down[b]) != both) {
                    automorphismgroup(n, up, down, gens);
                    ngens = static_cast<int>(gens.size()) / n;
                    sym = Sym::generated;
                    return;
                }
            }
            twincells[ntwincells++] = cell;
        }
    }

    // Whether U is the least up-set of its orbit under the generated group
    // (as a binary number): the orbit is walked from U, and left at the
    // first smaller set.
    bool leastingeneratedorbit(Set U) {
        if (visited.empty()) visited.assign(256, 0);
        size_t mask = visited.size() - 1;
        auto slot = [&](Set s) {
            size_t h = static_cast<size_t>((s * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
            while (visited[h] != 0 && visited[h] != s) h = (h + 1) & mask;
            return h;
        };
        orbit.clear();
        orbit.push_back(U);
        visited[slot(U)] = U;
        bool least = true;
        for (size_t i = 0; i < orbit.size() && least; ++i)
            for (int k = 0; k < ngens; ++k) {
                const uint8_t* g = gens.data() + static_cast<size_t>(k) * n;
                Set image = 0;
                for (Set s = orbit[i]; s; s &= s - 1) image |= bit(g[std::countr_zero(s)]);
                if (image < U) {
                    least = false;
                    break;
                }
                const size_t h = slot(image);
                if (visited[h] != 0) continue;
                visited[h] = image;
                orbit.push_back(image);
                if (2 * orbit.size() > visited.size()) {
                    // Half full: twice the room, the orbit so far entered again.
                    visited.assign(2 * visited.size(), 0);
                    mask = visited.size() - 1;
                    for (const Set t : orbit) visited[slot(t)] = t;
                }
            }
        // Emptied after all are found: emptying one slot would hide the
        // sets that were pushed past it.
        slots.clear();
        for (const Set s : orbit) slots.push_back(slot(s));
        for (const size_t h : slots) visited[h] = 0;
        return least;
    }

    // Within each twin cell the automorphisms give U any members of the
    // same number; U is the least of those sets (as a binary number) when
    // its members of each cell are the cell's lowest.
    bool leastintwinorbit(Set U) const {
        for (int i = 0; i < ntwincells; ++i) {
            const Set in = U & twincells[i], out = twincells[i] & ~U;
            if (in && out && std::countr_zero(out) < highest(in)) return false;
        }
        return true;
    }

    // All up-sets U that agree with the elements decided so far: open the
    // undecided ones, U those taken (usize of them, upsum the sum of |↑b|
    // over them), M the meets of pairs of U (they must join U), B the
    // elements below one left out (they cannot). The highest open element
    // is decided next, left out before taken, so the up-sets come in
    // increasing order as binary numbers. mins: the minimal elements of U,
    // the new atom's upper covers.
    void search(Set open, Set U, Set M, Set B, Set mins, int usize, int upsum) {
        // An element that must join U but is below one left out: no up-set.
        if (M & B & ~Set{1}) return;
        open &= ~B;
        if (usize + std::popcount(open) < minup) return;
        if (!open) {
            if (store)
                leaf(U, mins, upsum);
            else
                countleaf(U, mins, upsum);
            return;
        }
        const int e = highest(open);
        open &= ~bit(e);
        if (!has(M, e)) search(open, U, M, B | down[e], mins, usize, upsum);
        // e lies below its meets with the members above it; the others meet
        // it further down, and those meets must join U.
        for (Set s = U & ~up[e]; s; s &= s - 1) M |= bit(highest(down[e] & down[std::countr_zero(s)]));
        search(open, U | bit(e), M, B, (mins & ~up[e]) | bit(e), usize + 1, upsum + upsize[e]);
    }

    // The invariant of the new atom below U and whether it is kept by it:
    // 1 when it is greater than that of every parent atom outside U, 0 when
    // it equals the greatest of those, -1 when it is less.
    int compare(Set U, Set mins, int upsum, uint64_t& inv) const {
        const int usize = std::popcount(U);
        inv = atomkey(usize + 1, usize + 1 + upsum, std::popcount(mins));
        for (int i = 0; i < natoms; ++i) {
            if (has(U, atoms[i])) continue;
            return atominv[i] > inv ? -1 : atominv[i] == inv ? 0 : 1;
        }
        return 1;
    }

    // The child's canonical labelling in canon: 0, the new atom x as 1,
    // parent element e as e + 1.
    void canonisechild(Set U) {
        buildchild(U);
        canonise(n + 1, cup, cdown, canon);
    }
    void buildchild(Set U) {
        const int cn = n + 1;
        cup[0] = bit(cn) - 1;
        cdown[0] = 1;
        cup[1] = bit(1) | (U << 1);
        cdown[1] = 3;
        for (int e = 1; e < n; ++e) {
            cup[e + 1] = up[e] << 1;
            cdown[e + 1] = ((down[e] & ~Set{1}) << 1) | 1 | (has(U, e) ? bit(1) : 0);
        }
    }

    // After canonisechild, when the new atom's invariant inv ties with a
    // parent atom: whether it lies in the orbit of the canonical atom (the
    // least canonical position among the atoms of invariant inv).
    bool canonicalbytie(Set U, uint64_t inv) const {
        int best = canon.pos[1], bestatom = 1;
        for (int i = 0; i < natoms; ++i) {
            if (has(U, atoms[i])) continue;
            if (atominv[i] != inv) break;
            if (canon.pos[atoms[i] + 1] < best) best = canon.pos[atoms[i] + 1], bestatom = atoms[i] + 1;
        }
        return canon.orbits[bestatom] == canon.orbits[1];
    }

    // Counting: the child is a candidate when its new atom is canonical for
    // counting (with storedatom, as for storing). That canonical atom is,
    // among the atoms with the greatest pair (invariant, refined colour in
    // the child), the one with the least canonical position: the refined
    // colours are only computed on a tie of invariants, and nauty only runs
    // when the colours tie too and the atoms of the tie are not all shown to
    // be in the new atom's orbit (then the new atom is in the canonical
    // atom's orbit, whichever that is).
    void countleaf(Set U, Set mins, int upsum) {
        uint64_t inv;
        const int c = compare(U, mins, upsum, inv);
        if (c < 0) return;
        if (c == 0 && storedatom) {
            canonisechild(U);
            if (!canonicalbytie(U, inv)) return;
        } else if (c == 0) {
            buildchild(U);
            uint64_t col[maxenumerate];
            refinecolours(n + 1, cup, cdown, col);
            uint64_t most = 0;
            for (int i = 0; i < natoms; ++i) {
                if (has(U, atoms[i])) continue;
                if (atominv[i] != inv) break;
                most = std::max(most, col[atoms[i] + 1]);
            }
            if (most > col[1]) return;
            if (most == col[1] && !allinorbitofnew(U, inv, col)) {
                canonise(n + 1, cup, cdown, canon);
                int best = canon.pos[1], bestatom = 1;
                for (int i = 0; i < natoms; ++i) {
                    if (has(U, atoms[i])) continue;
                    if (atominv[i] != inv) break;
                    if (col[atoms[i] + 1] == most && canon.pos[atoms[i] + 1] < best)
                        best = canon.pos[atoms[i] + 1], bestatom = atoms[i] + 1;
                }
                if (canon.orbits[bestatom] != canon.orbits[1]) return;
            }
        }
        candidates.push_back({inv, U});
    }

    // After buildchild: whether every parent atom outside U with the new
    // atom's invariant and colour is shown to be the image of the new atom
    // x under an automorphism of the child. A twin of x is (the same
    // elements above it); otherwise x and the atom a are marked in turn and
    // the colours refined: when both give every element its own colour and
    // the same colours, the map that matches them is checked to be an
    // automorphism. False when that does not settle it.
    bool allinorbitofnew(Set U, uint64_t inv, const uint64_t* col) {
        const int cn = n + 1;
        bool xrefined = false;
        for (int i = 0; i < natoms; ++i) {
            const int a = atoms[i];
            if (has(U, a)) continue;
            if (atominv[i] != inv) break;
            if (col[a + 1] != col[1] || (up[a] & ~bit(a)) == U) continue;
            if (!xrefined) {
                if (refinecolours(cn, cup, cdown, xcol, 1) < cn) return false;
                for (int e = 0; e < cn; ++e) xorder[e] = {xcol[e], e};
                std::sort(xorder, xorder + cn);
                xrefined = true;
            }
            uint64_t acol[maxenumerate];
            if (refinecolours(cn, cup, cdown, acol, a + 1) < cn) return false;
            std::pair<uint64_t, int> aorder[maxenumerate];
            for (int e = 0; e < cn; ++e) aorder[e] = {acol[e], e};
            std::sort(aorder, aorder + cn);
            int to[maxenumerate];
            for (int k = 0; k < cn; ++k) {
                if (xorder[k].first != aorder[k].first) return false;
                to[xorder[k].second] = aorder[k].second;
            }
            for (int e = 0; e < cn; ++e) {
                Set image = 0;
                for (Set s = cup[e]; s; s &= s - 1) image |= bit(to[std::countr_zero(s)]);
                if (image != cup[to[e]]) return false;
            }
        }
        return true;
    }
    uint64_t xcol[maxenumerate];
    std::pair<uint64_t, int> xorder[maxenumerate];

    // Counting: of the candidates, one per orbit of the parent's
    // automorphisms on up-sets. Isomorphic candidates have new atoms of one
    // invariant, so only candidates that share their invariant with another
    // need the automorphisms.
    void countcandidates() {
        const size_t k = candidates.size();
        if (k < 2) {
            made = k;
            return;
        }
        std::sort(candidates.begin(), candidates.end());
        bool symknown = false;
        for (size_t i = 0; i < k;) {
            size_t j = i + 1;
            while (j < k && candidates[j].first == candidates[i].first) ++j;
            if (j - i == 1) {
                ++made;
            } else {
                if (!symknown) findsymmetry(), symknown = true;
                for (size_t t = i; t < j; ++t) {
                    const Set U = candidates[t].second;
                    if (sym == Sym::twins && !leastintwinorbit(U)) continue;
                    if (sym == Sym::generated && !leastingeneratedorbit(U)) continue;
                    ++made;
                }
            }
            i = j;
        }
    }

    // Storing: every child whose new atom is canonical, in its canonical
    // copy.
    void leaf(Set U, Set mins, int upsum) {
        uint64_t inv;
        const int c = compare(U, mins, upsum, inv);
        if (c < 0) return;
        canonisechild(U);
        if (c == 0 && !canonicalbytie(U, inv)) return;
        for (int i = 0; i <= n; ++i) kids.push_back(static_cast<uint32_t>(canon.rows[i]));
    }

    // Extends the parent; the kept children's rows end up in kids, their
    // number in made. Counting only (keep false), kids is left empty.
    void extend(bool keep) {
        store = keep;
        candidates.clear();
        const int top = n - 1;
        search(bit(top) - 2, bit(top), 0, 0, bit(top), 1, upsize[top]);
        if (store) {
            dedup();
            made = kids.size() / (n + 1);
        } else {
            countcandidates();
        }
    }

    // Children of one parent from different up-sets may be isomorphic
    // (when the parent has automorphisms): keep the first of each.
    void dedup() {
        const int cn = n + 1;
        const size_t k = kids.size() / cn;
        if (k < 2) return;
        order.resize(k);
        for (size_t i = 0; i < k; ++i) order[i] = static_cast<uint32_t>(i);
        const uint32_t* base = kids.data();
        auto less = [&](uint32_t a, uint32_t b) {
            const int c = std::memcmp(base + a * cn, base + b * cn, sizeof(uint32_t) * cn);
            return c < 0 || (c == 0 && a < b);
        };
        std::sort(order.begin(), order.end(), less);
        std::vector<bool>& drop = dropbuf;
        drop.assign(k, false);
        bool any = false;
        for (size_t i = 1; i < k; ++i)
            if (std::memcmp(base + order[i] * cn, base + order[i - 1] * cn, sizeof(uint32_t) * cn) == 0)
                drop[order[i]] = true, any = true;
        if (!any) return;
        size_t w = 0;
        for (size_t i = 0; i < k; ++i)
            if (!drop[i]) {
                if (w != i) std::memmove(kids.data() + w * cn, kids.data() + i * cn, sizeof(uint32_t) * cn);
                ++w;
            }
        kids.resize(w * cn);
    }
    std::vector<bool> dropbuf;
};

// Runs tasks 0 .. count - 1 on pool, calling tick (when there is one) about
// every interval seconds; a run stopped by SIGINT or SIGTERM ends the
// process as a stop does.
void runpieces(WorkerPool& pool, size_t count, const WorkerPool::Task& task, const std::function<void()>& tick,
               double interval) {
    WorkerPool::Tick t;
    if (tick)
        t = [&] {
            tick();
            return true;
        };
    pool.run(count, task, t, interval);
    if (platform::interrupted()) platform::endinterrupted();
}

// The next level from the stored one: children of each parent in parent
// order, in pieces (levelpiece) that the threads take in turn and that are
// put together in piece order.
void nextlevel(const Level& parents, int threads, bool store, Level& out, const ProgressFn& progress) {
    const int n = parents.n;
    const uint64_t total = parents.count;
    out = Level{};
    out.n = n + 1;
    out.stored = store;
    const uint64_t npieces = levelpieces(total);
    std::vector<std::vector<uint32_t>> results(store ? npieces : 0);
    std::atomic<uint64_t> done{0}, found{0};
    WorkerPool pool(threads);
    std::vector<std::unique_ptr<Extender>> extenders(pool.threads());
    for (auto& ex : extenders) ex = std::make_unique<Extender>();
    // Task c: the children of the parents of piece c, in parent order.
    auto extendchunk = [&](size_t c, int worker) {
        Extender& ex = *extenders[worker];
        const uint64_t from = levelpiece(total, c), to = levelpiece(total, c + 1);
        uint64_t made = 0;
        std::vector<uint32_t> mine;
        for (uint64_t p = from; p < to; ++p) {
            ex.setparent(n, parents.rows.data() + p * n);
            ex.extend(store);
            made += ex.made;
            if (store) mine.insert(mine.end(), ex.kids.begin(), ex.kids.end());
        }
        if (store) results[c] = std::move(mine);
        found += made;
        done += to - from;
    };
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::function<void()> tick;
    if (progress) tick = [&] { progress({n + 1, done.load(), total, found.load(), seconds(), false}); };
    runpieces(pool, npieces, extendchunk, tick, 0.25);
    out.count = found.load();
    if (store) {
        out.rows.reserve(out.count * (n + 1));
        for (auto& r : results) {
            out.rows.insert(out.rows.end(), r.begin(), r.end());
            std::vector<uint32_t>().swap(r);
        }
    }
    if (progress) progress({n + 1, total, total, out.count, seconds(), true});
}

}  // namespace

Lattice Level::lattice(uint64_t i) const {
    if (!stored || i >= count) throw platform::AbnormalEnd(platform::badinput, "no lattice number " + std::to_string(i + 1) + " of " + std::to_string(n) + " elements");
    std::vector<Set> up(rows.begin() + static_cast<std::ptrdiff_t>(i * n),
                        rows.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    Lattice l;
    l.name.assign(1, 'L');
    l.name.append(std::to_string(n)).append(1, '_').append(std::to_string(first + i + 1));
    // The standard names of each size, made once per thread.
    thread_local std::vector<std::vector<std::string>> names;
    if (names.size() <= static_cast<size_t>(n)) names.resize(n + 1);
    if (names[n].empty()) names[n] = standardnames(n);
    l.names = names[n];
    fromorder(up, l);
    return l;
}

uint64_t levelpieces(uint64_t parents) { return std::min<uint64_t>(parents, maxlevelpieces); }

uint64_t levelpiece(uint64_t parents, uint64_t k) {
    const uint64_t np = levelpieces(parents);
    // k * parents / np without overflow (parents < 2^40, np <= 2^16).
    return static_cast<uint64_t>((static_cast<unsigned __int128>(k) * parents) / np);
}

void enumeratelevels(int maxn, int threads, bool storelast, const std::function<void(const Level&)>& each,
                     const ProgressFn& progress) {
    if (maxn < 1 || maxn > maxenumerate)
        throw platform::AbnormalEnd(platform::badinput, "lattices are enumerated up to " + std::to_string(maxenumerate) + " elements, not " + std::to_string(maxn));
    threads = std::max(threads, 1);
    Level cur;
    cur.n = 1;
    cur.count = 1;
    cur.stored = true;
    cur.rows = {1};
    each(cur);
    if (maxn == 1) return;
    cur.n = 2;
    cur.rows = {3, 2};
    each(cur);
    for (int n = 3; n <= maxn; ++n) {
        Level next;
        nextlevel(cur, threads, n < maxn || storelast, next, progress);
        each(next);
        cur = std::move(next);
    }
}

LastLevel::LastLevel(int n, int threads, const std::function<void(const Level&)>& each, const ProgressFn& progress,
                     int depth)
    : n_(n), threads_(std::max(threads, 1)), depth_(depth) {
    if (depth != 1 && depth != 2) throw std::invalid_argument("LastLevel: depth 1 or 2");
    if (n < depth + 2)
        throw platform::AbnormalEnd(platform::badinput, "the last level by pieces of the lattices " +
                                                            std::to_string(depth) + " elements smaller is for " +
                                                            std::to_string(depth + 2) + " elements or more");
    enumeratelevels(n - depth, threads_, true, [&](const Level& level) {
        if (each) each(level);
        if (level.n == n - depth) parents_ = level;
    }, progress);
}

std::vector<uint64_t> LastLevel::count(const std::vector<uint64_t>& pieces, const std::function<void()>& tick,
                                       double interval, std::vector<uint64_t>* middle) {
    return countpieces(pieces, false, tick, interval, middle);
}

std::vector<uint64_t> LastLevel::countaslisted(const std::vector<uint64_t>& pieces, const std::function<void()>& tick,
                                               double interval) {
    if (depth_ != 1) throw std::logic_error("LastLevel::countaslisted: pieces of parents only");
    return countpieces(pieces, true, tick, interval, nullptr);
}

std::vector<uint64_t> LastLevel::countpieces(const std::vector<uint64_t>& pieces, bool storedatom,
                                             const std::function<void()>& tick, double interval,
                                             std::vector<uint64_t>* middle) {
    std::vector<uint64_t> counts(pieces.size(), 0), children(pieces.size(), 0);
    const int n = parents_.n;
    const uint64_t total = parents_.count;
    WorkerPool pool(threads_);
    // Per thread: the extender of the stored pieces' lattices, and with
    // depth 2 the one of their children.
    std::vector<std::unique_ptr<Extender>> extenders(pool.threads()), inner(pool.threads());
    for (auto& ex : extenders) {
        ex = std::make_unique<Extender>();
        ex->storedatom = storedatom;
    }
    for (auto& ex : inner) ex = std::make_unique<Extender>();
    auto extendpiece = [&](size_t c, int worker) {
        Extender& ex = *extenders[worker];
        for (uint64_t p = levelpiece(total, pieces[c]), to = levelpiece(total, pieces[c] + 1); p < to; ++p) {
            ex.setparent(n, parents_.rows.data() + p * n);
            if (depth_ == 1) {
                ex.extend(false);
                counts[c] += ex.made;
                continue;
            }
            // The children as the stored level has them, each extended in turn.
            ex.extend(true);
            children[c] += ex.made;
            Extender& child = *inner[worker];
            for (uint64_t k = 0; k < ex.made; ++k) {
                child.setparent(n + 1, ex.kids.data() + k * (n + 1));
                child.extend(false);
                counts[c] += child.made;
            }
        }
    };
    runpieces(pool, pieces.size(), extendpiece, tick, interval);
    if (middle) *middle = depth_ == 2 ? std::move(children) : std::vector<uint64_t>{};
    return counts;
}

std::vector<Level> LastLevel::list(const std::vector<uint64_t>& pieces, const std::vector<uint64_t>& first,
                                   const std::function<void()>& tick, double interval) {
    if (first.size() != pieces.size())
        throw std::invalid_argument("LastLevel::list: one first lattice for each piece");
    if (depth_ != 1) throw std::logic_error("LastLevel::list: pieces of parents only");
    std::vector<Level> out(pieces.size());
    const int n = parents_.n;
    const uint64_t total = parents_.count;
    WorkerPool pool(threads_);
    std::vector<std::unique_ptr<Extender>> extenders(pool.threads());
    for (auto& ex : extenders) ex = std::make_unique<Extender>();
    // The same work as nextlevel's on the piece, so the same rows.
    auto extendpiece = [&](size_t c, int worker) {
        Extender& ex = *extenders[worker];
        Level& l = out[c];
        l.n = n + 1;
        l.stored = true;
        l.first = first[c];
        for (uint64_t p = levelpiece(total, pieces[c]), to = levelpiece(total, pieces[c] + 1); p < to; ++p) {
            ex.setparent(n, parents_.rows.data() + p * n);
            ex.extend(true);
            l.rows.insert(l.rows.end(), ex.kids.begin(), ex.kids.end());
            l.count += ex.made;
        }
    };
    runpieces(pool, pieces.size(), extendpiece, tick, interval);
    return out;
}

std::vector<Lattice> alllattices(int n, int threads) {
    std::vector<Lattice> out;
    enumeratelevels(n, threads, true, [&](const Level& level) {
        if (level.n != n) return;
        out.reserve(level.count);
        for (uint64_t i = 0; i < level.count; ++i) out.push_back(level.lattice(i));
    });
    return out;
}


int catalogueindex(const Lattice& l) {
    if (l.n < 1 || l.n > maxenumerate) throw platform::AbnormalEnd(platform::badinput, "the catalogue has lattices of 1 to " + std::to_string(maxenumerate) + " elements, not " + std::to_string(l.n));
    static std::mutex mu;
    static std::map<int, std::unordered_map<std::string, int>> catalogues;
    const std::string key = canonicalkey(l);
    std::lock_guard<std::mutex> lock(mu);
    auto it = catalogues.find(l.n);
    if (it == catalogues.end()) {
        std::unordered_map<std::string, int> index;
        enumeratelevels(l.n, 2, true, [&](const Level& level) {
            if (level.n != l.n) return;
            Set rows[maxenumerate];
            for (uint64_t i = 0; i < level.count; ++i) {
                for (int e = 0; e < level.n; ++e) rows[e] = level.rows[i * level.n + e];
                index.emplace(rowskey(level.n, rows), static_cast<int>(i + 1));
            }
        });
        it = catalogues.emplace(l.n, std::move(index)).first;
    }
    const auto found = it->second.find(key);
    if (found == it->second.end()) throw platform::AbnormalEnd(platform::badinput, l.name + " is not a lattice");
    return found->second;
}

}  // namespace lat
