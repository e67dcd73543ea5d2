// The file formats (formats/): the lattice table file (this file), the poset
// file (posetfile.h), the assignment file (assignfile.h) and lattices as
// JSON (latticejson.h), read into and written from the core's lattices,
// posets and factors (lattice/core/lattice.h, poset.h, factor.h). It
// relies on the lattice core, the platform layer (platform/textfile.h,
// platform/abend.h, platform/clock.h), nlohmann-json and Ordanik's own
// poset reader and block writer (ordanik/posetreader.h, ordanik/writer.h),
// so that what latkit writes is read back exactly as Ordanik and varnel
// read it. It is the only folder besides ordanik/ that uses Ordanik's code,
// and latkit the one program that uses it.
//
// Lattice table files, the file that Ordanik writes in numeric mode and
// varnel reads, for lattices of up to 60 elements.
#pragma once

#include <string>
#include <vector>

#include "lattice/core/lattice.h"

namespace lat {

// Every lattice of a lattice table file, checked: the order a partial order
// with its least element first and its greatest last, the join and meet
// tables complete and equal to the joins and meets of the order. Bad content
// ends the run with code 1 (file, line, what is wrong), a file that cannot
// be read with code 2.
std::vector<Lattice> readtablefile(const std::string& path);
std::vector<Lattice> parsetablefile(const std::string& text, const std::string& path);

// True when text holds a line that begins with "\Poset=": a lattice table
// file (a poset file has none).
bool istablefile(const std::string& text);

// The head of the lattice table file that Ordanik writes (its banner, the
// start and end stamps of now, an empty line), and the blocks of the
// lattices numbered from first on ("the first-st poset", ...), as Ordanik
// writes them for the posets of posetblocks.
std::vector<std::string> tablefilehead();
std::vector<std::string> tableblocks(const std::vector<Lattice>& ls, int first);
// The whole file: the head and the blocks from 1.
std::vector<std::string> tablefilelines(const std::vector<Lattice>& ls);

// The lines of a text with LF, CR LF or lone CR ends (no line end needed
// after the last line).
std::vector<std::string> splitlines(const std::string& text);

// The whole of a file; a folder or a file that cannot be read ends the run
// with code 2 and the reason, one past latkit's bounds on size and line
// length (platform/readbound.h) with code 1.
std::string readwhole(const std::string& path);

}  // namespace lat
