// Estimates from a sample of pieces (Hansen-Hurwitz).
//
// The pieces of a count (PairwiseProduct::pieces) are disjoint and their
// counts y_k add up to |L|. Draw n pieces independently, piece k with
// probability p_k > 0 each time. Each draw's y_k / p_k is an unbiased
// estimate of the total (its expectation is the sum of the y_k), the draws
// are independent, so their mean is unbiased and the spread of the draws
// estimates its standard error: s^2 = sum (z_i - mean)^2 / (n (n - 1)).
//
// That error is right about itself only when the y_k / p_k are not
// heavy-tailed. The closer p_k is to y_k / |L|, the smaller the error and
// the lighter the tail. The bound b_k (the product of the numbers of
// allowed values of a piece's open factors) is a poor guide: among the
// pieces of --up-to 9 with the largest bounds, about 2^58, the counts
// range from 2^22 to 2^52, and one piece in 25 holds nearly all. Draws by
// the square root of the bound alone met the heavy pieces a few times in
// 200 draws or not at all; when they missed them the estimate and its
// error came out low together, and 4 to 7 % of the runs of 200 draws had
// the truth more than three errors above the estimate.
//
// So each piece is first probed: Knuth's estimate of its count from a few
// random paths down its search (PairwiseProduct::probepieces), cheap beside
// the count of a piece and, for the pieces that hold most of |L|, within a
// factor of 6 of the count where the bound is off by 2^6 to 2^14. The draws follow four fifths the probed sizes and
// one fifth the square roots of the bounds: the second part keeps every
// p_k well above 0, so a piece that its probes underrate (Knuth's estimate
// is skewed: most probes fall short, a few far over) is still drawn often
// enough not to swamp the mean. The estimate stays unbiased whatever the
// probes say (they only choose p). docs/methods.md has the coverage
// measured on the counts whose size is known (bench/samplecoverage.sh).
#include "lattice/free/sample.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace lat {

PieceDraws drawpieces(const PairwiseProduct::Pieces& pieces, std::span<const double> sizes, size_t n, uint64_t seed) {
    PieceDraws d;
    const size_t m = pieces.size();
    if (m == 0) return d;
    double top = -1e300;
    for (size_t k = 0; k < m; ++k) top = std::max(top, pieces.bound[k]);
    std::vector<double> weight(m), cumulative(m);
    double roots = 0, probed = 0;
    for (size_t k = 0; k < m; ++k) {
        weight[k] = std::exp2((pieces.bound[k] - top) / 2);
        roots += weight[k];
        if (sizes.size() == m) probed += sizes[k];
    }
    const bool byprobes = sizes.size() == m && probed > 0 && std::isfinite(probed);
    double total = 0;
    for (size_t k = 0; k < m; ++k) {
        if (byprobes) weight[k] = 0.8 * sizes[k] / probed + 0.2 * weight[k] / roots;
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
