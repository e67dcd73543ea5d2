// The two file formats of the lattice tools, for lattices of up to 60
// elements: the poset file that Ordanik reads, and the lattice table file
// that Ordanik writes in numeric mode and varnel reads.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "lattice/lattice.h"

namespace lat {

// A file that cannot be used: code 1 for bad content, 2 for a file that
// cannot be read or written. The message names the file (and the line).
struct FileError : std::runtime_error {
    FileError(const std::string& message, int c) : std::runtime_error(message), code(c) {}
    int code;
};

// Every lattice of a lattice table file, checked: the order a partial order
// with its least element first and its greatest last, the join and meet
// tables complete and equal to the joins and meets of the order.
std::vector<Lattice> readtablefile(const std::string& path);
std::vector<Lattice> parsetablefile(const std::string& text, const std::string& path);

// The lines of a poset file holding the lattices (covering edges only, the
// element list from the least element to the greatest), with the comment
// lines first and "\enddata" last.
std::vector<std::string> posetfilelines(const std::vector<Lattice>& ls, const std::vector<std::string>& comments);

// The lines of the lattice table file that Ordanik writes in numeric mode
// for those posets, with the start and end stamps of now.
std::vector<std::string> tablefilelines(const std::vector<Lattice>& ls);

// Writes lines with CR LF ends; a failure is a FileError with code 2.
void writelines(const std::string& path, const std::vector<std::string>& lines);

// The lines of a text with LF, CR LF or lone CR ends (no line end needed
// after the last line).
std::vector<std::string> splitlines(const std::string& text);

// The whole of a file; a FileError with code 2 when it cannot be read.
std::string readwhole(const std::string& path);

}  // namespace lat
