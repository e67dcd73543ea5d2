// The all-subsets run when only counts are written (no per-step lines, no
// listings, no trace) and every lattice used is a true lattice: |L|, the
// atoms and the coatoms of each subset are counted from the pairwise
// projections (pairwise.cpp) instead of the closure, and everything that
// the closure would write or check along the way is reproduced from the
// counts: the growth marks and the block-full stop from |L|, the atom and
// coatom marks from |L| and the place of the least and greatest vectors in
// the order of discovery (the closure's first two passes always find both),
// the checks on the least and greatest vector from x^y^z and x+y+z.
//
// |L| shows only in the marks, the block-full stop and the largest |L|. A
// subset's product is a homomorphic image of the product of any superset,
// and every superset comes earlier in the run; so when there are no marks,
// |L| is counted only for subsets that no allowed subset contains.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "pairwise.h"
#include "platform/checked.h"
#include "subsets.h"
#include "varnel.h"

namespace varnel {

namespace {

// Per factor, as bit masks over the factors (bit i - 1 for factor i): where
// x (y, z) is the least (greatest) element of the projection; where the
// projection has one element; where its least element is not element 1;
// where its greatest is neither element 1 nor the last.
struct EndMasks {
    uint64_t xlo = 0, xhi = 0, ylo = 0, yhi = 0, zlo = 0, zhi = 0, flat = 0, lowwrong = 0, highwrong = 0;
};

// |L| of a subset, or a lower bound 3 when it is not needed.
struct Size {
    int64_t value = 0;
    bool known = false;
};

class PairwiseRun {
public:
    PairwiseRun(Varnel& v, Tally& t)
        : v_(v), t_(t), ws_(v.ws), p_(v.product()), n_(v.facts.numdirfacts), progstep_(v.opts.progstep),
          cap_(static_cast<int64_t>(v.ws.capacity) + 1),
          markfrom_(progstep_ > 0 ? std::min<int64_t>(growthmarkfrom, int64_t{candidatestep} * progstep_) : cap_),
          apart_(static_cast<size_t>(n_) + 1, 0), B_(static_cast<size_t>(n_) + 8), T_(static_cast<size_t>(n_) + 8) {
        preparepairwise(v.store, v.facts, pw_);
        maskfactors();
    }

    void run(int32_t numsubsets) {
        do {
            t_.step = platform::add32(t_.step, 1);
            StepOutcome o;
            std::copy(std::begin(ws_.effective), std::end(ws_.effective), std::begin(o.effective));
            ws_.proginterval = progstep_;
            o.allowed = testconstraints(v_.facts, ws_.effective);
            if (o.allowed) {
                t_.elaborated = platform::add32(t_.elaborated, 1);
                countstep(o);
                account(v_, t_, o);
            } else {
                disregard(v_, t_, o);
            }
            if (!nextsubset(n_, ws_.effective, ws_.numeffective)) errorstop("Internal program error, code=p7f3s9");
            closestep(v_, t_, ws_.proginterval, numsubsets);
        } while (anyeffective(n_, ws_.effective));
    }

private:
    // The factors that a constraint keeps apart from each factor, and the
    // end masks.
    void maskfactors() {
        for (int32_t c = 1; c <= v_.facts.numconstraints; ++c) {
            const int32_t a = v_.facts.constraints[c].iffact, b = v_.facts.constraints[c].thennotfact;
            apart_[a] |= uint64_t{1} << (b - 1);
            apart_[b] |= uint64_t{1} << (a - 1);
        }
        for (int32_t i = 1; i <= n_; ++i) {
            const DirFact& f = v_.facts.dirfacts[i];
            const uint64_t bit = uint64_t{1} << (i - 1);
            if (f.x == pw_.bottom[i]) m_.xlo |= bit;
            if (f.x == pw_.top[i]) m_.xhi |= bit;
            if (f.y == pw_.bottom[i]) m_.ylo |= bit;
            if (f.y == pw_.top[i]) m_.yhi |= bit;
            if (f.z == pw_.bottom[i]) m_.zlo |= bit;
            if (f.z == pw_.top[i]) m_.zhi |= bit;
            if (pw_.bottom[i] == pw_.top[i]) m_.flat |= bit;
            if (pw_.bottom[i] != 1) m_.lowwrong |= bit;
            if (pw_.top[i] != 1 && pw_.top[i] != v_.store.latsize[f.latwh]) m_.highwrong |= bit;
        }
    }

    // The effective factors as bits.
    uint64_t subsetbits() const {
        uint64_t s = 0;
        for (int32_t i = 1; i <= n_; ++i)
            if (ws_.effective[i]) s |= uint64_t{1} << (i - 1);
        return s;
    }

    // No allowed subset holds s and one more factor f.
    bool maximal(uint64_t s) const {
        for (int32_t f = 1; f <= n_; ++f) {
            const uint64_t bit = uint64_t{1} << (f - 1);
            if (!(s & bit) && (apart_[f] & (s | bit)) == 0) return false;
        }
        return true;
    }

    // |L| is 1 when the least and greatest vectors coincide, 2 when x, y and
    // z are each one of them, and else at least 3; it is counted when the
    // largest |L| may need it (s maximal) or the growth marks show it.
    Size size(uint64_t s, bool maximal) const {
        const auto is = [s](uint64_t where) { return (s & ~where) == 0; };
        Size z;
        z.value = is(m_.flat) ? 1
                  : ((is(m_.xlo) || is(m_.xhi)) && (is(m_.ylo) || is(m_.yhi)) && (is(m_.zlo) || is(m_.zhi))) ? 2
                                                                                                          : 3;
        z.known = z.value < 3;
        if (!z.known && (maximal || progstep_ > 0)) {
            const int64_t first = maximal ? cap_ : std::max<int64_t>(4, markfrom_);
            z.value = countelements(pw_, s, first);
            z.known = maximal || z.value < first;
            if (!z.known) z.value = countelements(pw_, s, cap_), z.known = true;
        }
        return z;
    }

    // The candidate marks of the atom (least) or coatom search: the closure's
    // first two passes place the least (greatest) vector among the candidates.
    void marks(int64_t size, bool least, const char* tag) {
        if (progstep_ <= 0 || size < ws_.proginterval) return;
        std::vector<uint8_t>& end = least ? B_ : T_;
        for (int32_t i = 1; i <= n_; ++i)
            end[i - 1] = static_cast<uint8_t>(ws_.effective[i] ? (least ? pw_.bottom[i] : pw_.top[i]) : 1);
        const int32_t interval = ws_.proginterval;
        initbl(p_);
        genblpasses(p_, 2);
        const int32_t skip = rowindex(ws_, end.data());
        ws_.proginterval = interval;
        candidatemarks(p_, size, skip, tag);
    }

    // Atoms, then coatoms, with their checks and marks.
    void countends(uint64_t s, int64_t size, StepOutcome& o) {
        o.numatoms = o.numcoatoms = 0;
        if (size < 2) return;
        if (!listsok_) liststartcheck(p_);
        if (size > 2 && (s & m_.lowwrong)) errorstop("Something is wrong, code = W3bT7s.");
        ws_.proginterval = platform::mul32(candidatestep, progstep_);
        marks(size, true, "a?:");
        o.numatoms = size == 2 ? 1 : countatoms(pw_, s);
        if (!listsok_) listendcheck(p_);
        listsok_ = true;
        if (size > 2 && (s & m_.highwrong)) errorstop("Something is wrong, code = W5bH7s.");
        ws_.proginterval = platform::mul32(candidatestep, progstep_);
        marks(size, false, "c?:");
        o.numcoatoms = size == 2 ? 1 : countcoatoms(pw_, s);
    }

    // An allowed step: what the closure would write while it grows, the
    // largest |L|, the atoms and the coatoms.
    void countstep(StepOutcome& o) {
        const uint64_t s = subsetbits();
        const Size z = size(s, maximal(s));
        if (z.known) {
            initbl(p_);  // the one to three generators, as the closure starts
            emulategrowth(p_, z.value);
            if (z.value > t_.maxsize)
                t_.maxsize = static_cast<int32_t>(z.value), t_.maxsizesel = selection(ws_.effective, n_);
        }
        countends(s, z.value, o);
        o.blsize = 0;  // the largest |L| is kept above
    }

    Varnel& v_;
    Tally& t_;
    Workspace& ws_;
    Product p_;
    Pairwise pw_;
    const int32_t n_;
    const int32_t progstep_;
    const int64_t cap_;
    const int64_t markfrom_;
    std::vector<uint64_t> apart_;
    EndMasks m_;
    bool listsok_ = false;
    std::vector<uint8_t> B_, T_;  // the least and greatest vectors of the subset
};

}  // namespace

void runpairwise(Varnel& v, Tally& t, int32_t numsubsets) {
    auto run = std::make_unique<PairwiseRun>(v, t);
    run->run(numsubsets);
}

}  // namespace varnel
