// Assignment files: the direct factors of a product, each a lattice of a
// lattice table file with three chosen elements x, y, z, one line
//     \lattice=NAME \with x=X y=Y z=Z
// each, then constraint lines "\if ... \ThenNot ...". Lines that begin with
// "%" and empty lines are comments.
#pragma once

#include <string>
#include <vector>

#include "lattice/factor.h"
#include "lattice/lattice.h"

namespace lat {

struct Assignments {
    std::vector<Factor> factors;
    int constraints = 0;  // constraint lines read (and not applied)
};

// The factors of an assignment file over the lattices ls; a factor line that
// names no lattice of ls or no element of it ends the run with code 1.
Assignments parseassignments(const std::string& text, const std::string& path, const std::vector<Lattice>& ls);
Assignments readassignments(const std::string& path, const std::vector<Lattice>& ls);

// The factor line of f ("\lattice=NAME \with x=X y=Y z=Z").
std::string factorline(const std::vector<Lattice>& ls, const Factor& f);

}  // namespace lat
