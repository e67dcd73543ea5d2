// The all-subsets run (subsets.cpp): the product over every non-empty subset
// of the direct factors that the constraints allow, in decreasing order of
// the subset read as a base-2 number (factor 1 the most significant digit),
// with the atom and coatom spectra, the (atoms, coatoms) pairs, the largest
// values and the subsets where they first occurred.
//
// Its pieces: the subset order (subsetorder.cpp), one step and its
// bookkeeping (subsetstep.cpp), three ways to run the steps (one after
// another, sequentialrun.cpp; on a worker pool, workerpool.cpp; counted
// pairwise, pairwiserun.cpp), the atom and coatom counts that occurred (atomcounts.cpp) and the closing
// report (closingreport.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/abend.h"
#include "report.h"
#include "state.h"

namespace varnel {

// The most factors of an all-subsets run: its step numbers are 32-bit.
constexpr int32_t maxsubsetfacts = 30;

struct Varnel;
struct Product;

// The atom and coatom spectra (ascending, no value twice) and the pairs
// (atoms, coatoms) in the order of first insertion.
struct Spectra {
    std::vector<int32_t> atomspec, coatomspec;
    std::vector<std::pair<int32_t, int32_t>> acpairs;
};

// The subset order (subsetorder.cpp). nextsubset steps effective on to the
// next subset in the order; false after the last one.
bool nextsubset(int32_t numdirfacts, bool* effective, int32_t& numeffective);
bool anyeffective(int32_t numdirfacts, const bool* effective);
bool testconstraints(const Factors& facts, const bool* effective);
// The selection of step s: the base-2 number 2^n - s.
void selectionofstep(int32_t n, int64_t s, bool* effective, int32_t& numeffective);
// The selection as text, 'y' for a factor that takes part, 'n' for one that does not.
std::string selection(const bool* effective, int32_t n);

// The atom and coatom counts that occurred (atomcounts.cpp).
void seedpairs(Spectra& s);
void addpair(Spectra& s, int32_t numatoms, int32_t numcoatoms);
void addatomcount(Spectra& s, int32_t numatoms);
void addcoatomcount(Spectra& s, int32_t numcoatoms);

// Everything a step leaves for the bookkeeping of the main thread.
struct StepOutcome {
    bool allowed = false;
    int32_t blsize = 0, numatoms = 0, numcoatoms = 0, numeffective = 0;
    int32_t proginterval = 0;
    bool effective[maxdirfacts + 1] = {};
    Report first;   // generation, per-step line, atoms and coatoms
    Report second;  // the vector listing
    std::optional<ErrorStop> stop;
    std::optional<platform::AbnormalEnd> abend;
};

// The counts of the run so far, the largest values with the subsets where
// they first occurred, and the spectra.
struct Tally {
    int32_t step = 0, disregarded = 0, elaborated = 0;
    int32_t maxsize = 0, maxatoms = 0, maxcoatoms = 0;
    std::string maxsizesel, maxatomssel, maxcoatomssel;
    Spectra spectra;
};

// One step (subsetstep.cpp). elaborate computes the step for the selection
// in p.ws.effective: initbl, the constraint test, and for an allowed subset
// genbl, the per-step line, the atoms and the coatoms.
void elaborate(Product& p, int32_t step, StepOutcome& out);
// The bookkeeping of an allowed step, after its first record has been
// written: maxima, spectra, the pair, the echo.
void account(Varnel& v, Tally& t, const StepOutcome& o);
// The bookkeeping of a step that the constraints rule out.
void disregard(Varnel& v, Tally& t, const StepOutcome& o);
// What ends every step: the empty line of the per-step information and the
// step progress line.
void closestep(Varnel& v, const Tally& t, int32_t proginterval, int32_t numsubsets);

// The three ways to run the steps.
void runsequential(Varnel& v, Tally& t, int32_t numsubsets);
void runparallel(Varnel& v, Tally& t, int32_t numsubsets, int threads);
void runpairwise(Varnel& v, Tally& t, int32_t numsubsets);

// The closing report (closingreport.cpp).
std::string statisticsline(int32_t steps, int32_t disregarded, int32_t elaborated);
void writeclosingreport(Report& r, const Tally& t);

}  // namespace varnel
