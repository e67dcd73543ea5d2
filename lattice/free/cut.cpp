// The cut of the count by parts into pieces (PairwiseProduct::pieces).
//
// A piece is a node of a search over all open factors that branches the
// way the count by parts does (groups.cpp): at every node, on the factor
// bound to the most others in the largest group of bound factors. Branching
// so, the groups below the pieces are the groups the count of the whole
// meets, and the pieces together cost about what the whole costs; a cut by
// another rule breaks the groups apart differently in every piece and
// multiplies the groups to count (four times as many on FD(7)).
//
// The cut is best first: the node with the largest bound (the product of
// the numbers of allowed values of its open factors, as log2) is split
// until there are at least target nodes or none can be split; ties go to
// the first in the search's order. The pieces are the nodes left, in the
// search's order (lexicographic in their paths of values), each with its
// open factors and their allowed values, so that a piece is counted without
// replaying its path. They depend on the product and target alone: the same
// in every run, on any number of threads and on every machine. They are
// disjoint and cover L, so their counts add up to |L|.
#include <algorithm>
#include <bit>
#include <cmath>
#include <queue>

#include "lattice/free/groups.h"
#include "lattice/free/pairwise.h"

namespace lat {

PairwiseProduct::Pieces PairwiseProduct::pieces(size_t target) const {
    PartsResult unused;
    GroupCache<U128> nocache(0);
    Parts<U128> walker(*this, nocache, unused, nullptr, nullptr);
    struct Node {
        std::vector<int> path;
        std::vector<int> fac;  // the open factors
        std::vector<Set> al;   // their allowed values
        double bound = 0;      // log2 of the product of the numbers of allowed values
    };
    std::vector<Node> nodes;
    auto add = [&](std::vector<int> path, std::vector<int> fac, std::vector<Set> al) {
        double bound = 0;
        for (Set a : al) bound += std::log2(static_cast<double>(std::popcount(a)));
        nodes.push_back(Node{std::move(path), std::move(fac), std::move(al), bound});
    };
    {
        std::vector<int> fac;
        std::vector<Set> al;
        for (int f : kept_)
            if (proj_[f] & (proj_[f] - 1)) {
                fac.push_back(f);
                al.push_back(proj_[f]);
            }
        add({}, std::move(fac), std::move(al));
    }
    auto later = [&](size_t a, size_t b) {
        if (nodes[a].bound != nodes[b].bound) return nodes[a].bound < nodes[b].bound;
        return nodes[b].path < nodes[a].path;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> queue(later);
    if (nodes[0].fac.size() > 1) queue.push(0);
    std::vector<char> split(1, 0);
    size_t live = 1;
    while (live < target && !queue.empty()) {
        const size_t i = queue.top();
        queue.pop();
        const int c = walker.loadnode(nodes[i].fac.data(), nodes[i].al.data(), static_cast<int>(nodes[i].fac.size()));
        const int b = walker.cutfactor(c);
        if (b < 0) continue;  // every group has one factor: counted at once, never split
        split[i] = 1;
        --live;
        const int* fac = walker.nodefactors();
        const Set* al = walker.nodeallowed();
        const int fb = fac[b];
        std::vector<int> child = nodes[i].path;
        child.push_back(0);
        for (Set vs = al[b]; vs; vs &= vs - 1) {
            const int v = std::countr_zero(vs);
            child.back() = v;
            std::vector<int> cf;
            std::vector<Set> ca;
            for (int k = 0; k < c; ++k) {
                if (k == b) continue;
                const Set na = al[k] & related(fb, fac[k], v);
                if (na & (na - 1)) {
                    cf.push_back(fac[k]);
                    ca.push_back(na);
                }
            }
            const bool open = cf.size() > 1;
            add(child, std::move(cf), std::move(ca));
            split.push_back(0);
            ++live;
            if (open) queue.push(nodes.size() - 1);
        }
        // A node split is not needed again.
        nodes[i].fac = {};
        nodes[i].al = {};
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!split[i]) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return nodes[a].path < nodes[b].path; });
    Pieces out;
    for (size_t i : order) {
        const Node& n = nodes[i];
        out.off.push_back(out.values.size());
        out.len.push_back(static_cast<int>(n.path.size()));
        out.values.insert(out.values.end(), n.path.begin(), n.path.end());
        out.bound.push_back(n.bound);
        out.at.push_back(out.factors.size());
        out.open.push_back(static_cast<int>(n.fac.size()));
        out.factors.insert(out.factors.end(), n.fac.begin(), n.fac.end());
        out.allowed.insert(out.allowed.end(), n.al.begin(), n.al.end());
    }
    return out;
}

}  // namespace lat
