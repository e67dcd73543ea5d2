// Estimates from a sample of pieces (Hansen-Hurwitz).
//
// The pieces of a count (PairwiseProduct::pieces) are disjoint and their
// counts y_k add up to |L|. Draw n pieces independently, piece k with
// probability p_k > 0 each time. Each draw's y_k / p_k is an unbiased
// estimate of the total (its expectation is the sum of the y_k), the draws
// are independent, so their mean is unbiased and the spread of the draws
// estimates its standard error without assuming anything about the y_k:
// s^2 = sum (z_i - mean)^2 / (n (n - 1)). By the central limit theorem the
// truth lies within three standard errors of the mean but rarely, once n
// is some tens.
//
// The probabilities. The closer p_k is to y_k / |L|, the smaller the error;
// the bound b_k (the product of the numbers of allowed values of a piece's
// open factors) overstates y_k by far and by an uneven factor, so the draws
// follow its square root: large pieces are drawn more often than small
// ones, and none so rarely that one draw of it swamps the mean. Measured
// on the counts with known totals, the truth lies within two standard
// errors in nearly every run of 100 or 200 draws.
#include "lattice/free/sample.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace lat {

PieceDraws drawpieces(const PairwiseProduct::Pieces& pieces, size_t n, uint64_t seed) {
    PieceDraws d;
    const size_t m = pieces.size();
    if (m == 0) return d;
    double top = -1e300;
    for (size_t k = 0; k < m; ++k) top = std::max(top, pieces.bound[k]);
    std::vector<double> weight(m), cumulative(m);
    double total = 0;
    for (size_t k = 0; k < m; ++k) {
        weight[k] = std::exp2((pieces.bound[k] - top) / 2);
        total += weight[k];
        cumulative[k] = total;
    }
    std::mt19937_64 rng(seed);
    for (size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(rng() >> 11) * 0x1.0p-53 * total;
        size_t k = static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
        k = std::min(k, m - 1);
        d.piece.push_back(k);
        d.prob.push_back(weight[k] / total);
    }
    return d;
}

SampleEstimate fromdraws(std::span<const double> values, std::span<const double> prob) {
    SampleEstimate e;
    e.draws = values.size();
    if (values.empty()) return e;
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) sum += values[i] / prob[i];
    e.mean = sum / static_cast<double>(values.size());
    if (values.size() < 2) return e;
    double sq = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double z = values[i] / prob[i] - e.mean;
        sq += z * z;
    }
    e.error = std::sqrt(sq / (static_cast<double>(values.size()) * static_cast<double>(values.size() - 1)));
    return e;
}

}  // namespace lat
