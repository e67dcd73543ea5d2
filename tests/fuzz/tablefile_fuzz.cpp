// Fuzz target: latkit's lattice table reader (lat::parsetablefile). The input
// is the whole file. When it reads, each lattice goes through what latkit
// does with the lattices of a table file, cheaply: the consistency check of
// its order and tables, its canonical key (equal for the canonical copy, an
// isomorphic lattice), the name check, the JSON writer (whose text must read
// back as JSON with the same size), and the table writer: the lattices
// written as a table file must read back the same. A bad file is an orderly
// end (platform::AbnormalEnd); anything else is a finding.
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/latticejson.h"
#include "formats/posetfile.h"
#include "formats/tablefile.h"
#include "lattice/core/canon.h"
#include "platform/abend.h"

namespace {

bool samelattice(const lat::Lattice& a, const lat::Lattice& b) {
    return a.name == b.name && a.n == b.n && a.names == b.names && a.up == b.up && a.join == b.join &&
           a.meet == b.meet;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<lat::Lattice> ls;
    try {
        ls = lat::parsetablefile(text, "lattices.txt");
    } catch (const platform::AbnormalEnd&) {
        return 0;
    }
    // A file that reads holds a "\Poset=" line, so latkit takes it for a table file.
    if (ls.empty() || !lat::istablefile(text)) std::abort();
    bool namesreadback = true;
    for (const lat::Lattice& l : ls) {
        if (!lat::consistent(l)) std::abort();
        const std::string key = lat::canonicalkey(l);
        const lat::Lattice c = lat::canonicalcopy(l);
        if (!lat::consistent(c) || lat::canonicalkey(c) != key) std::abort();
        if (!lat::namefault(l).empty()) namesreadback = false;
        const std::string json = lat::latticejson(l).dump();
        const auto back = nlohmann::json::parse(json);
        if (back.at("size").get<int>() != l.n || back.at("elements").size() != static_cast<size_t>(l.n) ||
            back.at("join").size() != static_cast<size_t>(l.n))
            std::abort();
    }
    // The table writer and the reader: latkit writes a table file only for
    // lattices whose names Ordanik and varnel read back (lat::namefault), so
    // the round trip is held to for those; for the others it only has to end
    // in order.
    std::vector<lat::Lattice> again;
    try {
        again = lat::parsetablefile(joined(lat::tablefilelines(ls)), "written.txt");
    } catch (const platform::AbnormalEnd&) {
        if (namesreadback) std::abort();
        return 0;
    }
    bool same = again.size() == ls.size();
    for (size_t i = 0; same && i < ls.size(); ++i) same = samelattice(ls[i], again[i]);
    if (!same && namesreadback) std::abort();
    return 0;
}
