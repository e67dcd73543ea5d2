// The count of one part of a run cut into parts (--part R/M), as a small
// text file that says which run and which part it is:
//
//     latkit part
//     run: lattices 14 pieces 12754 from 12
//     part: 1/3
//     count: 5623412
//     end: 5b0e6f0c1d2a3948
//
// The run line names the run's true number of pieces. The end line holds a
// checksum (FNV-1a, 64 bits, in hex) of every byte before it, so that a file
// cut short, a count edited by hand or a line changed is refused; nothing may
// follow the end line. A part file without an end line (cut short, or
// written by a latkit from before the checksum) is refused: its count cannot
// be told from a damaged one, so that part is counted again.
//
// `latkit sum` adds the parts of one run: it refuses parts of different
// runs or a piece counted twice, and names the parts that are missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lattice/free/bigcount.h"

namespace latkit {

struct Part {
    std::string run;       // the command's inputs, one line
    int part = 0, parts = 1;
    lat::BigCount count = 0;  // in decimal in the file, of any size
};

std::string parttext(const Part& p);
// body (the lines before the end line) with its end line.
std::string sealpart(const std::string& body);
// Reads a part file; bad content ends the run with code 1 (file, line and
// what is wrong). parsepartfile reads the text of one, named path.
Part readpart(const std::string& path);
Part parsepartfile(const std::string& text, const std::string& path);

// "R/M" as R and M (0 <= R < M, M from 1 to 2^20); false when it is not.
bool parsepart(const std::string& text, int& part, int& parts);

// The parts R/M, missing from a set of parts that together must cover every
// piece exactly once: none when they do. A piece covered twice ends the run
// (code 1) naming the two files.
struct Coverage {
    std::vector<std::string> missing;  // "R/M", with the largest M among the parts
};
Coverage coverage(const std::vector<Part>& parts, const std::vector<std::string>& files);

}  // namespace latkit
