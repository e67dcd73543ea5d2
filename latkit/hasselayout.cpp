// The layout by height and forces (hasselayout.h).
//
// The forces are Fruchterman and Reingold's, in the plane across each row
// (x and depth z), the height never moving: a covering pair at distance d
// pulls its ends together with d^2/k, two elements of one row push apart
// with k^3/d^2 (a force that, unlike k^2/d, lets an element between others
// rest stably, so that a symmetric start stays symmetric; of neighbouring rows with a third of it, closer than 2k only,
// so that an edge does not run through a mark just above or below), and a
// weak pull to the vertical axis keeps the whole together. A round adds up
// every element's push and pull and moves it by at most the temperature,
// which falls from 2k to nearly 0 over a fixed number of rounds. Rows of up
// to 300 elements push pairwise; a longer row only within 4k, found through
// a grid of cells 4k wide (the far ones have been set apart by the start).
// Every sum runs in the order of the element numbers, so the layout does
// not depend on anything but the poset.
#include "latkit/hasselayout.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "latkit/progressline.h"

namespace latkit {

namespace {

constexpr double k = 30;  // the distance the forces make between neighbours, in points

// A direction for two elements in one place, the same from either end.
std::pair<double, double> apart(int a, int b) {
    const uint64_t h = (static_cast<uint64_t>(std::min(a, b)) * 2654435761u) ^ (static_cast<uint64_t>(std::max(a, b)) * 40503u);
    const double angle = static_cast<double>(h % 3600) / 3600 * 2 * std::numbers::pi;
    const double sign = a < b ? 1 : -1;
    return {sign * std::cos(angle), sign * std::sin(angle)};
}

struct Bits {
    int words;
    std::vector<uint64_t> rows;
    Bits(int n) : words((n + 63) / 64), rows(static_cast<size_t>(n) * static_cast<size_t>((n + 63) / 64)) {}
    uint64_t* row(int e) { return rows.data() + static_cast<size_t>(e) * words; }
    int common(int a, int b) const {
        int c = 0;
        const uint64_t *p = rows.data() + static_cast<size_t>(a) * words, *q = rows.data() + static_cast<size_t>(b) * words;
        for (int w = 0; w < words; ++w) c += std::popcount(p[w] & q[w]);
        return c;
    }
};

}  // namespace

double HasseLayout::across(int e) const { return x[e] * std::cos(turn) + z[e] * std::sin(turn); }

std::vector<int> heights(int n, const std::vector<std::pair<int, int>>& covers) {
    std::vector<std::vector<int>> upper(n);
    std::vector<int> waiting(n, 0), height(n, 0), order;
    for (auto [a, b] : covers) {
        upper[a].push_back(b);
        ++waiting[b];
    }
    for (int e = 0; e < n; ++e)
        if (waiting[e] == 0) order.push_back(e);
    for (size_t i = 0; i < order.size(); ++i)
        for (int b : upper[order[i]]) {
            height[b] = std::max(height[b], height[order[i]] + 1);
            if (--waiting[b] == 0) order.push_back(b);
        }
    return height;
}

HasseLayout hasselayout(int n, const std::vector<std::pair<int, int>>& covers, const std::vector<int>& given) {
    HasseLayout L;
    L.height = heights(n, covers);
    L.x.assign(n, 0);
    L.z.assign(n, 0);
    L.y.assign(n, 0);
    if (n == 0) return L;
    int top = 0;
    for (int h : L.height) top = std::max(top, h);
    std::vector<std::vector<int>> rows(static_cast<size_t>(top) + 1);
    for (int e = 0; e < n; ++e) rows[L.height[e]].push_back(e);

    // The start: each element at the sum over the elements spread round the
    // axis of (elements below both) + (elements above both) in the
    // direction of each.
    std::vector<int> spread = given;
    if (spread.empty())
        for (const auto& row : rows)
            if (row.size() > spread.size()) spread = row;
    if (!spread.empty()) {
        std::vector<std::vector<int>> upper(n), lower(n);
        for (auto [a, b] : covers) {
            upper[a].push_back(b);
            lower[b].push_back(a);
        }
        Bits down(n), up(n);
        for (const auto& row : rows)
            for (int e : row) {
                down.row(e)[e / 64] |= uint64_t{1} << (e % 64);
                for (int a : lower[e])
                    for (int w = 0; w < down.words; ++w) down.row(e)[w] |= down.row(a)[w];
            }
        for (size_t r = rows.size(); r-- > 0;)
            for (int e : rows[r]) {
                up.row(e)[e / 64] |= uint64_t{1} << (e % 64);
                for (int b : upper[e])
                    for (int w = 0; w < up.words; ++w) up.row(e)[w] |= up.row(b)[w];
            }
        const size_t s = spread.size();
        for (size_t g = 0; g < s; ++g) {
            // The first at the left, going round towards the viewer: x, y,
            // z of a free lattice at -150, 90 and -30 degrees.
            const double angle =
                std::numbers::pi * 7 / 6 - 2 * std::numbers::pi * static_cast<double>(g) / static_cast<double>(s);
            const double ux = std::cos(angle), uz = std::sin(angle);
            for (int e = 0; e < n; ++e) {
                const double w = down.common(e, spread[g]) + up.common(e, spread[g]);
                L.x[e] += w * ux;
                L.z[e] += w * uz;
            }
        }
    }
    // Each row scaled to a disc of about the room its elements need, and
    // elements in one place moved a little apart, each the next step out on
    // a spiral.
    for (const auto& row : rows) {
        double sum = 0;
        for (int e : row) sum += L.x[e] * L.x[e] + L.z[e] * L.z[e];
        const double rms = std::sqrt(sum / static_cast<double>(row.size()));
        // (One element alone in its row starts on the axis.)
        const double want = row.size() == 1 ? 0 : k * std::sqrt(static_cast<double>(row.size())) / 1.5;
        for (int e : row) {
            if (rms > 1e-6) {
                L.x[e] *= want / rms;
                L.z[e] *= want / rms;
            }
        }
        std::map<std::pair<long, long>, int> seen;
        for (int e : row) {
            const std::pair<long, long> at{std::lround(L.x[e] * 1000), std::lround(L.z[e] * 1000)};
            const int times = seen[at]++;
            if (times == 0) continue;
            const double r = k * 0.5 * std::sqrt(static_cast<double>(times)), a = 2.39996 * times;
            L.x[e] += r * std::cos(a);
            L.z[e] += r * std::sin(a);
        }
    }

    const int rounds = n <= 1500 ? 150 : 60;
    std::vector<double> dx(n), dz(n), stiff(n);
    auto push = [&](int a, int b, double weight, double reach) {
        double ex = L.x[a] - L.x[b], ez = L.z[a] - L.z[b];
        double d = std::sqrt(ex * ex + ez * ez);
        if (d > reach) return;
        if (d < 0.01) {
            std::tie(ex, ez) = apart(a, b);
            d = 0.01;
        } else {
            ex /= d, ez /= d;
        }
        const double f = weight * k * k * k / (d * d);
        dx[a] += ex * f, dz[a] += ez * f;
        dx[b] -= ex * f, dz[b] -= ez * f;
        stiff[a] += 2 * f / d, stiff[b] += 2 * f / d;
    };
    // The elements of a row near each other, by cells of 4k.
    const double cell = 4 * k;
    auto cellof = [&](int e) {
        return std::pair<long, long>{std::lround(std::floor(L.x[e] / cell)), std::lround(std::floor(L.z[e] / cell))};
    };
    auto pushrows = [&](const std::vector<int>& a, const std::vector<int>& b, double weight, double reach, bool same) {
        if (a.size() <= 300 && b.size() <= 300) {
            for (size_t i = 0; i < a.size(); ++i)
                for (size_t j = same ? i + 1 : 0; j < b.size(); ++j) push(a[i], b[j], weight, reach);
            return;
        }
        std::map<std::pair<long, long>, std::vector<int>> cells;
        for (int e : b) cells[cellof(e)].push_back(e);
        for (int e : a) {
            const auto [cx, cz] = cellof(e);
            for (long ix = cx - 1; ix <= cx + 1; ++ix)
                for (long iz = cz - 1; iz <= cz + 1; ++iz) {
                    const auto it = cells.find({ix, iz});
                    if (it == cells.end()) continue;
                    for (int o : it->second)
                        if (!same || o > e) push(e, o, weight, std::min(reach, cell));
                }
        }
    };

    ProgressLine progress;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        if (n > 1000 && progress.on()) {
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (spent > 1)
                progress.show("layout of " + plural(static_cast<uint64_t>(n), "element") + ": round " +
                                  withcommas(static_cast<uint64_t>(round)) + " of " +
                                  withcommas(static_cast<uint64_t>(rounds)),
                              static_cast<double>(round) / rounds, round / spent,
                              spent / round * (rounds - round));
        }
        std::fill(dx.begin(), dx.end(), 0.0);
        std::fill(dz.begin(), dz.end(), 0.0);
        std::fill(stiff.begin(), stiff.end(), 0.05);
        for (size_t r = 0; r < rows.size(); ++r) {
            pushrows(rows[r], rows[r], 1.0, 1e300, true);
            if (r + 1 < rows.size()) pushrows(rows[r], rows[r + 1], 1.0 / 3, 2 * k, false);
        }
        for (auto [a, b] : covers) {
            const double ex = L.x[b] - L.x[a], ez = L.z[b] - L.z[a];
            const double d = std::sqrt(ex * ex + ez * ez), f = d / k;
            dx[a] += ex * f, dz[a] += ez * f;
            dx[b] -= ex * f, dz[b] -= ez * f;
            stiff[a] += 2 * std::max(d, 1.0) / k, stiff[b] += 2 * std::max(d, 1.0) / k;
        }
        const double t = 2 * k * (1 - static_cast<double>(round) / rounds) + 0.05;
        for (int e = 0; e < n; ++e) {
            dx[e] -= 0.05 * L.x[e];
            dz[e] -= 0.05 * L.z[e];
            // Half the step to where the force would vanish were it linear
            // (the force over its rate of change), so that no element
            // swings across its place of rest and back, more each round.
            dx[e] *= 0.5 / stiff[e];
            dz[e] *= 0.5 / stiff[e];
            const double d = std::sqrt(dx[e] * dx[e] + dz[e] * dz[e]);
            if (d < 1e-12) continue;
            const double step = std::min(d, t) / d;
            L.x[e] += dx[e] * step;
            L.z[e] += dz[e] * step;
        }
    }
    progress.clear();

    // About the axis through the centre of mass.
    double mx = 0, mz = 0;
    for (int e = 0; e < n; ++e) mx += L.x[e], mz += L.z[e];
    mx /= n, mz /= n;
    for (int e = 0; e < n; ++e) L.x[e] -= mx, L.z[e] -= mz;

    // The turn at which the rows are widest spread: the widest least gap
    // between neighbours on the screen (up to k), then the most room between
    // them, each gap counted up to k; of equals, the least turn. Seventy-two turns five degrees apart.
    double best = -1;
    for (int m = 0; m < 72; ++m) {
        const double a = std::numbers::pi * m / 36, c = std::cos(a), s = std::sin(a);
        double score = 0, least = k;
        std::vector<double> xs;
        for (const auto& row : rows) {
            xs.clear();
            for (int e : row) xs.push_back(L.x[e] * c + L.z[e] * s);
            std::sort(xs.begin(), xs.end());
            for (size_t i = 1; i < xs.size(); ++i) {
                score += std::min(xs[i] - xs[i - 1], k);
                least = std::min(least, xs[i] - xs[i - 1]);
            }
        }
        // Above all, no two elements of a row nearly in one place.
        score += 1000 * least;
        if (score > best + 1e-6) best = score, L.turn = a;
    }
    // The first element spread round the axis to the left of the last (x
    // left of z): half a turn more, the same gaps, the other way round.
    if (spread.size() > 1 && L.across(spread.front()) > L.across(spread.back())) L.turn += std::numbers::pi;

    // Rows 50 points apart, or more when the picture is much wider than
    // high (up to 300), so that it fills a screen more nearly.
    double x0 = 0, x1 = 0;
    for (int e = 0; e < n; ++e) x0 = std::min(x0, L.across(e)), x1 = std::max(x1, L.across(e));
    const double gap = top == 0 ? 50 : std::clamp((x1 - x0) / 1.6 / top, 50.0, 300.0);
    for (int e = 0; e < n; ++e) L.y[e] = gap * L.height[e];
    return L;
}

}  // namespace latkit
