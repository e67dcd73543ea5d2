// Assignment files: the direct factors of a product, each a lattice of a
// lattice table file with three chosen elements x, y, z, one line
//     \lattice=NAME \with x=X y=Y z=Z
// each (varnel's form), or with N generators (3 to 16; latkit only)
//     \lattice=NAME \with x1=A x2=B ... xN=D
// every factor line of a file with the same number of generators, then
// constraint lines "\if ... \ThenNot ...". Lines that begin with "%" and
// empty lines are comments.
#pragma once

#include <string>
#include <vector>

#include "lattice/core/factor.h"
#include "lattice/core/lattice.h"

namespace lat {

struct Assignments {
    std::vector<Factor> factors;
    int constraints = 0;  // constraint lines read (and not applied)
};

// The factors of an assignment file over the lattices ls; a factor line that
// names no lattice of ls or no element of it ends the run with code 1.
Assignments parseassignments(const std::string& text, const std::string& path, const std::vector<Lattice>& ls);
Assignments readassignments(const std::string& path, const std::vector<Lattice>& ls);

// The factor line of f ("\lattice=NAME \with x=X y=Y z=Z" for three
// generators, "\lattice=NAME \with x1=A ... xN=D" for more).
std::string factorline(const std::vector<Lattice>& ls, const Factor& f);

}  // namespace lat
