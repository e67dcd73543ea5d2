// The automorphism group's order by a stabiliser chain. The elements are
// coloured by their height and depth (the longest chains below and above
// them, kept by every automorphism), and the colouring is refined until
// it is equitable: two elements of one colour have as many upper covers and
// as many lower covers of each colour. While some colour has several
// elements, its first element v is fixed (given a colour of its own) and
// so on down to a colouring where every colour has one element. Then, from
// the deepest level up, for every w of v's colour the search looks for an
// automorphism that maps v to w and fixes what was fixed above v (unless
// the automorphisms found so far, which all do, already map v to w); the
// number of such w is the orbit of v under the stabiliser of what was fixed
// above it, and the group's order is the product of those orbits (the
// deepest levels first, as nauty does, so that the automorphisms found
// there spare most searches above). An automorphism is accepted only when it
// is checked: a bijection that maps every covering pair onto a covering
// pair.
#include "lattice/properties/automorphisms.h"

#include <algorithm>
#include <numeric>

#include "lattice/properties/order.h"

namespace lat {

namespace {

struct TooMuchWork {};

// The most element places the colourings of the first path may hold.
constexpr size_t maxkept = 20'000'000;

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// An ordered partition of the elements into cells: lab lists the elements
// cell by cell, each cell is known by the place where it starts in lab (its
// colour), size[p] is the size of the cell that starts at p.
struct Colouring {
    std::vector<int> lab, colour, size;
    int cells = 0;
    uint64_t trace = 0;  // a hash of what the refinement saw, the same for two colourings an automorphism maps onto each other
};

class Search {
public:
    Search(const AnyLattice& l, uint64_t work) : l_(l), budget_(work) {}

    // Refines c until it is equitable: each cell of several elements is
    // split by the colours of the upper and of the lower covers of its
    // elements (as sums of a hash of each), the parts in the order of those
    // keys, until no cell splits. Nothing but the lattice and the colours it
    // started with decides the result.
    void refine(Colouring& c) {
        const int n = l_.n;
        std::vector<std::pair<uint64_t, uint64_t>> key(n);
        std::vector<int> part;
        for (;;) {
            bool split = false;
            // The keys first, all by the colours of the round's start.
            for (int p = 0; p < n; p += c.size[p]) {
                if (c.size[p] == 1) continue;
                for (int i = p; i < p + c.size[p]; ++i) {
                    const int v = c.lab[i];
                    uint64_t up = 0, down = 0;
                    for (int u : l_.upper[v]) up += mix(static_cast<uint64_t>(c.colour[u]));
                    for (int u : l_.lower[v]) down += mix(static_cast<uint64_t>(c.colour[u]) + 0x51ed27);
                    key[v] = {up, down};
                }
                spend(static_cast<uint64_t>(c.size[p]));
            }
            for (int p = 0; p < n;) {
                const int s = c.size[p];
                if (s == 1) {
                    ++p;
                    continue;
                }
                auto first = c.lab.begin() + p, last = first + s;
                std::sort(first, last, [&](int x, int y) { return key[x] < key[y]; });
                int from = p;
                for (int i = p + 1; i <= p + s; ++i) {
                    if (i < p + s && key[c.lab[i]] == key[c.lab[i - 1]]) continue;
                    // A part from `from` to i.
                    c.size[from] = i - from;
                    for (int k = from; k < i; ++k) c.colour[c.lab[k]] = from;
                    c.trace = mix(c.trace ^ mix(static_cast<uint64_t>(from) * 31 + static_cast<uint64_t>(i - from)) ^
                                  mix(key[c.lab[from]].first) ^ (key[c.lab[from]].second << 1));
                    if (from != p) {
                        ++c.cells;
                        split = true;
                    }
                    from = i;
                }
                p += s;
            }
            c.trace = mix(c.trace ^ static_cast<uint64_t>(c.cells));
            if (!split) return;
        }
    }

    // c with v given a cell of its own, just before the rest of its cell.
    Colouring individualise(const Colouring& c, int v) {
        Colouring d = c;
        const int p = c.colour[v], s = c.size[p];
        const int at = static_cast<int>(std::find(d.lab.begin() + p, d.lab.begin() + p + s, v) - d.lab.begin());
        std::swap(d.lab[p], d.lab[at]);
        d.size[p] = 1;
        d.size[p + 1] = s - 1;
        for (int i = p + 1; i < p + s; ++i) d.colour[d.lab[i]] = p + 1;
        ++d.cells;
        d.trace = mix(d.trace ^ 0xfeed ^ static_cast<uint64_t>(p));
        refine(d);
        return d;
    }

    // The start of the first cell of several elements, or -1 when every
    // cell has one.
    int firstshared(const Colouring& c) const {
        for (int p = 0; p < l_.n; p += c.size[p])
            if (c.size[p] > 1) return p;
        return -1;
    }

    // The permutation that maps a onto b, cell by cell (both discrete),
    // when it is an automorphism.
    bool leaf(const Colouring& a, const Colouring& b, std::vector<int>& perm) {
        const int n = l_.n;
        perm.assign(n, 0);
        for (int i = 0; i < n; ++i) perm[a.lab[i]] = b.lab[i];
        for (int v = 0; v < n; ++v) {
            const auto& image = l_.upper[perm[v]];
            if (image.size() != l_.upper[v].size()) return false;
            for (int u : l_.upper[v]) {
                spend(image.size());
                if (std::find(image.begin(), image.end(), perm[u]) == image.end()) return false;
            }
        }
        return true;
    }

    // An automorphism that maps the colouring a onto b (both refined, with
    // equal traces).
    bool find(const Colouring& a, const Colouring& b, std::vector<int>& perm) {
        const int p = firstshared(a);
        if (p < 0) return leaf(a, b, perm);
        if (b.size[p] != a.size[p]) return false;
        const Colouring av = individualise(a, a.lab[p]);
        for (int i = p; i < p + b.size[p]; ++i) {
            const Colouring bw = individualise(b, b.lab[i]);
            if (bw.trace == av.trace && find(av, bw, perm)) return true;
        }
        return false;
    }

    BigCount order() {
        const int n = l_.n;
        // The first colours: height and depth, the longest chains below and
        // above each element.
        std::vector<int> height(n, 0), depth(n, 0), order = props::linearorder(l_);
        for (int v : order)
            for (int u : l_.upper[v]) height[u] = std::max(height[u], height[v] + 1);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            for (int u : l_.lower[*it]) depth[u] = std::max(depth[u], depth[*it] + 1);
        Colouring c;
        c.lab.resize(n);
        c.colour.resize(n);
        c.size.assign(n, 0);
        std::iota(c.lab.begin(), c.lab.end(), 0);
        auto keyof = [&](int v) { return std::pair(height[v], depth[v]); };
        std::sort(c.lab.begin(), c.lab.end(), [&](int x, int y) { return keyof(x) < keyof(y); });
        for (int i = 0, from = 0; i <= n; ++i) {
            if (i < n && i > 0 && keyof(c.lab[i]) == keyof(c.lab[i - 1])) continue;
            if (i > 0) {
                c.size[from] = i - from;
                for (int k = from; k < i; ++k) c.colour[c.lab[k]] = from;
                ++c.cells;
                from = i;
            }
        }
        refine(c);
        // The first path down to a discrete colouring, one element of the
        // first shared cell fixed at each level.
        std::vector<Colouring> path;
        for (int p; (p = firstshared(c)) >= 0;) {
            if ((path.size() + 1) * static_cast<size_t>(n) > maxkept) throw TooMuchWork{};
            path.push_back(c);
            c = individualise(c, c.lab[p]);
        }
        path.push_back(c);
        // From the deepest level up: the orbit of the element fixed there
        // under the automorphisms found so far (all of them fix what the
        // level above fixes), grown by a search for each element of its cell
        // outside it; the group's order is the product of the orbits.
        BigCount total = 1;
        std::vector<int> root(n), perm;
        std::iota(root.begin(), root.end(), 0);
        auto findroot = [&](int x) {
            while (root[x] != x) x = root[x] = root[root[x]];
            return x;
        };
        for (size_t level = path.size() - 1; level-- > 0;) {
            const Colouring& cl = path[level];
            const int p = firstshared(cl), v = cl.lab[p];
            for (int i = p + 1; i < p + cl.size[p]; ++i) {
                const int w = cl.lab[i];
                if (findroot(w) == findroot(v)) continue;
                const Colouring cw = individualise(cl, w);
                if (cw.trace != path[level + 1].trace || !find(path[level + 1], cw, perm)) continue;
                for (int x = 0; x < n; ++x) root[findroot(x)] = findroot(perm[x]);
            }
            uint64_t orbit = 0;
            for (int i = p; i < p + cl.size[p]; ++i) orbit += findroot(cl.lab[i]) == findroot(v);
            total *= orbit;
        }
        return total;
    }

private:
    void spend(uint64_t steps) {
        used_ += steps;
        if (used_ > budget_) throw TooMuchWork{};
    }


    const AnyLattice& l_;
    uint64_t budget_, used_ = 0;
};

}  // namespace

std::optional<BigCount> automorphismcount(const AnyLattice& l, uint64_t work) {
    if (l.n <= 1) return BigCount(1);
    try {
        Search s(l, work);
        return s.order();
    } catch (const TooMuchWork&) {
        return std::nullopt;
    }
}

}  // namespace lat
