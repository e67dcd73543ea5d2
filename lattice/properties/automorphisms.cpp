// The automorphism group's order by a stabiliser chain. The elements are
// coloured by their height and depth (the longest chains below and above
// them, kept by every automorphism), and the colouring is refined until
// it is equitable: two elements of one colour have as many upper covers and
// as many lower covers of each colour. While some colour has several
// elements, its first element v is fixed (given a colour of its own) and
// for every w of the colour the search looks for an automorphism that maps
// v to w and fixes what was fixed before; the number of such w is the
// orbit of v under the stabiliser of what was fixed, and the group's order
// is the product of those orbits. An automorphism is accepted only when it
// is checked: a bijection that maps every covering pair onto a covering
// pair.
#include "lattice/properties/automorphisms.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace lat {

namespace {

struct TooMuchWork {};

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

struct Colouring {
    std::vector<int> colour;     // of each element, 0 .. cells-1
    int cells = 0;
    std::vector<uint64_t> trace;  // what the refinement saw, the same for two colourings an automorphism maps onto each other
};

class Search {
public:
    Search(const AnyLattice& l, uint64_t work) : l_(l), budget_(work) {}

    // Refines c until it is equitable; the new colours are numbered by the
    // old colour, then by the colours of the covers, so that the numbering
    // depends on nothing but the lattice and the colours it started with.
    void refine(Colouring& c) {
        const int n = l_.n;
        std::vector<std::tuple<int, uint64_t, uint64_t, int>> keyed(n);
        for (;;) {
            spend(static_cast<uint64_t>(n));
            for (int v = 0; v < n; ++v) {
                uint64_t up = 0, down = 0;
                for (int u : l_.upper[v]) up += mix(static_cast<uint64_t>(c.colour[u]));
                for (int u : l_.lower[v]) down += mix(static_cast<uint64_t>(c.colour[u]) + 0x51ed27);
                spend(l_.upper[v].size() + l_.lower[v].size());
                keyed[v] = {c.colour[v], up, down, v};
            }
            std::sort(keyed.begin(), keyed.end());
            int cells = 0;
            for (int k = 0; k < n; ++k) {
                const auto& [col, up, down, v] = keyed[k];
                if (k > 0 && (col != std::get<0>(keyed[k - 1]) || up != std::get<1>(keyed[k - 1]) ||
                              down != std::get<2>(keyed[k - 1]))) {
                    c.trace.push_back(mix(static_cast<uint64_t>(k) ^ mix(up) ^ (down << 1)));
                    ++cells;
                }
                c.colour[v] = cells;
            }
            ++cells;
            c.trace.push_back(static_cast<uint64_t>(cells));
            if (cells == c.cells) return;
            c.cells = cells;
        }
    }

    // c with v given a colour of its own, just before the rest of its colour.
    Colouring individualise(const Colouring& c, int v) {
        Colouring d = c;
        const int mine = c.colour[v];
        for (int u = 0; u < l_.n; ++u)
            if (c.colour[u] > mine || (c.colour[u] == mine && u != v)) ++d.colour[u];
        ++d.cells;
        d.trace.push_back(0xfeed);
        refine(d);
        return d;
    }

    // The first colour of several elements, or -1 when every colour has one.
    int firstshared(const Colouring& c) const {
        std::vector<int> size(c.cells, 0);
        for (int v = 0; v < l_.n; ++v) ++size[c.colour[v]];
        for (int k = 0; k < c.cells; ++k)
            if (size[k] > 1) return k;
        return -1;
    }

    // The permutation that maps a onto b, colour by colour (both discrete),
    // when it is an automorphism.
    bool leaf(const Colouring& a, const Colouring& b, std::vector<int>& perm) {
        const int n = l_.n;
        std::vector<int> of(n);
        for (int v = 0; v < n; ++v) of[b.colour[v]] = v;
        perm.assign(n, 0);
        for (int v = 0; v < n; ++v) perm[v] = of[a.colour[v]];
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
        const int k = firstshared(a);
        if (k < 0) return leaf(a, b, perm);
        int v = 0;
        while (a.colour[v] != k) ++v;
        const Colouring av = individualise(a, v);
        for (int w = 0; w < l_.n; ++w) {
            if (b.colour[w] != k) continue;
            const Colouring bw = individualise(b, w);
            if (bw.trace == av.trace && find(av, bw, perm)) return true;
        }
        return false;
    }

    BigCount order() {
        const int n = l_.n;
        Colouring c;
        c.colour.assign(n, 0);
        // Height and depth: the longest chains below and above each element.
        std::vector<int> height(n, 0), depth(n, 0), order = linear();
        for (int v : order)
            for (int u : l_.upper[v]) height[u] = std::max(height[u], height[v] + 1);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            for (int u : l_.lower[*it]) depth[u] = std::max(depth[u], depth[*it] + 1);
        std::vector<std::pair<int, int>> keys(n);
        for (int v = 0; v < n; ++v) keys[v] = {height[v], depth[v]};
        std::vector<std::pair<int, int>> distinct = keys;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (int v = 0; v < n; ++v)
            c.colour[v] = static_cast<int>(std::lower_bound(distinct.begin(), distinct.end(), keys[v]) - distinct.begin());
        c.cells = static_cast<int>(distinct.size());
        refine(c);
        BigCount total = 1;
        for (int k; (k = firstshared(c)) >= 0;) {
            int v = 0;
            while (c.colour[v] != k) ++v;
            const Colouring cv = individualise(c, v);
            // The orbit of v under the automorphisms found so far that fix
            // what c fixes, as classes of a union-find.
            std::vector<int> root(n);
            std::iota(root.begin(), root.end(), 0);
            auto findroot = [&](int x) {
                while (root[x] != x) x = root[x] = root[root[x]];
                return x;
            };
            uint64_t orbit = 1;
            std::vector<int> perm;
            for (int w = 0; w < n; ++w) {
                if (w == v || c.colour[w] != k) continue;
                if (findroot(w) == findroot(v)) {
                    ++orbit;
                    continue;
                }
                const Colouring cw = individualise(c, w);
                if (cw.trace != cv.trace || !find(cv, cw, perm)) continue;
                ++orbit;
                for (int x = 0; x < n; ++x) root[findroot(x)] = findroot(perm[x]);
            }
            total *= orbit;
            c = cv;
        }
        return total;
    }

private:
    void spend(uint64_t steps) {
        used_ += steps;
        if (used_ > budget_) throw TooMuchWork{};
    }

    // The elements in an order in which each comes after its lower covers.
    std::vector<int> linear() const {
        std::vector<int> waiting(l_.n), order;
        for (int v = 0; v < l_.n; ++v)
            if ((waiting[v] = static_cast<int>(l_.lower[v].size())) == 0) order.push_back(v);
        for (size_t k = 0; k < order.size(); ++k)
            for (int u : l_.upper[order[k]])
                if (--waiting[u] == 0) order.push_back(u);
        return order;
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
