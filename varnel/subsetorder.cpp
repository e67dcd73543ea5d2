// The order of the all-subsets run: every subset of the factors, as the
// flags effective[1..n], in decreasing order of the subset read as a base-2
// number with factor 1 the most significant digit; and the constraint test.
#include <string>

#include "subsets.h"

namespace varnel {

bool nextsubset(int32_t numdirfacts, bool* effective, int32_t& numeffective) {
    int32_t n = numdirfacts;
    while (n >= 1 && !effective[n]) --n;
    if (n < 1) return false;
    effective[n] = false;
    for (int32_t i = n + 1; i <= numdirfacts; ++i) effective[i] = true;
    numeffective = 0;
    for (int32_t i = 1; i <= numdirfacts; ++i) numeffective += effective[i] ? 1 : 0;
    return true;
}

bool anyeffective(int32_t numdirfacts, const bool* effective) {
    for (int32_t i = 1; i <= numdirfacts; ++i)
        if (effective[i]) return true;
    return false;
}

void selectionofstep(int32_t n, int64_t s, bool* effective, int32_t& numeffective) {
    const uint64_t value = (uint64_t{1} << n) - static_cast<uint64_t>(s);
    numeffective = 0;
    for (int32_t i = 1; i <= n; ++i) {
        effective[i] = (value >> (n - i)) & 1;
        numeffective += effective[i] ? 1 : 0;
    }
}

std::string selection(const bool* effective, int32_t n) {
    std::string s;
    for (int32_t i = 1; i <= n; ++i) s += effective[i] ? 'y' : 'n';
    return s;
}

bool testconstraints(const Factors& facts, const bool* effective) {
    for (int32_t c = 1; c <= facts.numconstraints; ++c)
        if (effective[facts.constraints[c].iffact] && effective[facts.constraints[c].thennotfact]) return false;
    return true;
}

}  // namespace varnel
