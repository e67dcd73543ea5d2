// The all-subsets run on one thread: step after step in the workspace of the
// run, each written as it is computed.
#include <algorithm>
#include <iterator>

#include "platform/checked.h"
#include "subsets.h"
#include "varnel.h"

namespace varnel {

void runsequential(Varnel& v, Tally& t, int32_t numsubsets) {
    Product p = v.product();
    StepOutcome o;
    do {
        t.step = platform::add32(t.step, 1);
        o = StepOutcome();
        elaborate(p, t.step, o);
        std::copy(std::begin(v.ws.effective), std::end(v.ws.effective), std::begin(o.effective));
        if (o.allowed) {
            t.elaborated = platform::add32(t.elaborated, 1);
            account(v, t, o);
            if (v.opts.listing) prntbl(p);
        } else {
            disregard(v, t, o);
        }
        if (!nextsubset(v.facts.numdirfacts, v.ws.effective, v.ws.numeffective))
            errorstop("Internal program error, code=p7f3s9");
        closestep(v, t, o.proginterval, numsubsets);
    } while (anyeffective(v.facts.numdirfacts, v.ws.effective));
}

}  // namespace varnel
