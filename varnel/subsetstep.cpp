// One step of the all-subsets run: the product of the subset, and what the
// main thread books for it, in step order, whichever way the steps are run.
#include <string>

#include "platform/checked.h"
#include "subsets.h"
#include "varnel.h"

namespace varnel {

// initbl runs before the constraint test, so the workspace is reset even for a ruled-out step;
// such a step leaves blsize, numatoms and numcoatoms at 0 but still reports its progress interval.
void elaborate(Product& p, int32_t step, StepOutcome& out) {
    Workspace& ws = p.ws;
    initbl(p);
    out.allowed = testconstraints(p.facts, ws.effective);
    if (out.allowed) {
        genbl(p);
        out.blsize = ws.blsize;
        if (p.opts.perstep) {
            const std::string line = "(Step " + std::to_string(step) + ") |L|=" + std::to_string(ws.blsize) + ". " +
                                     std::to_string(ws.numeffective) + " effective factors: [" +
                                     selection(ws.effective, p.facts.numdirfacts) + "]";
            p.rep.fileline("");
            p.rep.fileline("");
            p.rep.fileline(line);
            p.rep.conline("");
            p.rep.conline(line);
        }
        findatoms(p);
        out.numatoms = ws.numatoms;
        findcoatoms(p);
        out.numcoatoms = ws.numcoatoms;
    }
    out.proginterval = ws.proginterval;
}

// Each maximum is replaced only when strictly exceeded, so the selection kept is the first subset
// in step order that reached it.
void account(Varnel& v, Tally& t, const StepOutcome& o) {
    auto sel = [&] { return selection(o.effective, v.facts.numdirfacts); };
    if (o.blsize > t.maxsize) t.maxsize = o.blsize, t.maxsizesel = sel();
    // A count of zero is kept out of the atom spectrum, while the pair below is added even when
    // either count is zero.
    if (o.numatoms > 0) addatomcount(t.spectra, o.numatoms);
    if (o.numatoms > t.maxatoms) t.maxatoms = o.numatoms, t.maxatomssel = sel();
    if (o.numcoatoms > 0) addcoatomcount(t.spectra, o.numcoatoms);
    if (o.numcoatoms > t.maxcoatoms) t.maxcoatoms = o.numcoatoms, t.maxcoatomssel = sel();
    addpair(t.spectra, o.numatoms, o.numcoatoms);
    if (v.opts.echo) prntinput(v);
}

// Unlike elaborate, the disregarded line goes to the result file only, never to the console.
void disregard(Varnel& v, Tally& t, const StepOutcome& o) {
    t.disregarded = platform::add32(t.disregarded, 1);
    if (v.opts.perstep) {
        v.rep.fileline("");
        v.rep.fileline("");
        v.rep.fileline("(Step " + std::to_string(t.step) + ") Disregarded by constraints.  [" +
                       selection(o.effective, v.facts.numdirfacts) + "]");
    }
}

void closestep(Varnel& v, const Tally& t, int32_t proginterval, int32_t numsubsets) {
    if (v.opts.perstep) v.rep.fileline("");
    // A progress line is written only for a positive interval: with proginterval 100, steps 100,
    // 200, 300 each get one.
    if (proginterval > 0 && t.step % proginterval == 0)
        v.rep.indentconline(std::to_string(t.step) + "th product out of " + std::to_string(numsubsets));
}

}  // namespace varnel
