// The lattices of a class, grown by levels.
//
// Every lattice of these classes is graded: semimodular (upper or lower)
// finite lattices satisfy the Jordan-Dedekind chain condition, and modular,
// distributive and geometric ones are semimodular. A graded lattice L of
// height r >= 2 is grown from its parent P = L without its coatoms: P is a
// lattice (removing a coatom c leaves the joins that were c as the top, and
// no meet of two other elements is c), graded of height r - 1, and its
// coatoms are the elements of rank r - 2 of L. L is P with a nonempty
// family C of new coatoms, each c given by the set S_c of its lower covers,
// a nonempty set of coatoms of P; every coatom of P lies in some S_c (else
// it would be covered by the top and L not graded), and two new coatoms
// with the same S_c need |S_c| = 1 (else they have no meet). Conversely P
// with such a family is a lattice exactly when every two elements have a
// meet: c ∧ x for x in P is the greatest of the meets s ∧ x (s in S_c),
// c ∧ d the greatest of the s ∧ t (s in S_c, t in S_d), and each must
// exist; the child is then graded. The lattices of 1 and 2 elements are the
// roots.
//
// Each lattice comes once. The parent is a function of L (the coatoms are),
// so isomorphic lattices have isomorphic parents, and the parents of one
// size are pairwise non-isomorphic by induction: two isomorphic children
// come from one parent P, by families C and C' that an automorphism of P
// maps onto each other (an isomorphism of the children maps coatoms to
// coatoms and so restricts to P). The search meets every family once (the
// S_c chosen in increasing order as binary numbers, a set repeated only
// when it has one member). Two coatoms of P with the same lower covers
// (twins) are swapped by an automorphism of P, so of a family and its image
// under such a swap only the lesser (as sorted lists of binary numbers) is
// built: the least family of each orbit of Aut(P) passes every such test,
// so no child is lost, and those that remain isomorphic are told apart as
// follows. Only children of one size may be isomorphic, and only then is
// Aut(P) sought; when it is trivial they are pairwise non-isomorphic.
// Otherwise a child whose family, each coatom replaced by
// its orbit under Aut(P), is that of no other child is isomorphic to no
// other (an isomorphism carries the family onto the other's by an
// automorphism, which keeps orbits); the others are canonised (nauty) and
// the first of each isomorphism class is kept. When the automorphisms
// permute the coatoms in at most 64 ways, the least image of the family
// under those permutations is the key instead of nauty's form.
//
// Why branches may be cut. For each class K a weaker property T(K) is
// tested on every grown lattice, holding for every lattice of K and kept
// by the parent: T(L) implies T(P). Then every lattice of K descends from
// the roots through lattices with T only, and a lattice without T has no
// descendant in K; its branch ends.
// - graded: T is graded; P is graded when L is (above).
// - semimodular (a, b covering a ∧ b are covered by a ∨ b): T is the class
//   itself. Take a, b of P covering m = a ∧ b (meets are the same in P and
//   L). They cover m in L (P's covers below its top are L's), so a ∨ b in L
//   covers both. When that join is no coatom of L it is their join in P and
//   still covers them; when it is a coatom of L, their join in P is the top,
//   and everything between a and the top of L has rank r - 1 (L is graded),
//   so no element of P lies strictly between a and the top: it covers them.
// - geometric (semimodular and atomistic): T is the class itself: every
//   element x < 1 of P has the same atoms below it as in L and is their
//   join in P (their join in L is x, not a coatom); the join of all atoms
//   is the top in L and so in P.
// - lower semimodular, modular, distributive: removing the coatoms may
//   lose them (the Boolean lattice of 8 elements without its coatoms is
//   M3; of 16 elements, two disjoint pairs are covered by the top and meet
//   in 0). T asks that every interval [0, x] with x < 1 has the property
//   (for modular and distributive, also that L is semimodular). The
//   intervals [0, x] of P with x < 1 are intervals of L, so T passes to P;
//   for a pair a, b that means the lower semimodular law (a, b covered by
//   a ∨ b cover a ∧ b), the modular and the distributive law are asked of
//   the elements whose join is not the top.
// The last size is tested for K itself.
//
// The search for the families. The candidate sets S are the nonempty sets
// of coatoms of P (as bits of their list) whose meets with every x have a
// greatest; when T asks [0, c] to be lower semimodular, every two members
// of S must meet in an element they cover. The families are sets of
// candidates in increasing order, each compatible with those before it (c ∧
// d exists); a family ends when it covers every coatom of P and, when T asks
// for semimodularity, every two coatoms of P that cover a common element lie
// in a common S_c (their join in L then covers them; no other new element
// can). A branch ends when the candidates still to come cannot cover the
// coatoms left.
#include "lattice/enumerate/classes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "lattice/core/canon.h"
#include "lattice/core/workerpool.h"
#include "platform/abend.h"
#include "platform/interrupt.h"

namespace lat {
namespace {

inline int highest(Set s) { return 63 - std::countl_zero(s); }

// An order on elements 0 .. n-1 numbered as a linear extension (0 least,
// n - 1 greatest), with what the tests need: down-rows, covers, ranks.
// In a linear extension the least element of a set with a least element is
// its lowest number, and the greatest its highest.
struct Order {
    int n = 0;
    Set up[maxenumerate], down[maxenumerate], ucov[maxenumerate], lcov[maxenumerate];
    int rank[maxenumerate];
    bool graded = true;

    void finish() {
        downrows(n, up, down);
        for (int a = 0; a < n; ++a) {
            Set strict = up[a] & ~bit(a), c = strict;
            for (Set s = strict; s; s &= s - 1) {
                const int b = std::countr_zero(s);
                c &= ~(up[b] & ~bit(b));
            }
            ucov[a] = c;
            lcov[a] = 0;
        }
        for (int a = 0; a < n; ++a)
            for (Set s = ucov[a]; s; s &= s - 1) lcov[std::countr_zero(s)] |= bit(a);
        graded = true;
        rank[0] = 0;
        for (int a = 1; a < n; ++a) {
            const Set l = lcov[a];
            rank[a] = rank[std::countr_zero(l)] + 1;
            for (Set s = l; s; s &= s - 1)
                if (rank[std::countr_zero(s)] + 1 != rank[a]) graded = false;
        }
    }
    int join(int a, int b) const { return std::countr_zero(up[a] & up[b]); }
    int meet(int a, int b) const { return highest(down[a] & down[b]); }

    // a, b covering a ∧ b are covered by a ∨ b.
    bool uppersemimodular() const {
        for (int a = 1; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                const int m = meet(a, b);
                if (!has(ucov[m], a) || !has(ucov[m], b)) continue;
                const int j = join(a, b);
                if (!has(lcov[j], a) || !has(lcov[j], b)) return false;
            }
        return true;
    }
    // a, b covered by a ∨ b cover a ∧ b; below the top only: the pairs whose
    // join is not the greatest element.
    bool lowersemimodular(bool belowtop) const {
        for (int a = 1; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                const int j = join(a, b);
                if (belowtop && j == n - 1) continue;
                if (!has(lcov[j], a) || !has(lcov[j], b)) continue;
                const int m = meet(a, b);
                if (!has(ucov[m], a) || !has(ucov[m], b)) return false;
            }
        return true;
    }
    bool distributive(bool belowtop) const {
        for (int x = 1; x < n - 1; ++x)
            for (int y = 1; y < n - 1; ++y)
                for (int z = y + 1; z < n - 1; ++z) {
                    const int yz = join(y, z);
                    if (belowtop && join(x, yz) == n - 1) continue;
                    if (meet(x, yz) != join(meet(x, y), meet(x, z))) return false;
                }
        return true;
    }
    bool atomistic() const {
        const Set atoms = ucov[0];
        for (int x = 1; x < n; ++x) {
            int j = 0;
            for (Set s = atoms & down[x]; s; s &= s - 1) j = join(j, std::countr_zero(s));
            if (j != x) return false;
        }
        return true;
    }

    // The classes themselves (last) or their weaker properties T (growing).
    bool holds(ClassSet c, bool last) const {
        if (!graded) return false;
        const bool usm = c & (classsemimodular | classmodular | classdistributive | classgeometric);
        if (usm && !uppersemimodular()) return false;
        if ((c & (classlowersemimodular | classmodular)) && !lowersemimodular(!last)) return false;
        if ((c & classdistributive) && !distributive(!last)) return false;
        if ((c & classgeometric) && !atomistic()) return false;
        return true;
    }
};

// One thread's growing of children from one parent at a time.
struct Grower {
    ClassSet cls = 0;
    bool cliques = false, semimodular = false;
    Order p;
    int k = 0;                  // coatoms of the parent
    int co[maxenumerate];       // their elements
    int cm[maxenumerate][maxenumerate];  // meets of coatoms, by coatom number
    Set linked[maxenumerate];   // by coatom number: the coatoms meeting it in an element both cover
    Set dcount[maxenumerate];   // by coatom number: its down-set in the parent
    std::vector<Set> cands, suffix;
    Set chosen[maxenumerate], chosendown[maxenumerate];
    bool trivial = true;
    int lo = 0, hi = 0;
    bool last = false, meeting = false;
    // Children found, in search order: sizes and rows (n rows each).
    std::vector<int> sizes;
    std::vector<uint32_t> rows;
    std::vector<uint8_t> members;
    std::unordered_set<std::string> seen;
    std::vector<std::pair<int, int>> twins;
    std::vector<Set> families;     // the children's families, one after the other
    std::vector<int> familysizes;  // and their sizes
    int orbit[maxenumerate];
    // The permutations of the coatoms by automorphisms of the parent (empty
    // when there are more than maxgroup of them).
    static constexpr size_t maxgroup = 64;
    std::vector<std::string> group;  // image of coatom i at [i]
    std::vector<uint8_t> gens;
    // A stop (platform/interrupt.h) looked at every 1,024 steps of the
    // search: the children of one parent can take minutes, and a stop ends
    // them within a moment (the run then ends as interrupted).
    uint32_t steps = 0;
    void poll() {
        if ((++steps & 1023) == 0 && platform::interruptflag().load(std::memory_order_relaxed))
            platform::endinterrupted();
    }

    void setparent(int m, const uint32_t* r) {
        p.n = m;
        for (int e = 0; e < m; ++e) p.up[e] = r[e];
        p.finish();
        k = 0;
        for (Set s = p.lcov[m - 1]; s; s &= s - 1) co[k++] = std::countr_zero(s);
        for (int i = 0; i < k; ++i) {
            dcount[i] = p.down[co[i]];
            for (int j = 0; j < k; ++j) cm[i][j] = p.meet(co[i], co[j]);
        }
        // Twin coatoms (the same lower covers) are swapped by an
        // automorphism of the parent; each with the next of its class.
        twins.clear();
        for (int i = 0; i < k; ++i)
            for (int t = i + 1; t < k; ++t)
                if ((dcount[i] & ~bit(co[i])) == (dcount[t] & ~bit(co[t]))) {
                    twins.emplace_back(i, t);
                    break;
                }
        for (int i = 0; i < k; ++i) {
            linked[i] = 0;
            for (int j = 0; j < k; ++j)
                if (j != i && has(p.ucov[cm[i][j]], co[i]) && has(p.ucov[cm[i][j]], co[j])) linked[i] |= bit(j);
        }
    }

    // The parent's automorphisms as they act on its coatoms: trivial, the
    // orbits, and the group itself when it is small. Sought only when two
    // children of one size could be isomorphic.
    void symmetry() {
        const int m = p.n;
        trivial = m <= 2 || automorphismgroup(m, p.up, p.down, gens) == 1;
        // The orbits of the coatoms, each named by its least coatom number.
        for (int i = 0; i < k; ++i) orbit[i] = i;
        if (!trivial) {
            int number[maxenumerate];
            for (int e = 0; e < m; ++e) number[e] = -1;
            for (int i = 0; i < k; ++i) number[co[i]] = i;
            auto find = [&](int i) {
                while (orbit[i] != i) i = orbit[i] = orbit[orbit[i]];
                return i;
            };
            for (size_t g = 0; g + m <= gens.size(); g += m)
                for (int i = 0; i < k; ++i) {
                    const int a = find(i), b = find(number[gens[g + co[i]]]);
                    if (a != b) orbit[std::max(a, b)] = std::min(a, b);
                }
            for (int i = 0; i < k; ++i) orbit[i] = find(i);
            // The group the automorphisms induce on the coatoms, when it is
            // small: the closure of the generators' actions.
            group.clear();
            std::string id(k, '\0');
            for (int i = 0; i < k; ++i) id[i] = static_cast<char>(i);
            group.push_back(id);
            for (size_t at = 0; at < group.size() && group.size() <= maxgroup; ++at)
                for (size_t g = 0; g + m <= gens.size(); g += m) {
                    std::string h(k, '\0');
                    for (int i = 0; i < k; ++i)
                        h[i] = static_cast<char>(number[gens[g + co[static_cast<uint8_t>(group[at][i])]]]);
                    if (std::find(group.begin(), group.end(), h) == group.end()) group.push_back(std::move(h));
                }
            if (group.size() > maxgroup) group.clear();
        }
    }

    // The down-set in the parent of a new coatom with lower covers S.
    Set downof(Set S) const {
        Set d = 0;
        for (Set s = S; s; s &= s - 1) d |= dcount[std::countr_zero(s)];
        return d;
    }
    // A down-set of the parent has a greatest element: it is the down-set
    // of its highest one.
    bool principal(Set I) const { return !(I & ~p.down[highest(I | 1)]); }
    // c ∧ x exists for every x of the parent: the common lower bounds of c
    // and x, a down-set, is principal (for x below c it is ↓x).
    bool single(Set S) const {
        const Set d = downof(S);
        for (Set s = ~d & (bit(p.n - 1) - 1); s; s &= s - 1)
            if (!principal(d & p.down[std::countr_zero(s)])) return false;
        return true;
    }

    void candidates() {
        cands.clear();
        if (k > 24) throw platform::AbnormalEnd(platform::badinput, "a parent with more than 24 coatoms");
        if (cliques) {
            // Sets of pairwise linked coatoms, grown member by member.
            std::vector<Set> stack;
            for (int i = 0; i < k; ++i) stack.push_back(bit(i));
            while (!stack.empty()) {
                poll();
                const Set S = stack.back();
                stack.pop_back();
                if (valid(S)) cands.push_back(S);
                Set common = ~Set{0};
                for (Set s = S; s; s &= s - 1) common &= linked[std::countr_zero(s)];
                for (Set t = common & ~(bit(highest(S) + 1) - 1); t; t &= t - 1) stack.push_back(S | bit(std::countr_zero(t)));
            }
            std::sort(cands.begin(), cands.end());
        } else {
            for (Set S = 1; S < bit(k); ++S) {
                poll();
                if (valid(S)) cands.push_back(S);
            }
        }
        suffix.assign(cands.size() + 1, 0);
        for (size_t i = cands.size(); i-- > 0;) suffix[i] = suffix[i + 1] | cands[i];
    }

    void grow(int minsize, int maxsize, bool lastsize) {
        lo = minsize, hi = maxsize, last = lastsize;
        sizes.clear();
        rows.clear();
        members.clear();
        seen.clear();
        if (hi <= p.n) return;
        // Lower semimodular at the top: two new coatoms meet in a coatom of
        // the parent below both.
        meeting = last && (cls & (classlowersemimodular | classmodular | classdistributive));
        if (k <= 16) known.assign(bit(k), -1);
        else known.clear();
        // One new coatom: it covers every coatom of the parent, no list needed.
        if (hi - p.n >= 2) candidates();
        families.clear();
        familysizes.clear();
        search(0, 1, 0, 0);
        std::vector<int> bysize(maxenumerate + 1, 0);
        bool twins = false;
        for (const int cn : sizes) twins |= ++bysize[cn] > 1;
        if (!twins) return;
        symmetry();
        if (!trivial) settle();
    }

    // Of the children of a parent with automorphisms, the first of each
    // isomorphism class: a child whose signature is its own is one; the
    // others are told apart by their canonical forms.
    void settle() {
        // Keys: with the group, the least image of the family (equal
        // exactly for isomorphic children); without, the family up to orbits,
        // equal for isomorphic children, canonised where it is shared.
        std::vector<std::string> keys(sizes.size());
        size_t f = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            const int j = familysizes[i];
            const Set* family = families.data() + f;
            f += j;
            uint64_t least[maxenumerate], image[maxenumerate];
            if (!group.empty()) {
                for (size_t g = 0; g < group.size(); ++g) {
                    for (int t = 0; t < j; ++t) {
                        Set x = 0;
                        for (Set s = family[t]; s; s &= s - 1) x |= bit(static_cast<uint8_t>(group[g][std::countr_zero(s)]));
                        image[t] = x;
                    }
                    std::sort(image, image + j);
                    int t = 0;
                    while (g > 0 && t < j && image[t] == least[t]) ++t;
                    if (g == 0 || (t < j && image[t] < least[t]))
                        for (int u = 0; u < j; ++u) least[u] = image[u];
                }
            } else {
                for (int t = 0; t < j; ++t) {
                    uint64_t h = 0;
                    for (Set s = family[t]; s; s &= s - 1) h += uint64_t{1} << (2 * orbit[std::countr_zero(s)]);
                    least[t] = h;
                }
                std::sort(least, least + j);
            }
            keys[i].assign(reinterpret_cast<const char*>(least), sizeof(uint64_t) * j);
            keys[i].push_back(static_cast<char>(sizes[i]));
        }
        std::unordered_map<std::string, int> shared;
        if (group.empty())
            for (const std::string& key : keys) ++shared[key];
        size_t at = 0, w = 0, wat = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            poll();
            const int cn = sizes[i];
            bool keep = true;
            if (!group.empty()) {
                keep = seen.insert(keys[i]).second;
            } else if (shared[keys[i]] > 1) {
                Set up[maxenumerate], down[maxenumerate];
                for (int e = 0; e < cn; ++e) up[e] = rows[at + e];
                downrows(cn, up, down);
                Canon canon;
                canonise(cn, up, down, canon);
                keep = seen.insert(rowskey(cn, canon.rows)).second;
            }
            if (keep) {
                sizes[w] = cn;
                members[w] = members[i];
                std::copy(rows.begin() + static_cast<std::ptrdiff_t>(at), rows.begin() + static_cast<std::ptrdiff_t>(at + cn),
                          rows.begin() + static_cast<std::ptrdiff_t>(wat));
                ++w;
                wat += cn;
            }
            at += cn;
        }
        sizes.resize(w);
        members.resize(w);
        rows.resize(wat);
    }

    // valid(S) remembered for the parent (up to 16 coatoms).
    std::vector<int8_t> known;
    bool valid(Set S) {
        if (S < known.size()) {
            if (known[S] < 0) known[S] = validnow(S);
            return known[S];
        }
        return validnow(S);
    }
    bool validnow(Set S) const {
        if (cliques)
            for (Set s = S; s; s &= s - 1)
                if (S & ~(linked[std::countr_zero(s)] | bit(std::countr_zero(s)))) return false;
        return single(S);
    }
    // S may join chosen[0 .. j - 1]; its down-set goes to chosendown[j].
    bool fits(Set S, int j) {
        const Set d = downof(S);
        for (int t = 0; t < j; ++t)
            if ((meeting && !(S & chosen[t])) || !principal(d & chosendown[t])) return false;
        chosendown[j] = d;
        return true;
    }

    // The families that extend chosen[0 .. j - 1] by sets from cands[from]
    // on, each set at least floor as a binary number.
    void search(size_t from, Set floor, int j, Set covered) {
        poll();
        const Set all = bit(k) - 1;
        if (j > 0 && covered == all && p.n + j >= lo) emit(j);
        if (p.n + j >= hi) return;
        if (p.n + j + 1 == hi) {
            // The last set must cover the coatoms left: those and any of the
            // covered ones.
            // When T asks for semimodularity, every two linked coatoms not
            // yet in a common set must be in this one; when [0, c] must be
            // lower semimodular, its members are pairwise linked.
            Set must = all & ~covered;
            if (semimodular) {
                Set together[maxenumerate] = {};
                for (int t = 0; t < j; ++t)
                    for (Set s = chosen[t]; s; s &= s - 1) together[std::countr_zero(s)] |= chosen[t];
                for (int i = 0; i < k; ++i)
                    if (linked[i] & ~together[i]) must |= bit(i) | (linked[i] & ~together[i]);
            }
            Set may = covered & ~must;
            if (cliques)
                for (Set s = must; s; s &= s - 1) {
                    const int i = std::countr_zero(s);
                    if (must & ~(linked[i] | bit(i))) return;
                    may &= linked[i];
                }
            for (Set sub = may;; sub = (sub - 1) & may) {
                poll();
                const Set S = must | sub;
                if (S >= floor && valid(S) && fits(S, j)) {
                    chosen[j] = S;
                    search(0, 0, j + 1, covered | S);
                }
                if (sub == 0) break;
            }
            return;
        }
        if ((covered | suffix[from]) != all) return;
        for (size_t i = from; i < cands.size(); ++i) {
            const Set S = cands[i];
            if (S < floor) continue;
            // The coatoms left must be covered by the sets still to come.
            if ((covered | suffix[i]) != all) return;
            if (!fits(S, j)) continue;
            chosen[j] = S;
            const bool again = std::popcount(S) == 1;
            search(again ? i : i + 1, again ? S : S + 1, j + 1, covered | S);
        }
    }

    void emit(int j) {
        if (semimodular) {
            Set together[maxenumerate] = {};
            for (int t = 0; t < j; ++t)
                for (Set s = chosen[t]; s; s &= s - 1) together[std::countr_zero(s)] |= chosen[t];
            for (int i = 0; i < k; ++i)
                if (linked[i] & ~together[i]) return;
        }
        // Of a family and its image under a swap of twins (isomorphic
        // children) only the lesser (as sorted lists of binary numbers) is
        // built: the least of each orbit passes every such test, and the
        // children that still agree are told apart below.
        for (const auto& [a, b] : twins) {
            Set image[maxenumerate];
            bool moved = false;
            for (int t = 0; t < j; ++t) {
                const Set x = chosen[t], ab = bit(a) | bit(b);
                const Set y = (x & ab) == bit(a) || (x & ab) == bit(b) ? x ^ ab : x;
                moved |= y != x;
                image[t] = y;
            }
            if (!moved) continue;
            std::sort(image, image + j);
            int t = 0;
            while (t < j && image[t] == chosen[t]) ++t;
            if (t < j && image[t] < chosen[t]) return;
        }
        const int m = p.n, cn = m + j, top = cn - 1;
        Order c;
        c.n = cn;
        for (int x = 0; x < m - 1; ++x) c.up[x] = (p.up[x] & ~bit(m - 1)) | bit(top);
        for (int t = 0; t < j; ++t) {
            Set d = 0;
            for (Set s = chosen[t]; s; s &= s - 1) d |= dcount[std::countr_zero(s)];
            for (Set s = d; s; s &= s - 1) c.up[std::countr_zero(s)] |= bit(m - 1 + t);
            c.up[m - 1 + t] = bit(m - 1 + t) | bit(top);
        }
        c.up[top] = bit(top);
        c.finish();
        const bool member = c.holds(cls, true);
        if (last ? !member : !c.holds(cls, false)) return;
        for (int t = 0; t < j; ++t) families.push_back(chosen[t]);
        familysizes.push_back(j);
        sizes.push_back(cn);
        members.push_back(member);
        for (int e = 0; e < cn; ++e) rows.push_back(static_cast<uint32_t>(c.up[e]));
    }
};

}  // namespace

const std::vector<std::string>& classnames() {
    static const std::vector<std::string> names = {"graded",       "semimodular",  "lower-semimodular",
                                                   "modular",      "distributive", "geometric"};
    return names;
}

ClassSet classofname(const std::string& name) {
    const auto& names = classnames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return ClassSet{1} << i;
    return 0;
}

std::string classprefix(ClassSet c) {
    std::string s;
    const auto& names = classnames();
    for (size_t i = 0; i < names.size(); ++i)
        if (c & (ClassSet{1} << i)) s += (s.empty() ? "" : "-") + names[i];
    return s;
}

bool inclass(const Lattice& l, ClassSet c) {
    if (l.n > maxenumerate) throw platform::AbnormalEnd(platform::badinput, "class tests are for lattices of at most " + std::to_string(maxenumerate) + " elements");
    // A linear extension: the elements by the size of their down-sets.
    std::vector<int> order(l.n), pos(l.n);
    std::vector<int> below(l.n, 0);
    for (int a = 0; a < l.n; ++a)
        for (int b = 0; b < l.n; ++b) below[b] += l.leq(a, b);
    for (int a = 0; a < l.n; ++a) order[a] = a;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return below[a] < below[b]; });
    for (int i = 0; i < l.n; ++i) pos[order[i]] = i;
    Order o;
    o.n = l.n;
    for (int i = 0; i < l.n; ++i) {
        Set r = 0;
        for (Set s = l.up[order[i]]; s; s &= s - 1) r |= bit(pos[std::countr_zero(s)]);
        o.up[i] = r;
    }
    o.finish();
    return o.holds(c, true);
}

bool inclass(int n, const uint32_t* up, ClassSet c) {
    Order o;
    o.n = n;
    for (int e = 0; e < n; ++e) o.up[e] = up[e];
    o.finish();
    return o.holds(c, true);
}

// The stored lattices with T, sizes 0 .. n - 1, and which of them are in the class.
struct ClassLevels::Stored {
    std::vector<Level> levels;
    std::vector<std::vector<uint8_t>> members;
    std::vector<uint64_t> offset;  // offset[m]: the first global parent number of size m (m >= 2)
};

ClassLevels::ClassLevels(int n, ClassSet c, int threads, const std::function<void(const Level&)>& each,
                         const ProgressFn& progress)
    : n_(n), c_(c), threads_(std::max(threads, 1)), stored_(std::make_unique<Stored>()) {
    if (n < 1 || n > maxenumerate)
        throw platform::AbnormalEnd(platform::badinput, "lattices of a class are listed up to " + std::to_string(maxenumerate) + " elements, not " + std::to_string(n));
    if (c == 0 || c >= (ClassSet{1} << classnames().size())) throw std::invalid_argument("ClassLevels: no class");
    Stored& st = *stored_;
    st.levels.resize(n);
    st.members.resize(n);
    for (int m = 1; m < n; ++m) st.levels[m].n = m, st.levels[m].stored = true;
    if (n >= 2) st.levels[1].rows = {1}, st.levels[1].count = 1, st.members[1] = {1};
    if (n >= 3) st.levels[2].rows = {3, 2}, st.levels[2].count = 1, st.members[2] = {1};
    auto publish = [&](int m) {
        if (!each) return;
        Level l;
        l.n = m;
        l.stored = true;
        const Level& from = st.levels[m];
        for (uint64_t i = 0; i < from.count; ++i)
            if (st.members[m][i]) {
                l.rows.insert(l.rows.end(), from.rows.begin() + static_cast<std::ptrdiff_t>(i * m),
                              from.rows.begin() + static_cast<std::ptrdiff_t>((i + 1) * m));
                ++l.count;
            }
        each(l);
    };
    if (n >= 2) publish(1);
    if (n >= 3) publish(2);
    WorkerPool pool(threads_);
    std::vector<std::unique_ptr<Grower>> growers(pool.threads());
    for (auto& g : growers) {
        g = std::make_unique<Grower>();
        g->cls = c;
        g->cliques = c & (classlowersemimodular | classmodular | classdistributive);
        g->semimodular = c & (classsemimodular | classmodular | classdistributive | classgeometric);
    }
    // Parents of size m give the children of sizes m + 1 .. n - 1 (stored).
    for (int m = 2; m + 1 < n; ++m) {
        const Level& parents = st.levels[m];
        const uint64_t np = levelpieces(parents.count);
        struct Out {
            std::vector<std::vector<uint32_t>> rows;
            std::vector<std::vector<uint8_t>> members;
        };
        std::vector<Out> outs(np);
        // The progress of the size m + 1, which these parents complete: its
        // class members found so far.
        std::atomic<uint64_t> done{0}, found{0};
        const auto start = std::chrono::steady_clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        WorkerPool::Tick tick;
        if (progress)
            tick = [&] {
                progress({m + 1, done.load(), parents.count, found.load(), seconds(), false});
                return true;
            };
        if (progress) progress({m + 1, 0, parents.count, 0, 0, false});
        pool.run(np, [&](size_t piece, int worker) {
            Grower& g = *growers[worker];
            Out& o = outs[piece];
            o.rows.resize(n);
            o.members.resize(n);
            for (uint64_t p = levelpiece(parents.count, piece); p < levelpiece(parents.count, piece + 1); ++p) {
                g.setparent(m, parents.rows.data() + p * m);
                g.grow(m + 1, n - 1, false);
                size_t at = 0;
                for (size_t i = 0; i < g.sizes.size(); ++i) {
                    const int s = g.sizes[i];
                    o.rows[s].insert(o.rows[s].end(), g.rows.begin() + static_cast<std::ptrdiff_t>(at),
                                     g.rows.begin() + static_cast<std::ptrdiff_t>(at + s));
                    o.members[s].push_back(g.members[i]);
                    found += s == m + 1 && g.members[i];
                    at += s;
                }
                ++done;
            }
        }, tick, 0.25);
        if (platform::interrupted()) platform::endinterrupted();
        if (progress) progress({m + 1, parents.count, parents.count, found.load(), seconds(), true});
        for (auto& o : outs)
            for (int s = m + 1; s < n; ++s) {
                Level& l = st.levels[s];
                l.rows.insert(l.rows.end(), o.rows[s].begin(), o.rows[s].end());
                l.count += o.members[s].size();
                st.members[s].insert(st.members[s].end(), o.members[s].begin(), o.members[s].end());
            }
        publish(m + 1);
    }
    st.offset.assign(n + 1, 0);
    for (int m = 2; m < n; ++m) st.offset[m + 1] = st.offset[m] + st.levels[m].count;
    // One or two elements: one piece, the one lattice.
    total_ = n >= 3 ? st.offset[n] : 1;
}

ClassLevels::~ClassLevels() = default;

std::vector<uint64_t> ClassLevels::count(const std::vector<uint64_t>& pieces, const std::function<void()>& tick,
                                         double interval) {
    return work(pieces, nullptr, tick, interval);
}

std::vector<Level> ClassLevels::list(const std::vector<uint64_t>& pieces, const std::vector<uint64_t>& first,
                                     const std::function<void()>& tick, double interval) {
    if (first.size() != pieces.size()) throw std::invalid_argument("ClassLevels::list: one first lattice for each piece");
    std::vector<Level> out(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) out[i].n = n_, out[i].stored = true, out[i].first = first[i];
    work(pieces, &out, tick, interval);
    return out;
}

std::vector<uint64_t> ClassLevels::work(const std::vector<uint64_t>& pieces, std::vector<Level>* out,
                                        const std::function<void()>& tick, double interval) {
    std::vector<uint64_t> counts(pieces.size(), 0);
    // One and two elements: the one lattice belongs to piece 0 of none.
    if (n_ <= 2) {
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] == 0) {
                counts[i] = 1;
                if (out) (*out)[i].rows = n_ == 1 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{3, 2}, (*out)[i].count = 1;
            }
        return counts;
    }
    const Stored& st = *stored_;
    WorkerPool pool(threads_);
    std::vector<std::unique_ptr<Grower>> growers(pool.threads());
    for (auto& g : growers) {
        g = std::make_unique<Grower>();
        g->cls = c_;
        g->cliques = c_ & (classlowersemimodular | classmodular | classdistributive);
        g->semimodular = c_ & (classsemimodular | classmodular | classdistributive | classgeometric);
    }
    auto task = [&](size_t i, int worker) {
        Grower& g = *growers[worker];
        for (uint64_t q = levelpiece(total_, pieces[i]); q < levelpiece(total_, pieces[i] + 1); ++q) {
            const int m = static_cast<int>(std::upper_bound(st.offset.begin() + 2, st.offset.begin() + n_, q) - st.offset.begin()) - 1;
            g.setparent(m, st.levels[m].rows.data() + (q - st.offset[m]) * m);
            g.grow(n_, n_, true);
            counts[i] += g.sizes.size();
            if (out) {
                Level& l = (*out)[i];
                l.rows.insert(l.rows.end(), g.rows.begin(), g.rows.end());
                l.count += g.sizes.size();
            }
        }
    };
    WorkerPool::Tick t;
    if (tick)
        t = [&] {
            tick();
            return true;
        };
    pool.run(pieces.size(), task, t, interval);
    if (platform::interrupted()) platform::endinterrupted();
    return counts;
}

}  // namespace lat
