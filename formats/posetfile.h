// Poset files: the input of Ordanik, read through Ordanik's own reader and
// written as Ordanik reads them.
#pragma once

#include <string>
#include <vector>

#include "lattice/core/lattice.h"
#include "lattice/core/poset.h"

namespace lat {

// The posets of a poset file, read and closed by Ordanik's own reader, so
// that a file is accepted here exactly when Ordanik accepts it, except that a
// poset without a greatest or least element is kept (as not a lattice)
// instead of stopping the run. A fault in the file ends the run with code 1
// (the message names the file and says what Ordanik would say), a file that
// cannot be read with code 2.
std::vector<Poset> readposetfile(const std::string& path);

// The blocks of a poset file for the lattices (covering edges only, the
// element list from the least element to the greatest), each ending with
// an empty line.
std::vector<std::string> posetblocks(const std::vector<Lattice>& ls);

// A whole poset file: the comment lines, the blocks and "\enddata".
std::vector<std::string> posetfilelines(const std::vector<Lattice>& ls, const std::vector<std::string>& comments);
// The comment lines of a poset file's head ("% " before each, then "%").
std::vector<std::string> posetfilehead(const std::vector<std::string>& comments);
constexpr const char* posetfileend = "\\enddata";

// The most posets Ordanik reads from one file.
extern const int ordanikposets;

// Why Ordanik or varnel would not read l back under its own names from the
// files latkit writes (a poset file, Ordanik's table file, an assignment
// file), or "" when they would: a lattice name of more than 30 characters
// or with a blank, a comma, '%', '\' or a byte outside printable ASCII; an
// element name of more than 5 characters or with a character Ordanik does
// not take.
std::string namefault(const Lattice& l);

}  // namespace lat
