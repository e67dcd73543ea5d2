// Estimates of |L| from a random sample of the pieces of its count, each
// piece counted exactly: for counts too long to finish, a number with an
// error that is right about itself (sample.cpp says why).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lattice/free/pairwise.h"

namespace lat {

// n pieces drawn at random, with replacement. Piece k's probability is
// four fifths of its share of the pieces' probed sizes (sizes[k], Knuth's
// estimate of its count: PairwiseProduct::probepieces) and one fifth of
// its share of the square roots of the bounds (the product of the numbers
// of its open factors' allowed values); without sizes, the latter alone.
struct PieceDraws {
    std::vector<size_t> piece;  // the pieces drawn, in the order drawn
    std::vector<double> prob;   // the probability of each (as drawn)
};
PieceDraws drawpieces(const PairwiseProduct::Pieces& pieces, std::span<const double> sizes, size_t n, uint64_t seed);

// The probes of each piece made for the draws of a sample.
constexpr int sampleprobes = 32;
// The fewest draws an estimate is given from: its stated error was
// measured to cover the truth from this many on (docs/methods.md).
constexpr size_t sampleleast = 200;

// The estimate of a total from draws with replacement: values[i] is the
// exact figure of the i-th piece drawn (its count, or the seconds it
// took), prob[i] its probability.
struct SampleEstimate {
    double mean = 0;   // the estimated total
    double error = 0;  // its standard error
    size_t draws = 0;
};
SampleEstimate fromdraws(std::span<const double> values, std::span<const double> prob);

}  // namespace lat
