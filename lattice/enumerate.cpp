// The lattices with n elements, each once up to isomorphism, by canonical
// augmentation: every lattice with n >= 3 elements is a lattice with n - 1
// elements plus a new atom.
//
// Why it is complete. Removing an atom x from a finite lattice L leaves a
// lattice (x is the join of nothing but itself and 0, and a meet x of two
// elements becomes 0). Conversely, for a lattice P and a nonempty up-set U
// of P without 0 such that U with 0 added is closed under meets, P with a
// new element x below exactly U (and above 0) is a lattice: x ∧ v is x for
// v in U and 0 otherwise, two elements of U meet in U or in 0 (then their
// meet becomes x), and the upper bounds of x and v form U ∩ ↑v, which is
// closed under meets and so has a least element. x is an atom whose upper
// covers are the minimal elements of U. So every lattice of n elements is a
// child (P, U) of one of n - 1 elements, and every child is a lattice.
//
// Why each lattice comes once. For a lattice L the canonical atom m(L) is,
// among the atoms with the greatest invariant (|↑a|, Σ_{b ∈ ↑a} |↑b|,
// number of upper covers of a), the one with the least canonical position
// (canon.h); both are isomorphism invariants, so isomorphic lattices have
// canonical atoms that correspond, and m(L) is defined up to automorphisms
// of L. A child (P, U) with new atom x is kept only when x lies in the
// automorphism orbit of m(child). If two kept children (P, U), (P', U') are
// isomorphic, an isomorphism can be chosen that sends x to x' (both lie in
// the orbit of the canonical atom), so it restricts to an isomorphism P ≅ P'
// sending U to U'. Since the lattices of n - 1 elements are pairwise
// non-isomorphic, P = P', and the two children are the same lattice from
// two up-sets of one parent: those are recognised by their canonical rows
// and only the first is kept. And every lattice L arises: remove m(L), take
// the catalogue member P isomorphic to the rest and U the image of the up-set
// of m(L); that child is isomorphic to L by a map that sends x to m(L).
//
// The work per candidate: the up-sets U are found by a depth-first search
// over the elements of the parent from the top down (its canonical copy is a
// linear extension, so every element above e is decided before e); e must
// join U when it is the meet of two elements already in U, and may join it
// only when everything above e is in U. The invariant of the new atom comes
// from sums over U kept along the way and is compared with those of the
// parent's atoms outside U (which the new atom does not change) before any
// child is built; nauty runs only on children that survive that test, and
// its canonical labelling is also the stored form of the child.
#include "lattice/enumerate.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "lattice/canon.h"
#include "lattice/workerpool.h"
#include "platform/abend.h"
#include "platform/interrupt.h"

namespace lat {

namespace {

inline int highest(Set s) { return 63 - std::countl_zero(s); }

// The atom invariant, greatest first: |↑a|, then Σ |↑b| over b in ↑a, then
// the number of upper covers.
inline uint64_t atomkey(int upsize, int upsum, int covers) {
    return (static_cast<uint64_t>(upsize) << 48) | (static_cast<uint64_t>(upsum) << 16) | static_cast<uint64_t>(covers);
}

// Extends one parent; reused for every parent a thread takes.
struct Extender {
    int n = 0;  // parent size
    Set up[maxenumerate], down[maxenumerate];
    int upsize[maxenumerate];
    // The parent's atoms, greatest invariant first.
    int atoms[maxenumerate];
    uint64_t atominv[maxenumerate];
    int natoms = 0;
    Canon canon;
    Set cup[maxenumerate], cdown[maxenumerate];
    std::vector<uint32_t> kids;  // rows of the kept children of this parent
    std::vector<uint32_t> order;

    void setparent(int size, const uint32_t* rows) {
        n = size;
        for (int e = 0; e < n; ++e) up[e] = rows[e];
        downrows(n, up, down);
        for (int e = 0; e < n; ++e) upsize[e] = std::popcount(up[e]);
        natoms = 0;
        for (int e = 1; e < n; ++e)
            if (down[e] == (bit(0) | bit(e))) {
                const Set above = up[e] & ~bit(e);
                int upsum = 0, covers = 0;
                for (Set s = up[e]; s; s &= s - 1) upsum += upsize[std::countr_zero(s)];
                for (Set s = above; s; s &= s - 1) {
                    const int b = std::countr_zero(s);
                    if ((down[b] & above) == bit(b)) ++covers;
                }
                atoms[natoms] = e;
                atominv[natoms++] = atomkey(upsize[e], upsum, covers);
            }
        // Sort by invariant, greatest first (insertion sort: few atoms).
        for (int i = 1; i < natoms; ++i)
            for (int k = i; k > 0 && atominv[k] > atominv[k - 1]; --k) {
                std::swap(atominv[k], atominv[k - 1]);
                std::swap(atoms[k], atoms[k - 1]);
            }
        kids.clear();
    }

    // All up-sets U from element e down, U holding what is decided above e,
    // M the meets of pairs of U, upsum the sum of |↑b| over U.
    void search(int e, Set U, Set M, int upsum) {
        if (e == 0) {
            leaf(U, upsum);
            return;
        }
        const bool forced = has(M, e);
        const bool allowed = (up[e] & ~bit(e) & ~U) == 0;
        if (!forced) search(e - 1, U, M, upsum);
        if (allowed) {
            for (Set s = U; s; s &= s - 1) M |= bit(highest(down[e] & down[std::countr_zero(s)]));
            search(e - 1, U | bit(e), M | bit(e), upsum + upsize[e]);
        }
    }

    void leaf(Set U, int upsum) {
        int covers = 0;
        for (Set s = U; s; s &= s - 1) {
            const int b = std::countr_zero(s);
            if ((down[b] & U) == bit(b)) ++covers;
        }
        const int usize = std::popcount(U);
        const uint64_t inv = atomkey(usize + 1, usize + 1 + upsum, covers);
        // The parent's atoms outside U stay atoms with the same invariant.
        bool tie = false;
        for (int i = 0; i < natoms; ++i) {
            if (has(U, atoms[i])) continue;
            if (atominv[i] > inv) return;
            tie = atominv[i] == inv;
            break;
        }
        // The child: 0, the new atom x as 1, parent element e as e + 1.
        const int cn = n + 1;
        cup[0] = bit(cn) - 1;
        cdown[0] = 1;
        cup[1] = bit(1) | (U << 1);
        cdown[1] = 3;
        for (int e = 1; e < n; ++e) {
            cup[e + 1] = up[e] << 1;
            cdown[e + 1] = ((down[e] & ~Set{1}) << 1) | 1 | (has(U, e) ? bit(1) : 0);
        }
        canonise(cn, cup, cdown, canon);
        if (tie) {
            // The canonical atom: least canonical position among the atoms
            // with the new atom's invariant.
            int best = canon.pos[1], bestatom = 1;
            for (int i = 0; i < natoms; ++i) {
                if (has(U, atoms[i])) continue;
                if (atominv[i] != inv) break;
                if (canon.pos[atoms[i] + 1] < best) best = canon.pos[atoms[i] + 1], bestatom = atoms[i] + 1;
            }
            if (canon.orbits[bestatom] != canon.orbits[1]) return;
        }
        for (int i = 0; i < cn; ++i) kids.push_back(static_cast<uint32_t>(canon.rows[i]));
    }

    // Extends the parent; the kept children's rows end up in kids.
    void extend() {
        const int top = n - 1;
        search(top - 1, bit(top), bit(top), upsize[top]);
        // Children of one parent from different up-sets may be isomorphic
        // (when the parent has automorphisms): keep the first of each.
        const int cn = n + 1;
        const size_t k = kids.size() / cn;
        if (k < 2) return;
        order.resize(k);
        for (size_t i = 0; i < k; ++i) order[i] = static_cast<uint32_t>(i);
        const uint32_t* base = kids.data();
        auto less = [&](uint32_t a, uint32_t b) {
            const int c = std::memcmp(base + a * cn, base + b * cn, sizeof(uint32_t) * cn);
            return c < 0 || (c == 0 && a < b);
        };
        std::sort(order.begin(), order.end(), less);
        std::vector<bool>& drop = dropbuf;
        drop.assign(k, false);
        bool any = false;
        for (size_t i = 1; i < k; ++i)
            if (std::memcmp(base + order[i] * cn, base + order[i - 1] * cn, sizeof(uint32_t) * cn) == 0)
                drop[order[i]] = true, any = true;
        if (!any) return;
        size_t w = 0;
        for (size_t i = 0; i < k; ++i)
            if (!drop[i]) {
                if (w != i) std::memmove(kids.data() + w * cn, kids.data() + i * cn, sizeof(uint32_t) * cn);
                ++w;
            }
        kids.resize(w * cn);
    }
    std::vector<bool> dropbuf;
};

// The next level from the stored one: children of each parent in parent
// order, in pieces (levelpiece) that the threads take in turn and that are
// put together in piece order.
void nextlevel(const Level& parents, int threads, bool store, Level& out, const ProgressFn& progress) {
    const int n = parents.n;
    const uint64_t total = parents.count;
    out = Level{};
    out.n = n + 1;
    out.stored = store;
    const uint64_t npieces = levelpieces(total);
    std::vector<std::vector<uint32_t>> results(store ? npieces : 0);
    std::atomic<uint64_t> done{0}, found{0};
    WorkerPool pool(threads);
    std::vector<std::unique_ptr<Extender>> extenders(pool.threads());
    for (auto& ex : extenders) ex = std::make_unique<Extender>();
    // Task c: the children of the parents of piece c, in parent order.
    auto extendchunk = [&](size_t c, int worker) {
        Extender& ex = *extenders[worker];
        const uint64_t from = levelpiece(total, c), to = levelpiece(total, c + 1);
        uint64_t made = 0;
        std::vector<uint32_t> mine;
        for (uint64_t p = from; p < to; ++p) {
            ex.setparent(n, parents.rows.data() + p * n);
            ex.extend();
            made += ex.kids.size() / (n + 1);
            if (store) mine.insert(mine.end(), ex.kids.begin(), ex.kids.end());
        }
        if (store) results[c] = std::move(mine);
        found += made;
        done += to - from;
    };
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    WorkerPool::Tick tick;
    if (progress)
        tick = [&] {
            progress({n + 1, done.load(), total, found.load(), seconds(), false});
            return true;
        };
    pool.run(npieces, extendchunk, tick, 0.25);
    if (platform::interrupted()) platform::endinterrupted();
    out.count = found.load();
    if (store) {
        out.rows.reserve(out.count * (n + 1));
        for (auto& r : results) {
            out.rows.insert(out.rows.end(), r.begin(), r.end());
            std::vector<uint32_t>().swap(r);
        }
    }
    if (progress) progress({n + 1, total, total, out.count, seconds(), true});
}

}  // namespace

Lattice Level::lattice(uint64_t i) const {
    if (!stored || i >= count) throw platform::AbnormalEnd(platform::badinput, "no lattice number " + std::to_string(i + 1) + " of " + std::to_string(n) + " elements");
    std::vector<Set> up(rows.begin() + static_cast<std::ptrdiff_t>(i * n),
                        rows.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    Lattice l;
    l.name.assign(1, 'L');
    l.name.append(std::to_string(n)).append(1, '_').append(std::to_string(i + 1));
    l.names = standardnames(n);
    fromorder(up, l);
    return l;
}

uint64_t levelpieces(uint64_t parents) { return std::min<uint64_t>(parents, maxlevelpieces); }

uint64_t levelpiece(uint64_t parents, uint64_t k) {
    const uint64_t np = levelpieces(parents);
    // k * parents / np without overflow (parents < 2^40, np <= 2^16).
    return static_cast<uint64_t>((static_cast<unsigned __int128>(k) * parents) / np);
}

void enumeratelevels(int maxn, int threads, bool storelast, const std::function<void(const Level&)>& each,
                     const ProgressFn& progress) {
    if (maxn < 1 || maxn > maxenumerate)
        throw platform::AbnormalEnd(platform::badinput, "lattices are enumerated up to " + std::to_string(maxenumerate) + " elements, not " + std::to_string(maxn));
    threads = std::max(threads, 1);
    Level cur;
    cur.n = 1;
    cur.count = 1;
    cur.stored = true;
    cur.rows = {1};
    each(cur);
    if (maxn == 1) return;
    cur.n = 2;
    cur.rows = {3, 2};
    each(cur);
    for (int n = 3; n <= maxn; ++n) {
        Level next;
        nextlevel(cur, threads, n < maxn || storelast, next, progress);
        each(next);
        cur = std::move(next);
    }
}

LastLevel::LastLevel(int n, int threads, const std::function<void(const Level&)>& each, const ProgressFn& progress)
    : n_(n), threads_(std::max(threads, 1)) {
    if (n < 3) throw platform::AbnormalEnd(platform::badinput, "the last level by pieces is for 3 elements or more");
    enumeratelevels(n - 1, threads_, true, [&](const Level& level) {
        if (each) each(level);
        if (level.n == n - 1) parents_ = level;
    }, progress);
}

std::vector<uint64_t> LastLevel::count(const std::vector<uint64_t>& pieces, const std::function<void()>& tick,
                                       double interval) {
    std::vector<uint64_t> counts(pieces.size(), 0);
    const int n = parents_.n;
    const uint64_t total = parents_.count;
    WorkerPool pool(threads_);
    std::vector<std::unique_ptr<Extender>> extenders(pool.threads());
    for (auto& ex : extenders) ex = std::make_unique<Extender>();
    auto extendpiece = [&](size_t c, int worker) {
        Extender& ex = *extenders[worker];
        for (uint64_t p = levelpiece(total, pieces[c]), to = levelpiece(total, pieces[c] + 1); p < to; ++p) {
            ex.setparent(n, parents_.rows.data() + p * n);
            ex.extend();
            counts[c] += ex.kids.size() / (n + 1);
        }
    };
    WorkerPool::Tick t;
    if (tick)
        t = [&] {
            tick();
            return true;
        };
    pool.run(pieces.size(), extendpiece, t, interval);
    if (platform::interrupted()) platform::endinterrupted();
    return counts;
}

std::vector<Lattice> alllattices(int n, int threads) {
    std::vector<Lattice> out;
    enumeratelevels(n, threads, true, [&](const Level& level) {
        if (level.n != n) return;
        out.reserve(level.count);
        for (uint64_t i = 0; i < level.count; ++i) out.push_back(level.lattice(i));
    });
    return out;
}


int catalogueindex(const Lattice& l) {
    if (l.n < 1 || l.n > maxenumerate) throw platform::AbnormalEnd(platform::badinput, "the catalogue has lattices of 1 to " + std::to_string(maxenumerate) + " elements, not " + std::to_string(l.n));
    static std::mutex mu;
    static std::map<int, std::unordered_map<std::string, int>> catalogues;
    const std::string key = canonicalkey(l);
    std::lock_guard<std::mutex> lock(mu);
    auto it = catalogues.find(l.n);
    if (it == catalogues.end()) {
        std::unordered_map<std::string, int> index;
        enumeratelevels(l.n, 2, true, [&](const Level& level) {
            if (level.n != l.n) return;
            Set rows[maxenumerate];
            for (uint64_t i = 0; i < level.count; ++i) {
                for (int e = 0; e < level.n; ++e) rows[e] = level.rows[i * level.n + e];
                index.emplace(rowskey(level.n, rows), static_cast<int>(i + 1));
            }
        });
        it = catalogues.emplace(l.n, std::move(index)).first;
    }
    const auto found = it->second.find(key);
    if (found == it->second.end()) throw platform::AbnormalEnd(platform::badinput, l.name + " is not a lattice");
    return found->second;
}

}  // namespace lat
