// varnel's side of the pairwise count: its lattices and factors (element
// numbers from 1, tables with -1 for what a file did not give) turned into
// the lattice library's form, and the counts asked of its engine. The
// engine's comment says why a count through the projections onto pairs of
// factors is |L|, and how the atoms and coatoms are found.
#include "pairwise.h"

#include "subsets.h"

namespace varnel {

namespace {

// Is lattice l a lattice whose tables are the joins and meets of its order,
// with element 1 least and element n greatest?
bool proper(const Store& st, int32_t l) {
    const int32_t n = st.latsize[l];
    const auto& le = st.leq[l];
    for (int32_t a = 1; a <= n; ++a) {
        if (!le[a][a] || !le[1][a] || !le[a][n]) return false;
        for (int32_t b = 1; b <= n; ++b) {
            if (a != b && le[a][b] && le[b][a]) return false;
            for (int32_t c = 1; c <= n; ++c)
                if (le[a][b] && le[b][c] && !le[a][c]) return false;
        }
    }
    for (int32_t a = 1; a <= n; ++a)
        for (int32_t b = 1; b <= n; ++b) {
            const int32_t j = st.jointab[l][a][b], m = st.meettab[l][a][b];
            if (j < 1 || j > n || m < 1 || m > n) return false;
            if (!le[a][j] || !le[b][j] || !le[m][a] || !le[m][b]) return false;
            for (int32_t u = 1; u <= n; ++u) {
                if (le[a][u] && le[b][u] && !le[j][u]) return false;
                if (le[u][a] && le[u][b] && !le[u][m]) return false;
            }
        }
    return true;
}

}  // namespace

bool pairwiseapplies(const Store& st, const Factors& facts) {
    if (facts.numdirfacts < 1 || facts.numdirfacts > maxsubsetfacts) return false;
    for (int32_t i = 1; i <= facts.numdirfacts; ++i)
        if (!proper(st, facts.dirfacts[i].latwh)) return false;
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
            const int32_t n = st.latsize[l];
            lat::Lattice m;
            m.name = st.latname[l];
            m.n = n;
            m.up.assign(n, 0);
            m.join.assign(static_cast<size_t>(n) * n, 0);
            m.meet.assign(static_cast<size_t>(n) * n, 0);
            for (int32_t a = 1; a <= n; ++a) {
                m.names.push_back(st.elements[l][a]);
                for (int32_t b = 1; b <= n; ++b) {
                    if (st.leq[l][a][b]) m.up[a - 1] |= lat::bit(b - 1);
                    m.join[static_cast<size_t>(a - 1) * n + (b - 1)] = static_cast<uint8_t>(st.jointab[l][a][b] - 1);
                    m.meet[static_cast<size_t>(a - 1) * n + (b - 1)] = static_cast<uint8_t>(st.meettab[l][a][b] - 1);
                }
            }
            index[l] = static_cast<int>(pw.lattices.size());
            pw.lattices.push_back(std::move(m));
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
