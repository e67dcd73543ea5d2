/*
 * Converts lattice l between the store's layout (elements from 1, entries -1 where the file gave
 * none) and lat::Lattice (elements from 0, up-sets as bit rows, flat n-by-n tables at index
 * a*n+b). storelattice writes back, adding 1 to each index.
 */
#include "latticeform.h"

namespace varnel {

std::optional<lat::Lattice> libraryform(const Store& st, int32_t l) {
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
            const int32_t j = st.jointab[l][a][b], mt = st.meettab[l][a][b];
            // A single -1 or out-of-range join or meet entry rejects the whole lattice.
            if (j < 1 || j > n || mt < 1 || mt > n) return std::nullopt;
            if (st.leq[l][a][b]) m.up[a - 1] |= lat::bit(b - 1);
            // With n = 4, store entry (2,3) lands at flat index 1*4+2 = 6.
            m.join[static_cast<size_t>(a - 1) * n + (b - 1)] = static_cast<uint8_t>(j - 1);
            m.meet[static_cast<size_t>(a - 1) * n + (b - 1)] = static_cast<uint8_t>(mt - 1);
        }
    }
    return m;
}

void storelattice(Store& st, int32_t l, const lat::Lattice& m) {
    st.latname[l] = m.name;
    st.latsize[l] = m.n;
    for (int a = 0; a < m.n; ++a) {
        st.elements[l][a + 1] = m.names[a];
        for (int b = 0; b < m.n; ++b) {
            st.leq[l][a + 1][b + 1] = m.leq(a, b);
            st.jointab[l][a + 1][b + 1] = m.j(a, b) + 1;
            st.meettab[l][a + 1][b + 1] = m.m(a, b) + 1;
        }
    }
}

}  // namespace varnel
