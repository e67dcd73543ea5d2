// latkit free, step 3: the count in one run, element by element (listing
// them on request) or by parts, with a time limit.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "formats/latticejson.h"
#include "latkit/free.h"
#include "platform/abend.h"
#include "latkit/progressline.h"
#include "platform/interrupt.h"

namespace latkit {

// Step 3, the search: every element to the elements file when asked (a
// write error there ends the run at once with code 2: the callback throws
// and the search hands the exception on), the progress line on a terminal
// with the time left from Knuth's estimate, and the time limit.
FreeCount searchproduct(const lat::PairwiseProduct& product, const FreeInputs& in, const FreeOptions& o, int threads,
                 platform::OutputFile* elements) {
    const int nf = product.factors();
    lat::PairwiseProduct::SearchOptions so;
    so.threads = threads;
    so.limitseconds = o.limitseconds;
    std::string line;
    if (elements) {
        std::setvbuf(elements->stream(), nullptr, _IOFBF, 1 << 20);
        // One element a line: its components' names in factor order, one
        // blank between them, each as every output shows names (lat::utf8name).
        std::vector<std::vector<std::string>> shown(nf);
        for (int i = 0; i < nf; ++i)
            for (const std::string& e : in.ls[in.fs[i].lat].names) shown[i].push_back(lat::utf8name(e));
        so.element = [&line, &elements, nf, shown = std::move(shown)](const int* v) {
            line.clear();
            for (int i = 0; i < nf; ++i) {
                if (i) line += ' ';
                line += shown[i][v[i]];
            }
            line += '\n';
            elements->write(line);
        };
    }
    ProgressLine progress;
    std::optional<double> estimate;
    if (progress.on())
        so.progress = [&](const lat::PairwiseProduct::Progress& p) {
            // The estimate is made once the count has run for a while (a
            // short count never pays for it), on the calling thread.
            if (!estimate) estimate = product.estimate(0.1, 1, 1024).mean;
            const double rate = p.seconds > 0 ? static_cast<double>(p.elements) / p.seconds : 0;
            const double e = *estimate, n = static_cast<double>(p.elements);
            const bool known = e > n && rate > 0;
            progress.show(plural(static_cast<uint64_t>(nf), "factor") + ": " + plural(p.elements, "element"), known ? n / e : -1,
                          rate, known ? (e - n) / rate : -1);
        };
    FreeCount c;
    // The element-by-element search lists the elements, and counts a small
    // L faster than the parts (the first 2^20 elements are counted at once,
    // and an L that has no more is done); the rest is counted by parts.
    bool parts = o.method == "parts";
    if (o.method == "auto" && !elements) {
        const uint64_t cap = uint64_t{1} << 22;
        lat::PairwiseProduct::Scratch s;
        std::vector<int> all(nf);
        for (int i = 0; i < nf; ++i) all[i] = i;
        const uint64_t small = product.count(all, cap, s);
        if (small < cap) {
            c.result.size = small;
            c.result.estimate = static_cast<double>(small);
            c.size = small;
            return c;
        }
        parts = true;
    }
    // The count by parts goes by pieces, on every thread with one shared
    // memory of groups; a time limit or an interruption stops it with the
    // pieces finished, a lower bound.
    if (parts) {
        std::string run;
        return countbypieces(product, in, o, threads, run, true);
    }
    c.result = product.search(so);
    progress.clear();
    c.size = c.result.size;
    c.interrupted = !c.result.complete && platform::interrupted();
    return c;
}

}  // namespace latkit
