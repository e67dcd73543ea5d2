// The depth-first search of the pairwise engine (pairwise.h), shared by the
// counts of subsets (pairwise.cpp), the whole-product search and its
// estimate (search.cpp) and the count of pieces one by one (pieces.cpp). Why it meets no dead end, why forced
// factors are dropped and in which order it branches is said at the top of
// pairwise.cpp. Internal to the lattice library.
#pragma once

#include "lattice/free/pairwise.h"

// The search counts bits at every node: use the processor's population
// count instruction (every x86-64 processor of the last fifteen years has
// it) rather than a library call.
#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC target("popcnt")
#endif

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>

namespace lat {

// The depth-first search over one product (all factors or a subset). Level
// d of the search holds the open factors (act) and their allowed values
// (allow) at offset d * width of the scratch arrays.
class Search {
public:
    Search(const PairwiseProduct& p, PairwiseProduct::Scratch& s, bool lex)
        : rows_(p.rows_.data()), base_(p.base_.data()), nf_(p.nf_), width_(p.nf_), act_(s.act.data()),
          allow_(s.allow.data()), value_(s.value.data()), lex_(lex) {}

    // The root: the open factors among list, with their projections.
    template <bool Emit>
    int root(const PairwiseProduct& p, const int* list, int m) {
        int c = 0;
        for (int k = 0; k < m; ++k) {
            const int f = list[k];
            const Set w = p.proj_[f];
            if (w & (w - 1)) {
                act_[c] = f;
                allow_[c] = w;
                ++c;
            } else if (Emit) {
                value_[f] = std::countr_zero(w);
            }
        }
        return c;
    }

    // The open factors at level d and their allowed values.
    // Level 0 set to a node given by its open factors and their allowed
    // values (a piece of the count): the number of open factors.
    int start(const int* factors, const Set* allowed, int c) {
        for (int k = 0; k < c; ++k) {
            act_[k] = factors[k];
            allow_[k] = allowed[k];
        }
        return c;
    }

    const int* openat(int d) const { return act_ + static_cast<size_t>(d) * width_; }
    const Set* allowat(int d) const { return allow_ + static_cast<size_t>(d) * width_; }

    // The values still allowed to the k-th open factor at level d.
    Set allowedat(int d, int k) const { return allow_[static_cast<size_t>(d) * width_ + k]; }

    // The open factor to branch on at a level with c > 0 open factors.
    int branch(int d, int c) const {
        if (lex_) return 0;
        const Set* al = allow_ + static_cast<size_t>(d) * width_;
        int b = 0, best = 65;
        for (int k = 0; k < c; ++k) {
            const int pc = std::popcount(al[k]);
            if (pc < best) best = pc, b = k;
        }
        return b;
    }

    // Level d + 1 from level d (c open factors) by giving act[b] the value
    // v; returns the number of factors left open.
    template <bool Emit>
    int child(int d, int c, int b, int v) {
        const size_t off = static_cast<size_t>(d) * width_;
        const int* act = act_ + off;
        const Set* al = allow_ + off;
        int* nact = act_ + off + width_;
        Set* nal = allow_ + off + width_;
        const int f = act[b];
        const Set* r = rows_ + (static_cast<size_t>(base_[f]) + v) * nf_;
        if (Emit) value_[f] = v;
        int nc = 0;
        for (int k = 0; k < c; ++k) {
            if (k == b) continue;
            const int g = act[k];
            const Set w = al[k] & r[g];
            if (w & (w - 1)) {
                nact[nc] = g;
                nal[nc] = w;
                ++nc;
            } else if (Emit) {
                value_[g] = std::countr_zero(w);
            }
        }
        return nc;
    }

    // Counts (and with Emit hands on) the elements below a node at level d
    // with c open factors; stops when the count reaches cap, or when *stop
    // is set (then aborted; partial gets the count every 4096 nodes).
    template <bool Emit>
    void below(int d, int c) {
        if (c == 0) {
            ++counted;
            if (Emit) emit();
            return;
        }
        if (stop && (++ticks_ & 4095) == 0) {
            partial->store(counted, std::memory_order_relaxed);
            if (stop->load(std::memory_order_relaxed)) aborted = true;
        }
        const int b = branch(d, c);
        const Set vs0 = allow_[static_cast<size_t>(d) * width_ + b];
        for (Set vs = vs0; vs; vs &= vs - 1) {
            const int nc = child<Emit>(d, c, b, std::countr_zero(vs));
            if (!Emit && nc <= 1)
                counted += nc == 0 ? 1 : std::popcount(allow_[static_cast<size_t>(d + 1) * width_]);
            else
                below<Emit>(d + 1, nc);
            if (counted >= cap || aborted) return;
        }
    }

    void emit() { (*onelement)(value_); }

    uint64_t counted = 0;
    uint64_t cap = UINT64_MAX;
    const std::atomic<bool>* stop = nullptr;
    std::atomic<uint64_t>* partial = nullptr;
    bool aborted = false;
    // For Emit: the receiver of the elements.
    const std::function<void(const int*)>* onelement = nullptr;

private:
    const Set* rows_;
    const int* base_;
    int nf_, width_;
    int* act_;
    Set* allow_;
    int* value_;
    bool lex_;
    uint64_t ticks_ = 0;
};

}  // namespace lat
