// The lattices of a class (graded, upper or lower semimodular, modular,
// distributive, geometric) with n elements, each once up to isomorphism,
// grown level by level so that branches outside the class are cut early
// (classes.cpp says why the cut is right).
//
// The order of a class listing (<class><n>_<i>): the lattices of n elements
// are the children of the class's lattices with fewer elements (their
// parents, the lattice with its coatoms removed), parent by parent: first
// the parents of 2 elements, then of 3, ..., each size in its listing order
// (the stored lattices below also hold lattices outside the class that may
// still have children in it); the children of one parent in the order the
// search meets them. The elements of a class lattice are numbered level by
// level (0, then the atoms' level, ..., the coatoms, 1), not canonically.
// The order is the same in every run and on any number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lattice/core/lattice.h"
#include "lattice/enumerate/enumerate.h"

namespace lat {

// A set of classes, all of which must hold.
using ClassSet = unsigned;
constexpr ClassSet classgraded = 1, classsemimodular = 2, classlowersemimodular = 4, classmodular = 8,
                   classdistributive = 16, classgeometric = 32;

// The names of the classes, in the order of their bits: "graded",
// "semimodular", "lower-semimodular", "modular", "distributive", "geometric".
const std::vector<std::string>& classnames();
// The class of a name (0 when there is none).
ClassSet classofname(const std::string& name);
// The prefix of a class listing's names: the names of the classes in the set
// joined by "-" ("modular", "modular-geometric").
std::string classprefix(ClassSet c);

// A direct test of the classes on a lattice (every class in c holds).
bool inclass(const Lattice& l, ClassSet c);
// The same on the up-rows of a lattice numbered as a linear extension (0
// least, n - 1 greatest), as a Level stores them.
bool inclass(int n, const uint32_t* up, ClassSet c);

// The lattices of the classes c with up to n elements. The sizes up to
// n - 1 are made at once (each(level) gets the class's lattices of each
// size 1 .. n - 1 in listing order, Level::first 0); the lattices of n
// elements are counted or listed piece by piece, the pieces cutting the
// stored lattices of 2 to n - 1 elements (the possible parents, in size
// order then listing order) into levelpieces() runs as the full listing's
// pieces cut its parents.
class ClassLevels {
public:
    // progress, when given, is called from the calling thread as a size
    // below n is begun and a few times a second while it is made (its class members found so far,
    // of the parents that make it: the lattices one element smaller), and
    // once at its end.
    ClassLevels(int n, ClassSet c, int threads, const std::function<void(const Level&)>& each = {},
                const ProgressFn& progress = {});
    ~ClassLevels();
    uint64_t pieces() const { return levelpieces(total_); }
    uint64_t parents(uint64_t piece) const { return levelpiece(total_, piece + 1) - levelpiece(total_, piece); }
    // The class's lattices of n elements of each piece. tick, when given,
    // is called from the calling thread every interval seconds; a stop
    // (platform/interrupt.h) ends the run as interrupted.
    std::vector<uint64_t> count(const std::vector<uint64_t>& pieces, const std::function<void()>& tick = {},
                                double interval = 0.25);
    // The same lattices stored, a Level per piece; first[i] is the index
    // in the class listing of n elements of the first lattice of pieces[i].
    std::vector<Level> list(const std::vector<uint64_t>& pieces, const std::vector<uint64_t>& first,
                            const std::function<void()>& tick = {}, double interval = 0.25);

private:
    struct Stored;
    std::vector<uint64_t> work(const std::vector<uint64_t>& pieces, std::vector<Level>* out,
                               const std::function<void()>& tick, double interval);
    int n_;
    ClassSet c_;
    int threads_;
    uint64_t total_ = 0;
    std::unique_ptr<Stored> stored_;
};

}  // namespace lat
