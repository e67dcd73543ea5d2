// varnel's lattices (the store: element numbers from 1, order and tables as
// arrays, -1 where a file gave nothing) and the lattice library's form
// (element numbers from 0, up-sets as bit rows, flat tables): the one pair
// of converters between them.
#pragma once

#include <cstdint>
#include <optional>

#include "lattice/core/lattice.h"
#include "state.h"

namespace varnel {

// Lattice l of the store in the library's form; nothing when a join or meet
// entry is not an element (an incomplete table). Whether the tables are the
// joins and meets of the order is lat::consistent's question.
std::optional<lat::Lattice> libraryform(const Store& st, int32_t l);

// Puts the lattice m into slot l of the store (l.n at most maxlatsize).
void storelattice(Store& st, int32_t l, const lat::Lattice& m);

}  // namespace varnel
