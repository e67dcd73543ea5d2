// The all-subsets run: the tally seeded with what is known in advance, the
// steps run in one of three ways, and the closing report. Counting pairwise
// is taken when only counts are written and every lattice used is a true
// lattice; else the worker pool when there are two threads and at least
// two factors; else one step after another. All three write the same bytes.
#include <string>

#include "pairwise.h"
#include "subsets.h"
#include "varnel.h"

namespace varnel {

void runsubsets(Varnel& v) {
    const int32_t n = v.facts.numdirfacts;
    if (n > maxsubsetfacts) errorstop("Too many direct factors for the all-subsets run (at most " + std::to_string(maxsubsetfacts) + ")");
    Tally t;
    t.spectra.atomspec = {1, 2, 3};
    t.spectra.coatomspec = {1, 2, 3};
    seedpairs(t.spectra);
    const int32_t numsubsets = static_cast<int32_t>(int64_t{1} << n);
    const std::string none(static_cast<size_t>(n), 'n');
    t.maxsizesel = t.maxatomssel = t.maxcoatomssel = none;

    const int threads = v.threadcount();
    v.ws.genthreads = threads;
    if (v.pairwise && !v.opts.listing && !v.opts.trace && !v.opts.perstep && pairwiseapplies(v.store, v.facts))
        runpairwise(v, t, numsubsets);
    else if (threads >= 2 && n >= 2)
        runparallel(v, t, numsubsets, threads);
    else
        runsequential(v, t, numsubsets);
    writeclosingreport(v.rep, t);
}

}  // namespace varnel
