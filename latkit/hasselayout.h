// Where the elements of a Hasse diagram stand: every element on the row of
// its height (the length of the longest chain from a minimal element up to
// it), and within the rows a placement by forces in three dimensions, the
// height fixed, which the page turns about the vertical axis and the
// pictures show from one side.
#pragma once

#include <utility>
#include <vector>

namespace latkit {

struct HasseLayout {
    std::vector<int> height;  // the row of each element
    // Each element's place across (x) and in depth (z), in points about the
    // vertical axis, and its height above the least row (y), in points.
    std::vector<double> x, z, y;
    // The turn about the vertical axis (radians) at which the rows look
    // widest spread; the screen's x is x cos(turn) + z sin(turn).
    double turn = 0;
    double across(int e) const;
};

// The heights of the elements of the poset of n elements with these
// covering pairs (lower, upper).
std::vector<int> heights(int n, const std::vector<std::pair<int, int>>& covers);

// The layout of the poset. spread names the elements set out round the
// vertical axis at the start, in order (a free lattice's generators; empty:
// the elements of the widest row): each element starts at the sum over them of
// (the elements below both) + (the elements above both) times the
// direction of each, so that a permutation of them that is an automorphism
// moves the start by a turn or a mirror, and the forces, the same for every
// pair alike, keep that symmetry. Covering pairs pull together, elements of
// one row (and, less, of neighbouring rows) push apart, a fixed number of
// rounds in a fixed order: the same input gives the same layout. Shows a
// progress line past a second on more than 1,000 elements.
HasseLayout hasselayout(int n, const std::vector<std::pair<int, int>>& covers, const std::vector<int>& spread = {});

}  // namespace latkit
