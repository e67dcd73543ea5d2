// varnel's side of the pairwise count: its lattices and factors (element
// numbers from 1, tables with -1 for what a file did not give) turned into
// the lattice library's form, and the counts asked of its engine. The
// engine's comment says why a count through the projections onto pairs of
// factors is |L|, and how the atoms and coatoms are found.
#include "pairwise.h"

#include "latticeform.h"
#include "subsets.h"

namespace varnel {

bool pairwiseapplies(const Store& st, const Factors& facts) {
    if (facts.numdirfacts < 1 || facts.numdirfacts > maxsubsetfacts) return false;
    for (int32_t i = 1; i <= facts.numdirfacts; ++i)
        // A lattice whose tables are the joins and meets of its order, with
        // element 1 least and element n greatest.
        if (const auto m = libraryform(st, facts.dirfacts[i].latwh); !m || !lat::consistent(*m)) return false;
    return true;
}

void preparepairwise(const Store& st, const Factors& facts, Pairwise& pw) {
    const int32_t nf = facts.numdirfacts;
    pw.nf = nf;
    pw.lattices.clear();
    std::vector<int> index(maxlats + 1, -1);  // store slot -> place in pw.lattices
    std::vector<lat::Factor> fs;
    for (int32_t i = 1; i <= nf; ++i) {
        const DirFact& f = facts.dirfacts[i];
        const int32_t l = f.latwh;
        if (index[l] < 0) {
            index[l] = static_cast<int>(pw.lattices.size());
            pw.lattices.push_back(*libraryform(st, l));
        }
        fs.push_back({index[l], f.x - 1, f.y - 1, f.z - 1});
        pw.bottom[i] = static_cast<uint8_t>(st.meettab[l][st.meettab[l][f.x][f.y]][f.z]);
        pw.top[i] = static_cast<uint8_t>(st.jointab[l][st.jointab[l][f.x][f.y]][f.z]);
    }
    pw.product = std::make_unique<lat::PairwiseProduct>(pw.lattices, fs);
}

int64_t countelements(const Pairwise& pw, uint64_t s, int64_t cap) {
    return static_cast<int64_t>(pw.product->count(s, static_cast<uint64_t>(cap), pw.scratch));
}

int32_t countatoms(const Pairwise& pw, uint64_t s) { return pw.product->countatoms(s, pw.scratch); }
int32_t countcoatoms(const Pairwise& pw, uint64_t s) { return pw.product->countcoatoms(s, pw.scratch); }

}  // namespace varnel
