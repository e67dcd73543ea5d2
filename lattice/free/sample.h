// Estimates of |L| from a random sample of the pieces of its count, each
// piece counted exactly: for counts too long to finish, a number with an
// error that is right about itself (sample.cpp says why).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lattice/free/pairwise.h"

namespace lat {

// n pieces drawn at random, with replacement, piece k with probability
// prob[k] proportional to the square root of its bound (the product of
// the numbers of its open factors' allowed values).
struct PieceDraws {
    std::vector<size_t> piece;  // the pieces drawn, in the order drawn
    std::vector<double> prob;   // the probability of each (as drawn)
};
PieceDraws drawpieces(const PairwiseProduct::Pieces& pieces, size_t n, uint64_t seed);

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
