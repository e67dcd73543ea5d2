// The distributive lattices, made from posets.
//
// Why this is right. By Birkhoff's theorem a finite distributive lattice L
// is isomorphic to the lattice O(J) of the down-sets of the poset J of its
// join-irreducible elements (ordered by inclusion; joins and meets are
// unions and intersections), every O(P) of a finite poset P is distributive,
// and the join-irreducibles of O(P) are the principal down-sets, a poset
// isomorphic to P. So L -> J(L) and P -> O(P) are inverse bijections between
// the isomorphism classes of finite distributive lattices and of finite
// posets, and the distributive lattices of n elements, each once, are the
// lattices O(P) of the posets P with exactly n down-sets, each once up to
// isomorphism.
//
// Why it is exhaustive. A nonempty poset Q has a maximal element x; Q - x
// is a poset P, and Q is P with x put above the down-set D = {y : y < x} of
// P. The down-sets of Q are those of P and the sets U + x for the down-sets
// U of P that contain D, so |O(Q)| = |O(P)| + #{U in O(P) : D is in U},
// more than |O(P)|. Hence every poset with at most N down-sets and k + 1
// elements comes, up to isomorphism, from one with k elements and fewer
// down-sets by a new maximal element above one of its down-sets (an
// isomorphism of P onto the stored copy carries D to a down-set of that
// copy); the posets of k elements are made before, from the empty poset
// upward. A child with more than N down-sets is dropped: its descendants
// have more still.
//
// Why each lattice comes once. Every poset made is numbered canonically
// (canon.h: two posets get the same canonical up-rows exactly when they are
// isomorphic; the canonical numbering is a linear extension), and a level
// (the posets of k elements) keeps the first poset of each canonical form.
// Posets of different levels have different sizes, so no poset is kept
// twice, and each distributive lattice of n elements is listed once, from
// the one kept poset with n down-sets.
//
// The order (distributive.h) does not depend on N: a poset with m <= N
// down-sets is kept at its first meeting, and every parent that makes it
// has fewer than m down-sets, so is present for every N >= m, in the same
// order by induction. Threads make the children of runs of consecutive
// parents; the calling thread keeps them in the parents' order.
//
// The work: every poset with at most N down-sets is stored (with N = 24
// some 0.4 million of them) and canonised about once per maximal element;
// the lattices themselves are built only when they are listed or tested.
#include "lattice/enumerate/distributive.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <string>

#include "lattice/core/canon.h"
#include "lattice/core/workerpool.h"
#include "platform/abend.h"
#include "platform/interrupt.h"

namespace lat {
namespace {

// The down-sets of a poset of k <= 31 elements numbered as a linear
// extension (up-rows, each holding its element), as bit sets, in increasing
// order as binary numbers; cap + 1 when there are more than cap (out holds
// cap). Element e may join every down-set that holds its strict down-set,
// which lies among 0 .. e - 1; each down-set is made once, by its members
// in increasing order.
int downsets(int k, const uint32_t* up, uint32_t* out, int cap) {
    uint32_t below[32] = {};
    for (int a = 0; a < k; ++a)
        for (uint32_t s = up[a] & ~(uint32_t{1} << a); s; s &= s - 1) below[std::countr_zero(s)] |= uint32_t{1} << a;
    int count = 1;
    out[0] = 0;
    for (int e = 0; e < k; ++e) {
        const int before = count;
        for (int i = 0; i < before; ++i)
            if ((below[e] & ~out[i]) == 0) {
                if (count == cap) return cap + 1;
                out[count++] = out[i] | uint32_t{1} << e;
            }
    }
    std::sort(out, out + count);
    return count;
}

// The posets of one size, each stored once: canonical up-rows, k per poset,
// and its number of down-sets; a hash table of their places while the
// level is made.
class PosetLevel {
public:
    explicit PosetLevel(int k) : k_(k) {}
    int k() const { return k_; }
    size_t size() const { return downsets_.size(); }
    const uint32_t* rows(size_t i) const { return rows_.data() + i * static_cast<size_t>(k_); }
    int downsets(size_t i) const { return downsets_[i]; }

    // Keeps the poset unless one with the same rows is kept: true when new.
    bool insert(const uint32_t* r, int d) {
        if (k_ == 0) {
            // The empty poset, the one of its level.
            if (size() > 0) return false;
            downsets_.push_back(static_cast<uint8_t>(d));
            return true;
        }
        if ((size() + 1) * 2 > table_.size()) grow();
        const size_t mask = table_.size() - 1;
        for (size_t h = hash(r) & mask;; h = (h + 1) & mask) {
            const uint32_t at = table_[h];
            if (at == 0) {
                table_[h] = static_cast<uint32_t>(size() + 1);
                break;
            }
            if (std::equal(r, r + k_, rows(at - 1))) return false;
        }
        rows_.insert(rows_.end(), r, r + k_);
        downsets_.push_back(static_cast<uint8_t>(d));
        return true;
    }
    // The level is complete: only its posets are needed now.
    void done() {
        table_ = std::vector<uint32_t>();
        rows_.shrink_to_fit();
        downsets_.shrink_to_fit();
    }

private:
    uint64_t hash(const uint32_t* r) const {
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (int i = 0; i < k_; ++i) {
            h = (h ^ r[i]) * 0xff51afd7ed558ccdULL;
            h ^= h >> 32;
        }
        return h;
    }
    void grow() {
        std::vector<uint32_t> t(std::max<size_t>(table_.size() * 2, 1024), 0);
        const size_t mask = t.size() - 1;
        for (size_t i = 0; i < size(); ++i) {
            size_t h = hash(rows(i)) & mask;
            while (t[h] != 0) h = (h + 1) & mask;
            t[h] = static_cast<uint32_t>(i + 1);
        }
        table_ = std::move(t);
    }
    int k_;
    std::vector<uint32_t> rows_;
    std::vector<uint8_t> downsets_;
    std::vector<uint32_t> table_;
};

// One thread's making of children: for each down-set D of the parent, in
// increasing order, the parent with a new maximal element above D when it
// has at most maxn down-sets, as its canonical rows (k + 1) followed by its
// number of down-sets.
struct Grower {
    int maxn = 0;
    Canon canon;

    void children(int k, const uint32_t* up, std::vector<uint32_t>& out) {
        uint32_t ds[maxenumerate];
        const int d = downsets(k, up, ds, maxn);
        if (d >= maxn) return;  // a child has more than d down-sets
        Set cu[maxenumerate], cd[maxenumerate];
        for (int i = 0; i < d; ++i) {
            const uint32_t D = ds[i];
            int above = 0;  // the down-sets that contain D
            for (int j = 0; j < d; ++j) above += (D & ~ds[j]) == 0;
            if (d + above > maxn) continue;
            for (int a = 0; a < k; ++a) cu[a] = up[a] | (has(D, a) ? bit(k) : 0);
            cu[k] = bit(k);
            downrows(k + 1, cu, cd);
            canonise(k + 1, cu, cd, canon);
            for (int a = 0; a <= k; ++a) out.push_back(static_cast<uint32_t>(canon.rows[a]));
            out.push_back(static_cast<uint32_t>(d + above));
        }
    }
};

// The classes that every distributive lattice is in.
constexpr ClassSet implied = classgraded | classsemimodular | classlowersemimodular | classmodular | classdistributive;

// Posets packed one after another: k, then k rows.
void pack(std::vector<uint32_t>& to, int k, const uint32_t* rows) {
    to.push_back(static_cast<uint32_t>(k));
    to.insert(to.end(), rows, rows + k);
}

// The lattices of the packed posets (each with n down-sets), stored.
Level latticesof(int n, const std::vector<uint32_t>& posets) {
    Level l;
    l.n = n;
    l.stored = true;
    std::vector<uint32_t> rows;
    for (size_t at = 0; at < posets.size(); at += 1 + posets[at]) {
        downsetlattice(static_cast<int>(posets[at]), posets.data() + at + 1, &rows);
        l.rows.insert(l.rows.end(), rows.begin(), rows.end());
        ++l.count;
    }
    return l;
}

}  // namespace

int downsetlattice(int k, const uint32_t* up, std::vector<uint32_t>* rows) {
    if (k < 0 || k > 31) throw platform::AbnormalEnd(platform::badinput, "posets of 0 to 31 elements, not " + std::to_string(k));
    uint32_t ds[maxenumerate];
    const int n = downsets(k, up, ds, maxenumerate);
    if (n > maxenumerate || !rows) return n;
    // By size, then as binary numbers: a linear extension of inclusion.
    std::stable_sort(ds, ds + n, [](uint32_t a, uint32_t b) { return std::popcount(a) < std::popcount(b); });
    rows->assign(static_cast<size_t>(n), 0);
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b)
            if ((ds[a] & ~ds[b]) == 0) (*rows)[a] |= uint32_t{1} << b;
    return n;
}

DistributiveLevels::DistributiveLevels(int n, ClassSet c, int threads, const std::function<void(const Level&)>& each,
                                       const ProgressFn& progress)
    : n_(n) {
    if (n < 1 || n > maxenumerate)
        throw platform::AbnormalEnd(platform::badinput, "distributive lattices are made up to " + std::to_string(maxenumerate) +
                                                            " elements, not " + std::to_string(n));
    if (!(c & classdistributive)) throw platform::AbnormalEnd(platform::badinput, "the classes asked for are not distributive");
    const ClassSet extra = c & ~implied;
    threads = std::max(threads, 1);

    // The posets waiting for their size to be complete, by their number of
    // down-sets, packed; the lattices of m elements are complete once the
    // posets of m - 1 elements are made.
    std::vector<std::vector<uint32_t>> waiting(static_cast<size_t>(n) + 1);
    std::vector<uint64_t> found(static_cast<size_t>(n) + 1, 0);
    auto complete = [&](int m) {
        std::vector<uint32_t>& posets = waiting[m];
        if (extra) {
            // Only the lattices of the other classes stay (and keep their order).
            std::vector<uint32_t> kept, rows;
            for (size_t at = 0; at < posets.size(); at += 1 + posets[at]) {
                downsetlattice(static_cast<int>(posets[at]), posets.data() + at + 1, &rows);
                if (inclass(m, rows.data(), extra)) kept.insert(kept.end(), posets.begin() + static_cast<std::ptrdiff_t>(at),
                                                                 posets.begin() + static_cast<std::ptrdiff_t>(at + 1 + posets[at]));
            }
            posets = std::move(kept);
        }
        if (m == n) {
            last_ = std::move(posets);
            for (size_t at = 0; at < last_.size(); at += 1 + last_[at]) ++lastcount_;
        } else if (each) {
            each(latticesof(m, posets));
        }
        posets = std::vector<uint32_t>();
    };

    PosetLevel cur(0);
    const uint32_t none[1] = {0};
    cur.insert(none, 1);
    pack(waiting[1], 0, none);
    complete(1);
    WorkerPool pool(threads);
    std::vector<Grower> growers(static_cast<size_t>(threads));
    for (Grower& g : growers) g.maxn = n;
    // Parents per task, tasks per round; the calling thread keeps the
    // children of a round in order.
    constexpr size_t pertask = 64;
    const size_t round = static_cast<size_t>(threads) * 16;
    std::vector<std::vector<uint32_t>> out(round);
    for (int k = 0; k + 1 < n; ++k) {
        // The posets of k + 1 elements from those of k; then the lattices
        // of k + 2 elements are complete.
        PosetLevel next(k + 1);
        const size_t parents = cur.size(), tasks = (parents + pertask - 1) / pertask;
        const auto t0 = std::chrono::steady_clock::now();
        size_t done = 0;
        std::function<bool()> tick;
        if (progress)
            tick = [&] {
                EnumProgress p;
                p.level = k + 2;
                p.parentsdone = done;
                p.parentstotal = parents;
                p.found = found[k + 2];
                p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                progress(p);
                return true;
            };
        for (size_t from = 0; from < tasks; from += round) {
            const size_t count = std::min(round, tasks - from);
            pool.run(
                count,
                [&](size_t t, int w) {
                    std::vector<uint32_t>& o = out[t];
                    o.clear();
                    const size_t p1 = std::min(parents, (from + t + 1) * pertask);
                    for (size_t p = (from + t) * pertask; p < p1 && !pool.stopping(); ++p)
                        growers[static_cast<size_t>(w)].children(k, cur.rows(p), o);
                },
                tick, 0.25);
            if (platform::interrupted()) platform::endinterrupted();
            const size_t record = static_cast<size_t>(k) + 2;
            for (size_t t = 0; t < count; ++t)
                for (size_t at = 0; at < out[t].size(); at += record) {
                    const uint32_t* r = out[t].data() + at;
                    const int d = static_cast<int>(r[k + 1]);
                    if (next.insert(r, d)) {
                        pack(waiting[static_cast<size_t>(d)], k + 1, r);
                        ++found[static_cast<size_t>(d)];
                    }
                }
            done = std::min(parents, (from + count) * pertask);
        }
        next.done();
        cur = std::move(next);
        if (progress) {
            EnumProgress p;
            p.level = k + 2;
            p.done = true;
            progress(p);
        }
        complete(k + 2);
    }
}

std::vector<uint64_t> DistributiveLevels::count(const std::vector<uint64_t>& pieces, const std::function<void()>&, double) {
    std::vector<uint64_t> out;
    for (uint64_t k : pieces) out.push_back(k == 0 ? lastcount_ : 0);
    return out;
}

std::vector<Level> DistributiveLevels::list(const std::vector<uint64_t>& pieces, const std::vector<uint64_t>& first,
                                            const std::function<void()>&, double) {
    std::vector<Level> out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Level l = pieces[i] == 0 ? latticesof(n_, last_) : Level{n_, 0, true, {}, 0};
        l.first = first[i];
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace lat
