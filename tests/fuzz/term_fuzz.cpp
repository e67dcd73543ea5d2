// Fuzz target: latkit's reader of terms and equations (lattice/equations/term.h). The
// input is read both as a term (lat::parseterm) and as an equation
// (lat::parseequation). What reads is printed in both styles, Unicode and
// ASCII, and the print read again: it must give the same term (the same
// equation: sides, relation and variable names). Then the terms are
// evaluated in the pentagon N5 and the diamond M3, under every assignment of
// the variables when there are at most three and under 32 assignments drawn
// from the input otherwise, the value of a term being checked against the
// values of its two operands. A text that is no term is an orderly end
// (lat::TermError, a platform::AbnormalEnd); anything else is a finding.
//
// Its one finding, a term of 501 nested parentheses whose print nests 1002
// deep and did not read back (tests/fuzz/reproducers/term-unicodedepth.txt),
// is mended: the reader refuses a term whose print would nest too deep.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lattice/core/lattice.h"
#include "lattice/equations/term.h"
#include "platform/abend.h"

namespace {

// The lattice of n elements with those covering edges (lower, upper).
lat::Lattice makelattice(int n, const std::vector<std::pair<int, int>>& edges) {
    std::vector<lat::Set> up(n);
    for (int a = 0; a < n; ++a) up[a] = lat::bit(a);
    for (auto [a, b] : edges) up[a] |= lat::bit(b);
    for (int round = 0; round < n; ++round)
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (lat::has(up[a], b)) up[a] |= up[b];
    lat::Lattice l;
    l.names = lat::standardnames(n);
    if (!lat::fromorder(up, l) || !lat::consistent(l)) std::abort();
    return l;
}

const lat::Lattice& n5() {
    static const lat::Lattice l = makelattice(5, {{0, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 4}});
    return l;
}

const lat::Lattice& m3() {
    static const lat::Lattice l = makelattice(5, {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {2, 4}, {3, 4}});
    return l;
}

// Checks the value of every node of t under values against its operands'.
void evaluatechecked(const lat::Term& t, const lat::Lattice& l, const std::vector<int>& values,
                     std::vector<int>& work) {
    const int v = lat::evaluate(t, l, values.data(), work);
    if (v < 0 || v >= l.n || v != work[static_cast<size_t>(t.root())]) std::abort();
    for (size_t k = 0; k < t.nodes.size(); ++k) {
        const lat::Term::Node& node = t.nodes[k];
        if (node.op == lat::Term::var) {
            if (node.a < 0 || node.a >= static_cast<int>(values.size()) || work[k] != values[node.a]) std::abort();
            continue;
        }
        if (node.a < 0 || node.b < 0 || node.a >= static_cast<int>(k) || node.b >= static_cast<int>(k)) std::abort();
        const int a = work[node.a], b = work[node.b];
        if (work[k] != (node.op == lat::Term::join ? l.j(a, b) : l.m(a, b))) std::abort();
    }
}

// The assignments of nv variables in l: all of them for at most three
// variables, else 32 drawn from seed.
std::vector<std::vector<int>> assignments(int nv, const lat::Lattice& l, uint64_t seed) {
    std::vector<std::vector<int>> out;
    if (nv <= 3) {
        int count = 1;
        for (int i = 0; i < nv; ++i) count *= l.n;
        for (int c = 0; c < count; ++c) {
            std::vector<int> v(static_cast<size_t>(nv));
            for (int i = 0, r = c; i < nv; ++i, r /= l.n) v[i] = r % l.n;
            out.push_back(std::move(v));
        }
        return out;
    }
    for (int c = 0; c < 32; ++c) {
        std::vector<int> v(static_cast<size_t>(nv));
        for (int& x : v) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            x = static_cast<int>((seed >> 33) % static_cast<uint64_t>(l.n));
        }
        out.push_back(std::move(v));
    }
    return out;
}

void runterm(const std::string& text, uint64_t seed) {
    std::vector<std::string> vars;
    lat::Term t;
    try {
        t = lat::parseterm(text, vars);
    } catch (const platform::AbnormalEnd&) {
        return;
    }
    if (t.nodes.empty() || t.variables() != static_cast<int>(vars.size())) std::abort();
    for (auto style : {lat::TermStyle::unicode, lat::TermStyle::ascii}) {
        const std::string printed = lat::print(t, vars, style);
        std::vector<std::string> again;
        const lat::Term back = lat::parseterm(printed, again);
        if (!(back == t) || again != vars) std::abort();
    }
    std::vector<int> work;
    for (const lat::Lattice* l : {&n5(), &m3()})
        for (const auto& values : assignments(static_cast<int>(vars.size()), *l, seed))
            evaluatechecked(t, *l, values, work);
}

void runequation(const std::string& text, uint64_t seed) {
    lat::Equation e;
    try {
        e = lat::parseequation(text);
    } catch (const platform::AbnormalEnd&) {
        return;
    }
    const int nv = static_cast<int>(e.vars.size());
    if (e.left.nodes.empty() || e.right.nodes.empty() || e.left.variables() > nv || e.right.variables() > nv)
        std::abort();
    for (auto style : {lat::TermStyle::unicode, lat::TermStyle::ascii}) {
        const std::string printed = lat::print(e, style);
        const lat::Equation back = lat::parseequation(printed);
        if (!(back.left == e.left) || !(back.right == e.right) || back.rel != e.rel || back.vars != e.vars)
            std::abort();
    }
    // The relation both ways round: s <= t is t >= s, and s = t holds when
    // both s <= t and s >= t do.
    std::vector<int> work;
    for (const lat::Lattice* l : {&n5(), &m3()})
        for (const auto& values : assignments(nv, *l, seed)) {
            evaluatechecked(e.left, *l, values, work);
            const int s = work[static_cast<size_t>(e.left.root())];
            evaluatechecked(e.right, *l, values, work);
            const int t = work[static_cast<size_t>(e.right.root())];
            const bool holds = lat::satisfies(*l, s, e.rel, t);
            const bool below = lat::satisfies(*l, s, lat::Relation::below, t);
            const bool above = lat::satisfies(*l, s, lat::Relation::above, t);
            if (below != lat::satisfies(*l, t, lat::Relation::above, s)) std::abort();
            if (holds != (e.rel == lat::Relation::below ? below : e.rel == lat::Relation::above ? above : below && above))
                std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint64_t seed = 1469598103934665603ULL;  // FNV-1a of the input
    for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211ULL;
    runterm(text, seed);
    runequation(text, seed);
    return 0;
}
