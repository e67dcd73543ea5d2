// A lattice as JSON, for Python, Sage or any system with a JSON reader.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lattice/core/lattice.h"

namespace lat {

// One object per lattice:
//   {"name": "N5", "size": 5, "elements": ["0", "a", "b", "c", "1"],
//    "covers": [[0, 1], [0, 2], ...],   // (lower, upper) covering pairs
//    "join": [[0, 1, ...], ...], "meet": [[...], ...]}
// Elements are referred to by their places in "elements" (0 the least,
// size - 1 the greatest); join[a][b] is the place of a ∨ b. Covering pairs
// come in order of the lower element, then the upper. Names are UTF-8: a
// byte above 127 of a name (a Windows-1252 section sign, say) is read as the
// code point of the same number.
nlohmann::ordered_json latticejson(const Lattice& l);
nlohmann::ordered_json latticesjson(const std::vector<Lattice>& ls);  // an array of them

// A name's bytes as UTF-8 as above.
std::string utf8name(const std::string& name);

}  // namespace lat
