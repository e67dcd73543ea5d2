// The plain product workspace: see reference.h.
#include "reference/reference.h"

#include <string>
#include <utility>

namespace varnelref {

using varnel::errorstop;

// Rows are 1-based with row 0 unused, hence capacity + 1. numdirfacts must not exceed room, since
// a Vec holds only that many components.
Reference::Reference(const varnel::Store& store, const varnel::Factors& facts, int32_t capacity)
    : store_(store), facts_(facts), n_(facts.numdirfacts), capacity_(capacity) {
    // Reserved once: the block never moves, so references to its vectors
    // stay valid while it grows.
    const size_t rows = static_cast<size_t>(capacity) + 1;
    bl.reserve(rows);
    lf.reserve(rows);
    rg.reserve(rows);
}

// Only the first n_ components are compared; the rest stay 0 from Vec{} and carry no meaning.
bool Reference::equelemrows(const Vec& a, const Vec& b) const {
    for (int32_t i = 0; i < n_; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The first differing component decides: (1,3) comes before (2,1). Equal vectors give false, which
// is why addelemrow tests equality first.
bool Reference::lexlesselemrows(const Vec& a, const Vec& b) const {
    for (int32_t i = 0; i < n_; ++i) {
        if (a[i] < b[i]) return true;
        if (a[i] > b[i]) return false;
    }
    return false;
}

// Component i of a vector is an element of the lattice of factor i + 1.
Vec Reference::meetelemrows(const Vec& a, const Vec& b) const {
    Vec v{};
    for (int32_t i = 0; i < n_; ++i) {
        // dirfacts is 1-based while components are 0-based, hence i + 1.
        const int32_t l = facts_.dirfacts[i + 1].latwh;
        const int32_t e = store_.meettab[l][a[i]][b[i]];
        // An entry outside 1..latsize stops the run, so a hole in the table never becomes a
        // component.
        if (e < 1 || e > store_.latsize[l]) errorstop("Incomplete meet table of " + store_.latname[l]);
        v[i] = e;
    }
    return v;
}

Vec Reference::joinelemrows(const Vec& a, const Vec& b) const {
    Vec v{};
    for (int32_t i = 0; i < n_; ++i) {
        const int32_t l = facts_.dirfacts[i + 1].latwh;
        const int32_t e = store_.jointab[l][a[i]][b[i]];
        if (e < 1 || e > store_.latsize[l]) errorstop("Incomplete join table of " + store_.latname[l]);
        v[i] = e;
    }
    return v;
}

// Takes block indices. It is true only if every component is below or equal in its own factor's
// lattice, so (2,1) and (1,2) over two chains are incomparable both ways.
bool Reference::lesseqelemrows(int32_t a, int32_t b) const {
    const Vec& ra = row(a);
    const Vec& rb = row(b);
    for (int32_t i = 0; i < n_; ++i)
        if (!store_.leq[facts_.dirfacts[i + 1].latwh][ra[i]][rb[i]]) return false;
    return true;
}

// Appends v as vector blsize + 1 with no children.
void Reference::putrow(const Vec& v) {
    ++blsize;
    // blsize is raised before the check, so it counts v itself: capacity 3 accepts the third
    // vector and stops on the fourth.
    if (blsize > capacity_) errorstop("[\\vec x, \\vec y, \\vec z] is too large");
    bl.resize(static_cast<size_t>(blsize) + 1);
    lf.resize(static_cast<size_t>(blsize) + 1);
    rg.resize(static_cast<size_t>(blsize) + 1);
    bl[static_cast<size_t>(blsize)] = v;
    lf[static_cast<size_t>(blsize)] = 0;
    rg[static_cast<size_t>(blsize)] = 0;
}

// An ineffective factor gives component 1 in all three generators, so it never separates them. The
// tree is wired by hand so that row 1, the root, is the lexicographic median when three generators
// differ.
void Reference::initbl(const bool* effective) {
    Vec x{}, y{}, z{};
    for (int32_t i = 1; i <= n_; ++i) {
        const varnel::DirFact& f = facts_.dirfacts[i];
        x[i - 1] = effective[i] ? f.x : 1;
        y[i - 1] = effective[i] ? f.y : 1;
        z[i - 1] = effective[i] ? f.z : 1;
    }
    blsize = 0;
    // Row 0 is a placeholder so that indices are 1-based and a link value of 0 can mean no child.
    bl.assign(1, Vec{});
    lf.assign(1, 0);
    rg.assign(1, 0);
    const bool xy = equelemrows(x, y), xz = equelemrows(x, z), yz = equelemrows(y, z);
    if (xy && xz) {
        putrow(x);
    } else if (xy || xz || yz) {
        // Two distinct generators: x and whichever of y, z differs from it.
        const Vec& other = xy ? z : y;
        const bool xless = lexlesselemrows(x, other);
        putrow(xless ? other : x);  // the larger one is the root
        putrow(xless ? x : other);
        lf[1] = 2;
    } else {
        // Three distinct generators: the median is the root.
        const Vec* s = &x;
        const Vec* m = &y;
        const Vec* t = &z;
        // Three compare-and-swap steps sort the pointers. For x = (3), y = (1), z = (2): the first
        // swap gives s = (1), m = (3); the second gives m = (2), t = (3); the third does nothing.
        // The root is (2), with (1) left and (3) right.
        if (lexlesselemrows(*m, *s)) std::swap(s, m);
        if (lexlesselemrows(*t, *m)) std::swap(m, t);
        if (lexlesselemrows(*m, *s)) std::swap(s, m);
        putrow(*m);
        putrow(*s);
        putrow(*t);
        lf[1] = 2;
        rg[1] = 3;
    }
    // All results from a previous run are reset, so one Reference can be run again with another
    // effective set.
    passes = 0;
    pairs = 0;
    bottomrow = toprow = 0;
    numatoms = numcoatoms = 0;
    atoms.clear();
    coatoms.clear();
}

// Walks the tree from the root: equal means v is there already; otherwise
// v hangs under the node where the walk falls off the tree.
void Reference::addelemrow(const Vec& v) {
    // A new vector always takes the next index, so block order is the order of first insertion.
    // This is why replaying a finished block rebuilds the same indices and links.
    int32_t hwa = 1;
    for (;;) {
        const Vec& node = bl[static_cast<size_t>(hwa)];
        if (equelemrows(v, node)) return;
        if (lexlesselemrows(v, node)) {
            if (lf[static_cast<size_t>(hwa)] > 0) {
                hwa = lf[static_cast<size_t>(hwa)];
                continue;
            }
            putrow(v);
            lf[static_cast<size_t>(hwa)] = blsize;
            return;
        }
        if (rg[static_cast<size_t>(hwa)] > 0) {
            hwa = rg[static_cast<size_t>(hwa)];
            continue;
        }
        putrow(v);
        rg[static_cast<size_t>(hwa)] = blsize;
        return;
    }
}

// Pass by pass: every vector j = 1..n with every vector k that the previous
// pass added, meet before join; stops after a pass that adds nothing.
void Reference::genbl() {
    // old is the last index of the previous pass, so each pass combines every vector 1..n only
    // with the new ones, old+1..n; older pairs were combined before, and meet and join are
    // symmetric. Vectors added during a pass lie beyond n and wait for the next pass. For example,
    // 3 generators give 3 * 3 = 9 pairs in pass 1; if blsize reaches 5, pass 2 gives 5 * 2 = 10.
    int32_t old = 0;
    for (;;) {
        const int32_t n = blsize;
        ++passes;
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t k = old + 1; k <= n; ++k) {
                addelemrow(meetelemrows(row(j), row(k)));
                addelemrow(joinelemrows(row(j), row(k)));
            }
        pairs += static_cast<int64_t>(n) * (n - old);
        old = n;
        if (blsize == n) break;
    }
}

// Every lattice must list its least element first, because the bottom vector, the leftmost tree
// node, is expected to be all 1s once blsize > 2. An atom is any non-bottom row with no other
// non-bottom row below it; the scan costs blsize squared times n comparisons.
void Reference::findatoms() {
    numatoms = 0;
    atoms.clear();
    // With fewer than two vectors there are no atoms, and this is not an error.
    if (blsize < 2) return;
    for (int32_t l = 1; l <= store_.numlats; ++l)
        for (int32_t j = 2; j <= store_.latsize[l]; ++j)
            if (!store_.leq[l][1][j])
                errorstop("Wrong input: the list of elements of " + store_.latname[l] +
                          " should start with the smallest element!");
    bottomrow = 1;
    while (lf[static_cast<size_t>(bottomrow)] != 0) bottomrow = lf[static_cast<size_t>(bottomrow)];
    for (int32_t i = 0; i < n_; ++i)
        if (row(bottomrow)[i] != 1 && blsize > 2) errorstop("Something is wrong, code = W3bT7s.");
    for (int32_t i = 1; i <= blsize; ++i) {
        if (i == bottomrow) continue;
        bool atom = true;
        for (int32_t j = 1; j <= blsize; ++j) {
            if (j == bottomrow || j == i) continue;
            if (lesseqelemrows(j, i)) {
                atom = false;
                break;
            }
        }
        if (atom) {
            ++numatoms;
            atoms.push_back(i);
        }
    }
    if (numatoms == 0) errorstop("Error: no atom is found!");
}

// Mirrors findatoms, using the rightmost node as the top. Each top component must be its lattice's
// greatest element or 1, the value an ineffective factor keeps in every generator.
void Reference::findcoatoms() {
    numcoatoms = 0;
    coatoms.clear();
    if (blsize < 2) return;
    for (int32_t l = 1; l <= store_.numlats; ++l)
        for (int32_t j = 1; j <= store_.latsize[l] - 1; ++j)
            if (!store_.leq[l][j][store_.latsize[l]])
                errorstop("Wrong input: the list of elements of " + store_.latname[l] +
                          " should end with the largest element!");
    toprow = 1;
    while (rg[static_cast<size_t>(toprow)] != 0) toprow = rg[static_cast<size_t>(toprow)];
    for (int32_t i = 0; i < n_; ++i) {
        const int32_t c = row(toprow)[i];
        if (c != store_.latsize[facts_.dirfacts[i + 1].latwh] && c != 1 && blsize > 2)
            errorstop("Something is wrong, code = W5bH7s.");
    }
    for (int32_t i = 1; i <= blsize; ++i) {
        if (i == toprow) continue;
        bool coatom = true;
        for (int32_t j = 1; j <= blsize; ++j) {
            if (j == toprow || j == i) continue;
            if (lesseqelemrows(i, j)) {
                coatom = false;
                break;
            }
        }
        if (coatom) {
            ++numcoatoms;
            coatoms.push_back(i);
        }
    }
    if (numcoatoms == 0) errorstop("Error: no coatom is found!");
}

// genbl needs initbl's generators, and the atom and coatom scans need the closed block, so the
// order is fixed.
void Reference::run(const bool* effective) {
    initbl(effective);
    genbl();
    findatoms();
    findcoatoms();
}

}  // namespace varnelref
