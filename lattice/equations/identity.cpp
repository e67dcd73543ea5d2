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

#include "lattice/core/workerpool.h"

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

// Searches l over the assignments whose first fixed values are prefix,
// the others running as an odometer; true when the identity holds there.
// count gets the assignments tried (up to and with the failing one). stop,
// when given, is looked at every 2^16 assignments: when set the search ends
// early and returns true with stopped set.
bool search(const Program& p, Relation rel, const Lattice& l, const std::vector<int>& prefix, IdentityResult& r,
            uint64_t& count, const std::function<bool()>& stop = {}, bool* stopped = nullptr,
            std::atomic<uint64_t>* done = nullptr) {
    const int n = l.n, k = p.vars;
    const int fixed = static_cast<int>(prefix.size());
    std::vector<int> values(k, 0);
    std::copy(prefix.begin(), prefix.end(), values.begin());
    std::vector<int> val(p.steps.size(), 0);
    const uint8_t* J = l.join.data();
    const uint8_t* M = l.meet.data();
    const Step* steps = p.steps.data();
    const int nsteps = static_cast<int>(p.steps.size());
    int first = 0;  // the first step to run
    count = 0;
    uint64_t reported = 0;
    for (;;) {
        for (int s = first; s < nsteps; ++s) {
            const Step& st = steps[s];
            val[s] = st.op == Term::var ? values[st.a]
                   : st.op == Term::join ? J[val[st.a] * n + val[st.b]]
                                         : M[val[st.a] * n + val[st.b]];
        }
        ++count;
        if (!satisfies(l, val[p.left], rel, val[p.right])) {
            r.holds = false;
            r.values = values;
            r.left = val[p.left];
            r.right = val[p.right];
            if (done) done->fetch_add(count - reported, std::memory_order_relaxed);
            return false;
        }
        if ((count & 0xFFFF) == 0) {
            if (done) done->fetch_add(count - reported, std::memory_order_relaxed);
            reported = count;
            if (stop && stop()) {
                if (stopped) *stopped = true;
                return true;
            }
        }
        int i = k - 1;
        while (i >= fixed && ++values[i] == n) values[i--] = 0;
        if (i < fixed) break;
        first = p.from[i];
    }
    if (done) done->fetch_add(count - reported, std::memory_order_relaxed);
    return true;
}

}  // namespace

IdentityResult checkidentity(const Equation& e, const std::vector<Lattice>& K) {
    const Program p = compile(e);
    IdentityResult r;
    for (size_t i = 0; i < K.size(); ++i) {
        uint64_t count = 0;
        const bool holds = K[i].n == 0 || search(p, e.rel, K[i], {}, r, count);
        r.assignments += count;
        if (!holds) {
            r.lattice = static_cast<int>(i);
            return r;
        }
    }
    return r;
}

IdentityResult checkidentity(const Equation& e, const Lattice& l) {
    const Program p = compile(e);
    IdentityResult r;
    uint64_t count = 0;
    if (l.n > 0 && !search(p, e.rel, l, {}, r, count)) r.lattice = 0;
    r.assignments = count;
    return r;
}

namespace {

// n^k, or UINT64_MAX when it does not fit.
uint64_t power(uint64_t n, int k) {
    uint64_t v = 1;
    for (int i = 0; i < k; ++i) {
        if (n != 0 && v > UINT64_MAX / n) return UINT64_MAX;
        v *= n;
    }
    return v;
}

}  // namespace

uint64_t assignmentsneeded(const Equation& e, const std::vector<Lattice>& K) {
    const int k = static_cast<int>(e.vars.size());
    uint64_t all = 0;
    for (const Lattice& l : K) {
        if (l.n == 0) continue;
        const uint64_t one = power(static_cast<uint64_t>(l.n), k);
        if (one > UINT64_MAX - all) return UINT64_MAX;
        all += one;
    }
    return all;
}

// Each lattice's assignments are cut into tasks by the values of its first
// variables, as few as leave at most 2^20 assignments a task; tasks are
// numbered in the order of K and then of the values, which is the order of
// the serial search. A failing task lowers the bound `failed`: tasks past
// it end at once or at their next look, those before it run to their end,
// so the first failure found in task order is the serial search's first.
ParallelIdentity checkidentity(const Equation& e, const std::vector<Lattice>& K, int threads,
                               std::atomic<uint64_t>* done, const std::function<bool()>& tick) {
    const Program p = compile(e);
    const int k = p.vars;
    struct Task {
        int lattice;
        uint64_t first;  // the number of its prefix, in base n
        int fixed;       // the variables its prefix fixes
    };
    std::vector<Task> tasks;
    constexpr uint64_t pertask = uint64_t{1} << 20;
    for (size_t i = 0; i < K.size(); ++i) {
        const int n = K[i].n;
        if (n == 0) continue;
        int fixed = 0;
        while (fixed < k && power(static_cast<uint64_t>(n), k - fixed) > pertask) ++fixed;
        const uint64_t count = power(static_cast<uint64_t>(n), fixed);
        for (uint64_t c = 0; c < count; ++c) tasks.push_back({static_cast<int>(i), c, fixed});
    }
    struct Outcome {
        IdentityResult r;
        uint64_t count = 0;
        bool failed = false, finished = false;
    };
    std::vector<Outcome> outcomes(tasks.size());
    std::atomic<size_t> failed{tasks.size()};  // the first failing task known
    lat::WorkerPool pool(threads);
    const auto& stopflag = pool.stopflag();
    pool.run(
        tasks.size(),
        [&](size_t t, int) {
            if (t > failed.load(std::memory_order_relaxed)) return;
            const Task& task = tasks[t];
            const Lattice& l = K[task.lattice];
            std::vector<int> prefix(task.fixed);
            for (int v = task.fixed - 1, c = 0; v >= 0; --v, ++c) {
                uint64_t q = task.first;
                for (int s = 0; s < c; ++s) q /= static_cast<uint64_t>(l.n);
                prefix[v] = static_cast<int>(q % static_cast<uint64_t>(l.n));
            }
            Outcome& o = outcomes[t];
            bool stopped = false;
            auto stop = [&] { return stopflag.load(std::memory_order_relaxed) || t > failed.load(std::memory_order_relaxed); };
            const bool holds = search(p, e.rel, l, prefix, o.r, o.count, stop, &stopped, done);
            if (stopped) return;
            o.finished = true;
            if (!holds) {
                o.failed = true;
                size_t known = failed.load();
                while (t < known && !failed.compare_exchange_weak(known, t)) {
                }
            }
        },
        tick ? tick : std::function<bool()>{}, 0.5);
    ParallelIdentity out;
    // The answer is the first failing task when every task before it ran to
    // its end; otherwise (a stop) the run is incomplete.
    for (size_t t = 0; t < tasks.size(); ++t) {
        const Outcome& o = outcomes[t];
        if (!o.finished) {
            out.complete = false;
            break;
        }
        out.result.assignments += o.count;
        if (o.failed) {
            out.result.holds = false;
            out.result.lattice = tasks[t].lattice;
            out.result.values = o.r.values;
            out.result.left = o.r.left;
            out.result.right = o.r.right;
            break;
        }
    }
    return out;
}

}  // namespace lat
