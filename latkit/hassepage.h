// The Hasse diagram as a page for a web browser: one self-contained HTML
// file (its script and styles inline, no network) that draws one or more
// posets by levels and lets the reader find an element, see what lies above
// and below it, and the join, meet and interval of two.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace latkit {

// One poset of the page. Names are UTF-8 text; the page shows them as text
// whatever they hold.
struct PagePoset {
    std::string name;
    bool islattice = true;
    std::vector<std::string> names;                  // element names
    std::vector<std::pair<int, int>> covers;         // covering pairs (lower, upper)
    std::vector<std::pair<double, double>> at;       // positions, y growing upward
    // The depth of each element (empty: flat) and the turn about the
    // vertical axis it is first seen at (hasselayout.h).
    std::vector<double> z;
    double turn = 0;
    // The lattice L of --free: the vectors (the names), a shortest term of
    // each element and the generators (element, name); empty otherwise.
    std::vector<std::string> terms;
    std::vector<std::pair<int, std::string>> generators;
    std::string about;  // a line under the header (how L was made); may be empty
};

// The page of the posets (a list to choose from when there are several),
// titled by the poset shown.
std::string hassepage(const std::vector<PagePoset>& posets);

// The page written to path under a temporary name and renamed into place.
void writehassepage(const std::string& path, const std::vector<PagePoset>& posets);

}  // namespace latkit
