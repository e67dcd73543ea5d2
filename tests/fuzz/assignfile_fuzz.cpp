// Fuzz target: latkit's assignment file reader (lat::parseassignments) over a
// fixed list of lattices, the chain C2, the diamond M3 and the pentagon N5,
// read from a small table file text. The input is the whole assignment file.
// When it reads, the factor lines are written and read back (the same
// factors), and the sublattice that x, y, z generate in the product of the
// first eight factors at most is prepared and counted as latkit free counts
// it, each way checked against another: the count of the whole product and
// of the same factors as a list, the search with every element streamed,
// and the atoms and coatoms as lists and as counts. A bad file is an orderly
// end (platform::AbnormalEnd); anything else is a finding.
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "fuzzcommon.h"
#include "formats/assignfile.h"
#include "formats/tablefile.h"
#include "lattice/free/pairwise.h"
#include "platform/abend.h"

namespace {

// The most factors whose product is counted: a generated sublattice of a
// product of lattices of at most five elements has at most 5^8 elements.
constexpr size_t mostfactors = 8;

bool samefactor(const lat::Factor& a, const lat::Factor& b) {
    return a.lat == b.lat && a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<lat::Lattice> ls = lat::parsetablefile(ltfuzz::c2m3n5, "lattices.txt");
    const std::string text(reinterpret_cast<const char*>(data), size);
    lat::Assignments a;
    try {
        a = lat::parseassignments(text, "assign.txt", ls);
    } catch (const platform::AbnormalEnd&) {
        return 0;
    }
    if (a.factors.empty() || a.constraints < 0) std::abort();
    std::string lines;
    for (const lat::Factor& f : a.factors) {
        if (f.lat < 0 || f.lat >= static_cast<int>(ls.size())) std::abort();
        const int n = ls[f.lat].n;
        for (int e : {f.x, f.y, f.z})
            if (e < 0 || e >= n) std::abort();
        lines += lat::factorline(ls, f) + "\n";
    }
    const lat::Assignments back = lat::parseassignments(lines, "written.txt", ls);
    if (back.factors.size() != a.factors.size() || back.constraints != 0) std::abort();
    for (size_t i = 0; i < a.factors.size(); ++i)
        if (!samefactor(a.factors[i], back.factors[i])) std::abort();

    std::vector<lat::Factor> fs = a.factors;
    if (fs.size() > mostfactors) fs.resize(mostfactors);
    const lat::PairwiseProduct product(ls, fs, 1);
    const int nf = product.factors();
    if (nf != static_cast<int>(fs.size())) std::abort();
    lat::PairwiseProduct::Scratch s;
    const uint64_t cap = uint64_t{1} << 20;
    const uint64_t all = (uint64_t{1} << nf) - 1;
    const uint64_t total = product.count(all, cap, s);
    std::vector<int> list(static_cast<size_t>(nf));
    std::iota(list.begin(), list.end(), 0);
    if (product.count(list, cap, s) != total || total == 0) std::abort();
    // One factor alone: its projection, the elements x, y, z generate in it.
    for (int i = 0; i < nf; ++i)
        if (product.count(uint64_t{1} << i, cap, s) != static_cast<uint64_t>(__builtin_popcountll(product.projection(i))))
            std::abort();
    // Every element once, in lexicographic order, each component in its
    // factor's projection.
    uint64_t streamed = 0;
    std::vector<int> last;
    lat::PairwiseProduct::SearchOptions so;
    so.element = [&](const int* v) {
        for (int i = 0; i < nf; ++i)
            if (v[i] < 0 || !lat::has(product.projection(i), v[i])) std::abort();
        std::vector<int> now(v, v + nf);
        if (streamed > 0 && !(last < now)) std::abort();
        last = std::move(now);
        ++streamed;
    };
    const auto result = product.search(so);
    if (!result.complete || result.size != total || streamed != total) std::abort();
    if (product.atoms().size() != static_cast<size_t>(product.countatoms(all, s)) ||
        product.coatoms().size() != static_cast<size_t>(product.countcoatoms(all, s)))
        std::abort();
    return 0;
}
