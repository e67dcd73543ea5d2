// Canonical forms of finite lattices: a numbering of the elements that
// depends only on the lattice up to isomorphism, computed with nauty.
//
// latkit's canonical element order. The comparability graph of the lattice
// (a and b adjacent when a < b or b < a) is coloured by the key
// (|down-set|, |up-set|) of each element, the colours ordered by that key,
// and nauty gives the canonical labelling of the coloured graph: a numbering
// that keeps the colour classes in their order and is the same for any two
// isomorphic lattices. The canonical copy numbers the elements by it.
// It is a linear extension: a < b makes |down(a)| < |down(b)|, so a stands
// before b; 0 comes first and the greatest element last. The order is read
// back from the graph the same way (of two comparable elements the one with
// the smaller down-set is the lower), so the canonical copy, and its up-rows
// as a key, are functions of the isomorphism class alone.
#pragma once

#include <string>
#include <vector>

#include "lattice/core/lattice.h"

namespace lat {

// The canonical labelling of the order given by its up-rows and down-rows
// (n <= maxsize; element 0 least and n-1 greatest are not needed here).
struct Canon {
    int n = 0;
    int lab[maxsize];     // lab[i]: the element at canonical position i
    int pos[maxsize];     // pos[e]: the canonical position of element e
    int orbits[maxsize];  // orbits[e]: the least element of e's automorphism orbit
    Set rows[maxsize];    // the up-rows of the canonical copy
    double groupsize = 1; // the order of the automorphism group
};

// Fills c for the order with those rows. Safe to call from several threads
// at once (nauty here keeps its work space in thread-local storage).
void canonise(int n, const Set* up, const Set* down, Canon& c);

// The automorphism group of the order given by its up-rows and down-rows:
// its order, and generators in gens, gens[k * n + e] the image of e under
// the k-th (gens is cleared first). Safe to call from several threads.
double automorphismgroup(int n, const Set* up, const Set* down, std::vector<uint8_t>& gens);

// The same lattice renumbered in the canonical order, with standard names
// (0, a, b, ..., 1); the name is kept.
Lattice canonicalcopy(const Lattice& l);

// A string equal for two lattices exactly when they are isomorphic: the
// size, then the up-rows of the canonical copy, each in (n + 7) / 8 bytes
// from the lowest bit.
std::string canonicalkey(const Lattice& l);
std::string rowskey(int n, const Set* rows);

// The orbits of the automorphism group: orbits[e] is the least element of
// the orbit of e.
std::vector<int> automorphismorbits(const Lattice& l);

// The down-rows of an order given by its up-rows.
void downrows(int n, const Set* up, Set* down);

}  // namespace lat
