// Fuzz target: the posets of a file as latkit hasse reads them. The input is
// the whole file, written to a scratch file first (lat::readposetfile reads
// from a path). A file with a "\Poset=" line is a lattice table file and is
// read as one (lat::parsetablefile, each lattice as a poset); any other goes
// through lat::readposetfile, Ordanik's reader. Then, for every poset, its
// covering pairs (the edges of the Hasse diagram), and the lattice built
// from its order (lat::fromorder) with its JSON, as hasse writes a lattice.
// lat::fromorder has to agree with the reader on which posets are lattices.
// A bad file is an orderly end (platform::AbnormalEnd); anything else is a
// finding.
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/latticejson.h"
#include "formats/posetfile.h"
#include "formats/tablefile.h"
#include "fuzzcommon.h"
#include "lattice/core/poset.h"
#include "platform/abend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ltfuzz::scratchpath("posetfile");
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<lat::Poset> posets;
    try {
        if (lat::istablefile(text)) {
            for (const lat::Lattice& l : lat::parsetablefile(text, path)) posets.push_back(lat::posetof(l));
        } else {
            ltfuzz::writefile(path, data, size);
            posets = lat::readposetfile(path);
        }
    } catch (const platform::AbnormalEnd&) {
        return 0;
    }
    if (posets.empty()) std::abort();
    for (const lat::Poset& p : posets) {
        if (p.n < 1 || p.n > lat::maxsize || p.up.size() != static_cast<size_t>(p.n) ||
            p.names.size() != static_cast<size_t>(p.n))
            std::abort();
        // A partial order: reflexive, antisymmetric, transitive, within the poset.
        const lat::Set all = lat::bit(p.n) - 1;  // n <= 60
        for (int a = 0; a < p.n; ++a) {
            if (!p.leq(a, a) || (p.up[a] & ~all) != 0) std::abort();
            for (int b = 0; b < p.n; ++b)
                if (b != a && p.leq(a, b) && (p.leq(b, a) || (p.up[b] & ~p.up[a]) != 0)) std::abort();
        }
        // Each covering pair: a < b and nothing strictly between.
        for (auto [a, b] : p.covers()) {
            if (a < 0 || b < 0 || a >= p.n || b >= p.n || a == b || !p.leq(a, b)) std::abort();
            for (int c = 0; c < p.n; ++c)
                if (c != a && c != b && p.leq(a, c) && p.leq(c, b)) std::abort();
        }
        lat::Lattice l;
        const bool lattice = lat::fromorder(p.up, l);
        if (lattice != p.islattice) std::abort();
        if (!lattice) continue;
        l.name = p.name;
        l.names = p.names;
        (void)lat::latticejson(l).dump();
    }
    return 0;
}
