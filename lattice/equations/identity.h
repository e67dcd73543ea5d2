// Whether an identity s = t (or an inequality s <= t, s >= t) holds in every
// lattice of a finite set K, and so in the variety that K generates.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "lattice/core/lattice.h"
#include "lattice/equations/term.h"

namespace lat {

struct IdentityResult {
    bool holds = true;
    // When it fails: the first lattice of K where it does (its place in K),
    // the first assignment there in lexicographic order of the values
    // (variables in the order of the equation's vars), and the values of the
    // two sides under it.
    int lattice = -1;
    std::vector<int> values;
    int left = -1, right = -1;
    uint64_t assignments = 0;  // assignments evaluated
};

// Tries every assignment of the variables in every lattice of K, in the
// order of K.
IdentityResult checkidentity(const Equation& e, const std::vector<Lattice>& K);
IdentityResult checkidentity(const Equation& e, const Lattice& l);

// The assignments a whole check needs: the sum over K of n^k for k
// variables (k = e.vars.size()), UINT64_MAX when that sum does not fit.
uint64_t assignmentsneeded(const Equation& e, const std::vector<Lattice>& K);

// The check on threads of the worker pool, with the same answer as the
// check above (the first failing assignment in the order of K and then
// lexicographic, and the assignments before it and it counted). The
// assignments are cut into tasks by the values of the first variables.
// done, when given, counts the assignments tried as they are (for a
// progress line); tick is the pool's. The run stops early when tick
// returns false or on an interruption (platform/interrupt.h): then
// complete is false and, unless a failure was found below every task not
// finished, holds says only that no failure was found.
struct ParallelIdentity {
    IdentityResult result;
    bool complete = true;
};
ParallelIdentity checkidentity(const Equation& e, const std::vector<Lattice>& K, int threads,
                               std::atomic<uint64_t>* done = nullptr, const std::function<bool()>& tick = {});

}  // namespace lat
