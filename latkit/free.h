// latkit free, the stages of one run: the inputs (freeinputs.cpp), the
// count in one search (freecount.cpp), the count by pieces for parts,
// checkpoints and MPI jobs (freepieces.cpp), the report (freereport.cpp);
// free.cpp holds the command line and runs the stages in turn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lattice/core/factor.h"
#include "lattice/core/lattice.h"
#include "lattice/free/bigcount.h"
#include "lattice/free/pairwise.h"
#include "lattice/free/sample.h"
#include "platform/outputfile.h"

namespace latkit {

struct FreeOptions {
    std::vector<std::string> inputs;
    int upto = 0;
    bool json = false;
    std::string elements;
    std::string terms;
    std::string output;
    int threads = 0;
    double limitseconds = 0;
    int generators = 3;
    std::string method = "auto";
    double memorymb = 1024;
    bool stats = false;
    std::string part;        // "R/M"
    std::string checkpoint;  // the checkpoint file
    size_t sample = 0;       // count this many pieces drawn at random, for an estimate
    uint64_t seed = 1;       // of the draws
    bool irreducible = false;  // with --up-to: the subdirectly irreducible factors only
};

// The most atoms or coatoms listed as vectors.
constexpr size_t shownmost = 100;

// The lattices and factors of the product, and the files they came from.
struct FreeInputs {
    std::vector<lat::Lattice> ls;
    std::vector<lat::Factor> fs;
    std::vector<std::string> files;
};

// How the count ended: by the element-by-element search (result) or by
// independent parts (parts, when byparts); size is |L| when complete, else
// the count so far (a lower bound).
struct FreeCount {
    lat::PairwiseProduct::SearchResult result;
    bool byparts = false;
    lat::PairwiseProduct::PartsResult parts;
    lat::BigCount size;
    bool interrupted = false;
    size_t pieces = 0;          // by pieces: the pieces of the whole count
    size_t piecescounted = 0;   // of them, counted by this process in this run
    // --sample: |L| and the seconds of the whole count estimated from the
    // pieces drawn (estimated is then true and size is not |L|).
    bool estimated = false;
    lat::SampleEstimate estimate, projected;
    size_t sampled = 0;         // the distinct pieces counted for it
};

// True when the output name means standard output (empty or -).
bool tostdout(const std::string& name);

// Step 1, the inputs: two files, a folder holding them, or the variety of
// every lattice with at most --up-to elements built in memory.
FreeInputs readinputs(const FreeOptions& o, int threads);
// The outputs may not overwrite an input, nor each other.
void checkoutputs(const FreeOptions& o, const FreeInputs& in);
// The product's fingerprint for part files and checkpoints.
std::string fingerprint(const FreeInputs& in);

// Step 3, the count in one run (elements listed on request, a time limit).
FreeCount searchproduct(const lat::PairwiseProduct& product, const FreeInputs& in, const FreeOptions& o, int threads,
                        platform::OutputFile* elements);

// True when the count goes by pieces: a part of a run, a resumable run or
// a run of an MPI job.
bool bypieces(const FreeOptions& o);
// The count by pieces (freepieces.cpp); run gets the run's line for part
// files and checkpoints.
FreeCount countbypieces(const lat::PairwiseProduct& product, const FreeInputs& in, const FreeOptions& o,
                        int threads, std::string& run, bool whole = false);

// --sample: |L| estimated from pieces drawn at random and counted exactly
// (freepieces.cpp).
FreeCount samplepieces(const lat::PairwiseProduct& product, const FreeOptions& o, int threads);

// Step 4, the report, as text or as one JSON object.
std::string report(const FreeOptions& o, const FreeInputs& in, const FreeCount& c,
                   const std::vector<std::vector<int>>& atoms, const std::vector<std::vector<int>>& coatoms,
                   double seconds);

}  // namespace latkit
