// The spectra of the all-subsets run: the numbers of atoms and of coatoms
// that occurred, ascending, and the pairs (atoms, coatoms) in the order of
// first occurrence, after six pairs known in advance.
#include <cstddef>

#include "subsets.h"

namespace varnel {

namespace {

// The most pairs the run keeps.
constexpr size_t maxpairs = 4000;

void addcount(std::vector<int32_t>& values, int32_t value) {
    size_t i = 0;
    while (i < values.size() && values[i] < value) ++i;
    if (i < values.size() && values[i] == value) return;
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(i), value);
}

}  // namespace

void seedpairs(Spectra& s) {
    s.acpairs = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 3}};
}

void addpair(Spectra& s, int32_t a, int32_t c) {
    if (a == 0 || c == 0) errorstop("Error code: gWm9x");
    for (const auto& pr : s.acpairs)
        if (pr.first == a && pr.second == c) return;
    if (s.acpairs.size() + 1 > maxpairs) errorstop("Error: two many pairs of (#atoms, #coatoms)");
    s.acpairs.emplace_back(a, c);
}

void addatomcount(Spectra& s, int32_t numatoms) { addcount(s.atomspec, numatoms); }
void addcoatomcount(Spectra& s, int32_t numcoatoms) { addcount(s.coatomspec, numcoatoms); }

}  // namespace varnel
