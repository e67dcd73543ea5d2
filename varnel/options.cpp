// Run options: parameter 3 gives the five option letters, parameter 4 the
// progress step k.
#include "platform/numconv.h"
#include "varnel.h"

namespace varnel {

Options decodeoptions(const std::string& letters) {
    auto yes = [&](size_t k) { return k <= letters.size() && letters[k - 1] == 'i'; };
    Options o;
    o.trace = yes(3);
    o.listing = yes(2) || o.trace;
    o.echo = yes(1) || o.listing;
    o.allsubsets = yes(4);
    o.perstep = !o.allsubsets || yes(5);
    return o;
}

void readoptions(Varnel& v) {
    v.opts = decodeoptions(v.args.size() < 3 ? std::string() : v.args[2]);
    v.opts.progstep = v.args.size() > 3 ? platform::toint32(v.args[3]) : 0;
    v.ws.proginterval = v.opts.progstep;
}

}  // namespace varnel
