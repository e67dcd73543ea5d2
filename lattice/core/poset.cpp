/*
 * Copies a lattice's names and order into a Poset flagged as a lattice.
 */
#include "lattice/core/poset.h"

namespace lat {

Poset posetof(const Lattice& l) {
    Poset p;
    p.name = l.name;
    p.n = l.n;
    p.names = l.names;
    p.up = l.up;
    p.islattice = true;
    return p;
}

}  // namespace lat
