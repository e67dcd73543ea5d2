// The order of the automorphism group of a finite lattice of any size
// (lattice/core/canon.h is nauty's one-word build, for at most 64
// elements): an order automorphism is a permutation of the elements that
// maps covering pairs onto covering pairs, found here by individualisation
// and refinement of the Hasse diagram.
#pragma once

#include <cstdint>
#include <optional>

#include "lattice/free/bigcount.h"
#include "lattice/properties/properties.h"

namespace lat {

// |Aut(l)|, or nothing when the search passes `work` steps (a step is one
// look at an element or a covering pair while a colouring is refined).
std::optional<BigCount> automorphismcount(const AnyLattice& l, uint64_t work);

}  // namespace lat
