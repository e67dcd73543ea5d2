// varnel's run-long state, grouped in a few plain structs: the run options,
// the lattice store, the direct factors with their constraints, and the
// files of the run. The product workspace lives in workspace.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errorstop.h"
#include "platform/prompt.h"
#include "platform/textfile.h"

namespace varnel {

constexpr int32_t maxlats = 20;      // store slots; a file may hold 19 lattices
constexpr int32_t maxlatsize = 20;   // elements of one lattice
constexpr int32_t maxdirfacts = 50;  // direct factors
constexpr int32_t maxconstraints = 50;
constexpr size_t maxlatname = 33;  // characters of a lattice name
constexpr size_t maxelemname = 5;  // characters of an element name

// Every data error ends the run through the error stop; the help screen and
// a prompt at the end of the console input end it early.
using platform::EndRun;
using platform::ErrorStop;
using platform::errorstop;

// Run options, decoded once from the letters of the third parameter (letter
// k 'i' for yes), and the progress step k of the fourth.
struct Options {
    bool echo = false;        // 1: the input echo after each product
    bool listing = false;     // 2: every vector of L after each product
    bool trace = false;       // 3: a result-file line for every vector as it is found
    bool allsubsets = false;  // 4: every allowed subset of the factors, not their single product
    bool perstep = true;      // 5: the atoms and coatoms of every subset (always on in the single run)
    int32_t progstep = 0;
};

// The options that letters asks for: a letter other than 'i' is a no, and a
// missing one too, except letter 5 when letter 4 is missing or a no. Letter
// 3 implies 2, and 2 implies 1.
Options decodeoptions(const std::string& letters);

// Finite lattices by element index 1..latsize; -1 marks a table entry that
// the lattice table file did not give.
struct Store {
    int32_t numlats = 0;
    std::array<std::string, maxlats + 1> latname;
    std::array<int32_t, maxlats + 1> latsize{};
    std::string elements[maxlats + 1][maxlatsize + 1];
    bool leq[maxlats + 1][maxlatsize + 1][maxlatsize + 1] = {};
    int32_t jointab[maxlats + 1][maxlatsize + 1][maxlatsize + 1] = {};
    int32_t meettab[maxlats + 1][maxlatsize + 1][maxlatsize + 1] = {};

    // The name of element e of lattice l, or "!" when e names no element.
    const std::string& elemname(int32_t l, int32_t e) const;
};

struct DirFact {
    std::string factname;
    int32_t latwh = 0;
    int32_t x = 0, y = 0, z = 0;
};

struct Constraint {
    int32_t iffact = 0;
    int32_t thennotfact = 0;
};

struct Factors {
    int32_t numdirfacts = 0;
    std::array<DirFact, maxdirfacts + 1> dirfacts;
    int32_t numconstraints = 0;
    std::array<Constraint, maxconstraints + 1> constraints;
};

// The two input files and the result file, with the names as typed.
struct Files {
    std::string latfilename, asgfilename, resultname;
    platform::InFile latfile, asgfile;
    platform::OutFile result;
};

// The two clock stamps of the run.
struct Clock {
    platform::Stamp stamps[3];
};

}  // namespace varnel
