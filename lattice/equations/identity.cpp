// Deciding an identity over a finite set K of finite lattices.
//
// An identity holds in the variety V(K) = HSP(K) exactly when it holds in
// every lattice of K (identities are kept by homomorphic images,
// sublattices and products), and it holds in a finite lattice exactly when
// it holds under each of the n^k assignments of its k variables. So the
// answer is a finite search, and the first failing assignment found is a
// counterexample.
//
// The search runs the assignments in lexicographic order, as an odometer
// whose last variable turns fastest. The two sides are compiled into one
// flat program over the lattice's tables (one step per node of the two
// trees, operands before their node), with the steps sorted stably by the
// highest variable each depends on; sorting so keeps operands before their
// nodes, since a node depends on every variable its operands do. When the
// odometer moves variable i (and resets the ones after it), the steps that
// depend only on variables before i keep their values, so only the tail of
// the program from the first step depending on variable i or later is run.
// For the inner variable that is usually a few steps.
#include "lattice/equations/identity.h"

#include <algorithm>
#include <numeric>

namespace lat {

namespace {

struct Step {
    Term::Op op;
    int a, b;  // var: the variable; join, meet: the steps of the operands
};

struct Program {
    std::vector<Step> steps;
    int left = 0, right = 0;       // the steps holding the two sides
    std::vector<int> from;         // from[i]: the first step depending on variable i or a later one
    int vars = 0;
};

Program compile(const Equation& e) {
    // The nodes of both sides in one list, with the highest variable of each.
    struct Item {
        Term::Op op;
        int a, b, top;
    };
    std::vector<Item> items;
    auto add = [&](const Term& t) {
        const int base = static_cast<int>(items.size());
        for (const auto& n : t.nodes) {
            if (n.op == Term::var)
                items.push_back({n.op, n.a, 0, n.a});
            else
                items.push_back({n.op, base + n.a, base + n.b, std::max(items[base + n.a].top, items[base + n.b].top)});
        }
        return static_cast<int>(items.size()) - 1;
    };
    const int l = add(e.left), r = add(e.right);
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return items[p].top < items[q].top; });
    std::vector<int> place(items.size());
    for (size_t k = 0; k < order.size(); ++k) place[order[k]] = static_cast<int>(k);
    Program p;
    p.vars = std::max(static_cast<int>(e.vars.size()), std::max(e.left.variables(), e.right.variables()));
    for (int k : order) {
        const Item& it = items[k];
        p.steps.push_back(it.op == Term::var ? Step{it.op, it.a, 0} : Step{it.op, place[it.a], place[it.b]});
    }
    p.left = place[l];
    p.right = place[r];
    p.from.assign(p.vars, static_cast<int>(p.steps.size()));
    for (int i = 0; i < p.vars; ++i)
        for (size_t k = 0; k < order.size(); ++k)
            if (items[order[k]].top >= i) {
                p.from[i] = static_cast<int>(k);
                break;
            }
    return p;
}

// Searches l; true when the identity holds there.
bool search(const Program& p, Relation rel, const Lattice& l, IdentityResult& r) {
    const int n = l.n, k = p.vars;
    std::vector<int> values(k, 0);
    std::vector<int> val(p.steps.size(), 0);
    const uint8_t* J = l.join.data();
    const uint8_t* M = l.meet.data();
    const Step* steps = p.steps.data();
    const int nsteps = static_cast<int>(p.steps.size());
    int changed = 0;
    uint64_t count = 0;
    for (;;) {
        for (int s = k == 0 ? 0 : p.from[changed]; s < nsteps; ++s) {
            const Step& st = steps[s];
            val[s] = st.op == Term::var ? values[st.a]
                   : st.op == Term::join ? J[val[st.a] * n + val[st.b]]
                                         : M[val[st.a] * n + val[st.b]];
        }
        ++count;
        if (!satisfies(l, val[p.left], rel, val[p.right])) {
            r.assignments += count;
            r.holds = false;
            r.values = values;
            r.left = val[p.left];
            r.right = val[p.right];
            return false;
        }
        int i = k - 1;
        while (i >= 0 && ++values[i] == n) values[i--] = 0;
        if (i < 0) break;
        changed = i;
    }
    r.assignments += count;
    return true;
}

}  // namespace

IdentityResult checkidentity(const Equation& e, const std::vector<Lattice>& K) {
    const Program p = compile(e);
    IdentityResult r;
    for (size_t i = 0; i < K.size(); ++i)
        if (K[i].n > 0 && !search(p, e.rel, K[i], r)) {
            r.lattice = static_cast<int>(i);
            return r;
        }
    return r;
}

IdentityResult checkidentity(const Equation& e, const Lattice& l) {
    const Program p = compile(e);
    IdentityResult r;
    if (l.n > 0 && !search(p, e.rel, l, r)) r.lattice = 0;
    return r;
}

}  // namespace lat
