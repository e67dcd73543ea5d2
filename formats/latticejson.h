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
// come in order of the lower element, then the upper. Names are UTF-8, as
// utf8name reads them.
nlohmann::ordered_json latticejson(const Lattice& l);
nlohmann::ordered_json latticesjson(const std::vector<Lattice>& ls);  // an array of them

// A name of a file as UTF-8, the one reading of names for every output of
// latkit (text, JSON, pictures, pages): the name's well-formed UTF-8
// characters stay as they are; any other byte above 127 (the section sign
// A7 of an Ordanik file, say, or Windows-1252 text) is the Windows-1252
// character of that byte. ASCII stays as it is.
std::string utf8name(const std::string& name);

}  // namespace lat
