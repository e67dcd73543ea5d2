// Counting L by independent parts: the groups of open factors.
//
// What it computes. Below a node of the pairwise search (pairwise.cpp) the
// open factors k have their allowed values A_k (at least two each; forced
// factors are dropped), and the node holds exactly the vectors q over the
// open factors with q_k in A_k and (q_i, q_j) in R_ij for every two open
// factors i, j. That is the search's own argument: such a q together with
// the values given on the way is consistent on every pair of factors, so by
// Baker-Pixley (lattices have a majority term) it lies in the projection of
// L onto those factors and extends to exactly the vectors of L that the
// node holds - forward checking never meets a dead end, and a forced factor
// has one value in every extension, so leaving it out changes no count. The
// count below the node is thus the number of solutions of a problem given
// by the open factors and their allowed sets alone, with the fixed pair
// relations R_ij as its constraints.
//
// Why it splits. Call open factors i and j bound when R_ij restricted to
// A_i x A_j is not all of A_i x A_j. Take the groups of open factors
// connected through bound pairs. A pair from two different groups is not
// bound, so it accepts every combination of allowed values: a vector is a
// solution exactly when its restriction to each group is a solution of that
// group. The count is the product of the groups' counts.
//
// Which pairs are tested. Narrowing allowed sets never binds a pair that
// was free (a restriction of a full product is full), so a child's bound
// pairs are among its parent's, and a pair whose two allowed sets did not
// change keeps its state: only bound pairs with a narrowed end are tested
// again. Every group carries its bound pairs as rows of bits over its own
// list of factors (kept in the order of factor numbers).
//
// Why it may be remembered. A group's count depends on nothing but its
// factors and their allowed sets (the relations are fixed), so it is kept
// in a cache under that key and reused wherever the same group comes
// again, in any branch and on any thread. The key is compact: the number
// of factors, the factors (as 16-bit numbers, or as a bit set when that is
// shorter) and each allowed set as a subset of the projection P_k, |P_k|
// bits each, one after another.
//
// The order. A group is counted by giving one of its factors each of its
// allowed values in turn (forward checking into the others, dropping the
// forced ones) and summing the counts of the children, each again a
// product over its groups. The factor branched on is the one bound to the
// most others of its group (ties: the fewest allowed values, then the
// lowest number): giving it a value narrows the most neighbours, and the
// group falls apart soonest. (Branching on the largest allowed set instead
// is some thirty times slower on the lattices with at most 9 elements.)
// Groups of two and three factors are counted directly, without the cache.
//
// Memory. The cache is cut into shards by hash; a shard that would pass
// its share of the memory bound is emptied and fills again. Only speed
// suffers: a count that is not found is counted again.
//
// Exactness. The counts are kept in 128 bits with every addition and
// multiplication checked; when one would pass 2^128 the count starts again
// in Boost.Multiprecision's integers of any size. No count wraps.
//
// A stopped count reports a lower bound: the product of the groups at the
// root done so far times the part of the one under way (every group holds
// at least one vector).
#include "lattice/free/groups.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC target("popcnt")
#endif

namespace lat {

namespace {

inline void addto(U128& a, const U128& b) {
    if (__builtin_add_overflow(a, b, &a)) throw PartsOverflow{};
}
inline U128 times(const U128& a, const U128& b) {
    U128 r;
    if (__builtin_mul_overflow(a, b, &r)) throw PartsOverflow{};
    return r;
}
inline void addto(BigCount& a, const BigCount& b) { a += b; }
inline BigCount times(const BigCount& a, const BigCount& b) { return a * b; }
inline BigCount tobig(const U128& v) { return big(v); }
inline BigCount tobig(const BigCount& v) { return v; }

inline uint64_t hashof(const uint64_t* key, size_t len) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (len * 0xD6E8FEB86659FD93ull);
    for (size_t k = 0; k < len; ++k) {
        h ^= key[k];
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

inline bool testbit(const uint64_t* row, int k) { return (row[k >> 6] >> (k & 63)) & 1; }
inline void setbit(uint64_t* row, int k) { row[k >> 6] |= uint64_t{1} << (k & 63); }
inline void clearbit(uint64_t* row, int k) { row[k >> 6] &= ~(uint64_t{1} << (k & 63)); }

}  // namespace

// ---- The cache ----------------------------------------------------------

// A shard on cache lines of its own: two threads that lock neighbouring
// shards do not fight over one line.
template <class C>
struct alignas(64) GroupCache<C>::Shard {
    struct Slot {
        uint64_t hash = 0;
        uint64_t off = 0;
        uint32_t len = 0;  // 0: empty
        C value{};
    };
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint64_t> keys;
    size_t used = 0;
    // Changes not yet added to the cache's totals (every 256 stores: the
    // totals are shared by the threads, and adding to them at every store
    // would bounce their cache line between the cores).
    ptrdiff_t newentries = 0, newbytes = 0;
    size_t bytes() const { return slots.capacity() * sizeof(Slot) + keys.capacity() * sizeof(uint64_t); }
};

template <class C>
GroupCache<C>::GroupCache(size_t memorybytes)
    : shards_(new Shard[size_t{1} << shardbits]), bound_(std::max<size_t>(memorybytes >> shardbits, 1 << 12)) {}

template <class C>
GroupCache<C>::~GroupCache() = default;

template <class C>
bool GroupCache<C>::find(const uint64_t* key, size_t len, uint64_t h, C& value) {
    Shard& s = shards_[h >> (64 - shardbits)];
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.slots.empty()) return false;
    const size_t mask = s.slots.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        const auto& slot = s.slots[at];
        if (slot.len == 0) return false;
        if (slot.hash == h && slot.len == len && std::equal(key, key + len, s.keys.data() + slot.off)) {
            value = slot.value;
            return true;
        }
    }
}

template <class C>
void GroupCache<C>::store(const uint64_t* key, size_t len, uint64_t h, const C& value) {
    Shard& s = shards_[h >> (64 - shardbits)];
    std::lock_guard<std::mutex> hold(s.lock);
    size_t before = s.bytes();
    auto clear = [&] {
        clears_.fetch_add(1, std::memory_order_relaxed);
        flush(s);
        entries_.fetch_sub(s.used, std::memory_order_relaxed);
        bytes_.fetch_sub(s.bytes(), std::memory_order_relaxed);
        s.slots = std::vector<typename Shard::Slot>(64);
        s.keys = std::vector<uint64_t>();
        s.used = 0;
        before = s.bytes();
        bytes_.fetch_add(before, std::memory_order_relaxed);
    };
    if (s.slots.empty()) s.slots.resize(64);
    // Past its share of the memory, the shard starts again.
    const size_t keysafter = s.keys.size() + len > s.keys.capacity() ? 2 * (s.keys.size() + len) : s.keys.capacity();
    const size_t slotsafter = 2 * (s.used + 1) > s.slots.size() ? 2 * s.slots.size() : s.slots.size();
    if (slotsafter * sizeof(typename Shard::Slot) + keysafter * sizeof(uint64_t) > bound_ && s.used > 0) clear();
    if (2 * (s.used + 1) > s.slots.size()) {
        std::vector<typename Shard::Slot> old(s.slots.size() * 2);
        old.swap(s.slots);
        const size_t mask = s.slots.size() - 1;
        for (auto& slot : old) {
            if (slot.len == 0) continue;
            size_t at = slot.hash & mask;
            while (s.slots[at].len != 0) at = (at + 1) & mask;
            s.slots[at] = std::move(slot);
        }
    }
    const size_t mask = s.slots.size() - 1;
    size_t at = h & mask;
    while (s.slots[at].len != 0) {
        // Another thread may have stored the same group meanwhile.
        const auto& slot = s.slots[at];
        if (slot.hash == h && slot.len == len && std::equal(key, key + len, s.keys.data() + slot.off)) return;
        at = (at + 1) & mask;
    }
    s.slots[at] = typename Shard::Slot{h, s.keys.size(), static_cast<uint32_t>(len), value};
    s.keys.insert(s.keys.end(), key, key + len);
    ++s.used;
    s.newentries += 1;
    s.newbytes += static_cast<ptrdiff_t>(s.bytes()) - static_cast<ptrdiff_t>(before);
    if (s.used % 256 == 0) flush(s);
}

template <class C>
void GroupCache<C>::flush(Shard& s) {
    const size_t n = static_cast<size_t>(static_cast<ptrdiff_t>(entries_.fetch_add(static_cast<size_t>(s.newentries), std::memory_order_relaxed)) + s.newentries);
    if (n > most_.load(std::memory_order_relaxed)) most_.store(n, std::memory_order_relaxed);
    const size_t total = static_cast<size_t>(static_cast<ptrdiff_t>(bytes_.fetch_add(static_cast<size_t>(s.newbytes), std::memory_order_relaxed)) + s.newbytes);
    if (total > mostbytes_.load(std::memory_order_relaxed)) mostbytes_.store(total, std::memory_order_relaxed);
    s.newentries = 0;
    s.newbytes = 0;
}

template <class C>
void GroupCache<C>::settle() {
    for (size_t k = 0; k < (size_t{1} << shardbits); ++k) {
        std::lock_guard<std::mutex> hold(shards_[k].lock);
        flush(shards_[k]);
    }
}

// ---- The counter --------------------------------------------------------

template <class C>
Parts<C>::Parts(const PairwiseProduct& p, GroupCache<C>& cache, PairwiseProduct::PartsResult& r,
                const std::atomic<bool>* stop, std::atomic<double>* share)
    : p_(p), cache_(cache), r_(r), stop_(stop), share_(share), nf_(p.nf_), words_(p.words_) {
    bound_.assign(static_cast<size_t>(nf_) * words_, 0);
    width_.assign(nf_, 0);
    rank_.assign(static_cast<size_t>(nf_) * 64, 0);
    for (int i = 0; i < nf_; ++i) {
        const Set pi = p.proj_[i];
        width_[i] = std::popcount(pi);
        int place = 0;
        for (Set as = pi; as; as &= as - 1) rank_[static_cast<size_t>(i) * 64 + std::countr_zero(as)] = place++;
        for (int j = 0; j < nf_; ++j) {
            if (i == j) continue;
            const Set pj = p.proj_[j];
            bool full = true;
            for (Set as = pi; as && full; as &= as - 1) full = p.related(i, j, std::countr_zero(as)) == pj;
            if (!full) setbit(bound_.data() + static_cast<size_t>(i) * words_, j);
        }
    }
    // Every level of the recursion holds a child list and the copies of its
    // groups (at most twice its factors), and there are at most nf_ + 1
    // levels, each with fewer factors than the one above.
    const size_t n = static_cast<size_t>(nf_) + 2;
    fac_.assign(n * (n + 1), 0);
    al_.assign(n * (n + 1), 0);
    // The rows of bound pairs grow on demand (every level needs at most
    // three times its factors' rows; few searches go deep).
    adj_.assign(4 * n * static_cast<size_t>(words_ + 1), 0);
    place_.assign(n, 0);
    changed_.assign(n, 0);
    seen_.assign(static_cast<size_t>(words_) + 1, 0);
    queue_.assign(n, 0);
    copies_.resize(n + 1);
    keys_.assign(n * (n + static_cast<size_t>(words_) + 4), 0);
    path_.assign(n, {0, 1});
}

template <class C>
Parts<C>::~Parts() = default;

template <class C>
BigCount Parts<C>::lowerbound() const {
    return tobig(rootdone_) * std::max(BigCount(1), tobig(rootpartial_));
}

// Room in the rows of bound pairs up to (not including) word end.
template <class C>
void Parts<C>::room(size_t end) {
    if (end > adj_.size()) adj_.resize(std::max(end, 2 * adj_.size()), 0);
}

template <class C>
bool Parts<C>::boundpair(int u, Set au, int v, Set av) const {
    for (Set as = au; as; as &= as - 1)
        if ((p_.related(u, v, std::countr_zero(as)) & av) != av) return true;
    return false;
}

template <class C>
C Parts<C>::run() {
    std::vector<int> fac;
    std::vector<Set> al;
    for (int f : p_.kept_) {
        const Set w = p_.proj_[f];
        if (w & (w - 1)) {
            fac.push_back(f);
            al.push_back(w);
        }
    }
    return runnode(fac.data(), al.data(), static_cast<int>(fac.size()));
}

template <class C>
C Parts<C>::runnode(const int* fac, const Set* al, int c) {
    return start(loadnode(fac, al, c));
}

// The count of the node at the front of the arenas (loadnode).
template <class C>
C Parts<C>::start(int c) {
    rootdone_ = C(1);
    rootpartial_ = C(0);
    std::fill(path_.begin(), path_.end(), std::pair<int, int>{0, 1});
    if (c == 0) return C(1);
    const int w = std::max(1, (c + 63) / 64);
    top_ = static_cast<size_t>(c);
    adjtop_ = static_cast<size_t>(c) * w;
    return components(0, c, 0, w, 0);
}

// The product of the counts of the groups of the list at [at, at + c) of
// the arenas, its bound pairs in rows of w words from adj_[adjat]; the
// arenas are free from top_ and adjtop_ on.
template <class C>
C Parts<C>::components(size_t at, int c, size_t adjat, int w, int depth) {
    // Find the groups: each as a bit set over the list's places, written
    // after the list's rows.
    const size_t out = adjtop_;
    room(out + 2 * static_cast<size_t>(c) * w + static_cast<size_t>(w));
    size_t next = out;
    uint64_t* seen = seen_.data();
    std::fill(seen, seen + w, 0);
    int groups = 0, singles = 0;
    C product(1);
    for (int s = 0; s < c; ++s) {
        if (testbit(seen, s)) continue;
        uint64_t* g = adj_.data() + next;
        std::fill(g, g + w, 0);
        setbit(g, s);
        setbit(seen, s);
        // The group: breadth first from s over the rows of its members.
        int* queue = queue_.data();
        int qn = 1;
        queue[0] = s;
        for (int q = 0; q < qn; ++q) {
            const uint64_t* row = adj_.data() + adjat + static_cast<size_t>(queue[q]) * w;
            for (int x = 0; x < w; ++x)
                for (uint64_t add = row[x] & ~seen[x]; add; add &= add - 1) {
                    const int k = x * 64 + std::countr_zero(add);
                    seen[x] |= uint64_t{1} << (k & 63);
                    g[x] |= uint64_t{1} << (k & 63);
                    queue[qn++] = k;
                }
        }
        if (qn == 1) {
            product = times(product, C(std::popcount(al_[at + static_cast<size_t>(s)])));
            ++singles;
        } else {
            next += static_cast<size_t>(w);
            ++groups;
        }
    }
    if (groups + singles > 1) ++r_.splits;
    if (depth == 0) rootdone_ = product;
    if (groups == 0) return product;
    if (r_.groupsbydepth.size() <= static_cast<size_t>(depth)) r_.groupsbydepth.resize(depth + 1, 0);
    r_.groupsbydepth[depth] += static_cast<uint64_t>(groups);
    if (groups == 1 && singles == 0) {
        // The whole list is one group: count it where it is.
        adjtop_ = out;
        const C g = group(at, c, adjat, w, depth);
        adjtop_ = out;
        product = times(product, g);
        if (depth == 0) {
            rootdone_ = product;
            rootpartial_ = C(0);
        }
        return product;
    }
    // Copy every group out (factors in order, rows over its own places),
    // then count them one after another.
    adjtop_ = next;
    int* place = place_.data();
    std::vector<std::array<size_t, 4>>& copies = copies_[static_cast<size_t>(depth)];
    copies.clear();
    for (int k = 0; k < groups; ++k) {
        const uint64_t* g = adj_.data() + out + static_cast<size_t>(k) * w;
        int size = 0;
        for (int x = 0; x < w; ++x) size += std::popcount(g[x]);
        const int gw = (size + 63) / 64;
        const size_t gat = top_;
        const size_t gadj = adjtop_;
        int n = 0;
        for (int word = 0; word < w; ++word)
            for (uint64_t bits = g[word]; bits; bits &= bits - 1) {
                const int m = word * 64 + std::countr_zero(bits);
                place[m] = n;
                fac_[gat + n] = fac_[at + m];
                al_[gat + n] = al_[at + m];
                ++n;
            }
        std::fill(adj_.begin() + static_cast<ptrdiff_t>(gadj),
                  adj_.begin() + static_cast<ptrdiff_t>(gadj + static_cast<size_t>(n) * gw), 0);
        n = 0;
        for (int word = 0; word < w; ++word)
            for (uint64_t bits = g[word]; bits; bits &= bits - 1) {
                const int m = word * 64 + std::countr_zero(bits);
                const uint64_t* row = adj_.data() + adjat + static_cast<size_t>(m) * w;
                uint64_t* to = adj_.data() + gadj + static_cast<size_t>(n) * gw;
                for (int x = 0; x < w; ++x)
                    for (uint64_t nb = row[x]; nb; nb &= nb - 1) setbit(to, place[x * 64 + std::countr_zero(nb)]);
                ++n;
            }
        top_ = gat + static_cast<size_t>(size);
        adjtop_ = gadj + static_cast<size_t>(size) * gw;
        copies.push_back({gat, static_cast<size_t>(size), static_cast<size_t>(gw), gadj});
    }
    for (size_t k = 0; k < copies.size(); ++k) {
        const auto [gat, size, gw, gadj] = copies_[static_cast<size_t>(depth)][k];
        const size_t savetop = top_, saveadj = adjtop_;
        const C count = group(gat, static_cast<int>(size), gadj, static_cast<int>(gw), depth);
        top_ = savetop;
        adjtop_ = saveadj;
        product = times(product, count);
        if (depth == 0) {
            rootdone_ = product;
            rootpartial_ = C(0);
        }
    }
    top_ = at + static_cast<size_t>(c);
    adjtop_ = out;
    return product;
}

template <class C>
C Parts<C>::direct(const int* fac, const Set* al, int c) const {
    C n(0);
    if (c == 2) {
        uint64_t k = 0;
        for (Set as = al[0]; as; as &= as - 1) k += std::popcount(p_.related(fac[0], fac[1], std::countr_zero(as)) & al[1]);
        return C(k);
    }
    uint64_t k = 0;
    for (Set as = al[0]; as; as &= as - 1) {
        const int a = std::countr_zero(as);
        const Set r1 = p_.related(fac[0], fac[1], a) & al[1];
        const Set r2 = p_.related(fac[0], fac[2], a) & al[2];
        for (Set bs = r1; bs; bs &= bs - 1) k += std::popcount(r2 & p_.related(fac[1], fac[2], std::countr_zero(bs)));
    }
    n = C(k);
    return n;
}

template <class C>
size_t Parts<C>::makekey(const int* fac, const Set* al, int c, uint64_t* key) const {
    size_t len = 1;
    const size_t short16 = (static_cast<size_t>(c) + 3) / 4;
    if (short16 < static_cast<size_t>(words_)) {
        key[0] = static_cast<uint64_t>(c) | (uint64_t{1} << 32);
        std::memset(key + 1, 0, short16 * sizeof(uint64_t));
        for (int k = 0; k < c; ++k) key[1 + k / 4] |= static_cast<uint64_t>(fac[k]) << (16 * (k % 4));
        len += short16;
    } else {
        key[0] = static_cast<uint64_t>(c);
        std::memset(key + 1, 0, static_cast<size_t>(words_) * sizeof(uint64_t));
        for (int k = 0; k < c; ++k) setbit(key + 1, fac[k]);
        len += static_cast<size_t>(words_);
    }
    // The allowed sets as subsets of the projections, packed.
    uint64_t word = 0;
    int used = 0;
    for (int k = 0; k < c; ++k) {
        const int f = fac[k];
        const int* rank = rank_.data() + static_cast<size_t>(f) * 64;
        uint64_t packed = 0;
        for (Set as = al[k]; as; as &= as - 1) packed |= uint64_t{1} << rank[std::countr_zero(as)];
        const int wd = width_[f];
        word |= packed << used;
        if (used + wd >= 64) {
            key[len++] = word;
            word = used == 0 ? 0 : (wd + used == 64 ? 0 : packed >> (64 - used));
            used = used + wd - 64;
        } else {
            used += wd;
        }
    }
    if (used > 0) key[len++] = word;
    return len;
}

// The count of one group of c >= 2 factors at [at, at + c), its bound pairs
// in rows of w words from adj_[adjat].
template <class C>
C Parts<C>::group(size_t at, int c, size_t adjat, int w, int depth) {
    if (c <= 3) return direct(fac_.data() + at, al_.data() + at, c);
    if ((++r_.nodes & 4095) == 0) poll();
    const size_t keyat = static_cast<size_t>(std::max(depth, 0)) * (static_cast<size_t>(nf_) + words_ + 4);
    uint64_t* key = keys_.data() + keyat;
    const size_t klen = makekey(fac_.data() + at, al_.data() + at, c, key);
    const uint64_t h = hashof(key, klen);
    C found;
    if (cache_.find(key, klen, h, found)) {
        --r_.nodes;
        ++r_.hits;
        return found;
    }
    // The factor to branch on: bound to the most others of the group.
    int b = 0, bdeg = -1, bsize = 0;
    for (int k = 0; k < c; ++k) {
        const uint64_t* row = adj_.data() + adjat + static_cast<size_t>(k) * w;
        int d = 0;
        for (int x = 0; x < w; ++x) d += std::popcount(row[x]);
        const int size = std::popcount(al_[at + k]);
        if (d > bdeg || (d == bdeg && size < bsize)) {
            b = k;
            bdeg = d;
            bsize = size;
        }
    }
    const Set vs0 = al_[at + b];
    const int choices = std::popcount(vs0);
    C sum(0);
    int index = 0;
    for (Set vs = vs0; vs; vs &= vs - 1, ++index) {
        if (depth < static_cast<int>(path_.size())) path_[depth] = {index, choices};
        const size_t cat = top_;
        const size_t cadj = adjtop_;
        const int cc = makechild(at, c, adjat, w, b, std::countr_zero(vs), cat, cadj);
        C count(1);
        if (cc == 1) {
            count = C(std::popcount(al_[cat]));
        } else if (cc > 1) {
            const int cw = (cc + 63) / 64;
            top_ = cat + static_cast<size_t>(cc);
            adjtop_ = cadj + static_cast<size_t>(cc) * cw;
            count = components(cat, cc, cadj, cw, depth + 1);
            adjtop_ = cadj;
        }
        top_ = cat;
        addto(sum, count);
        if (depth == 0) rootpartial_ = sum;
    }
    if (depth < static_cast<int>(path_.size())) path_[depth] = {0, 1};
    cache_.store(key, klen, h, sum);
    return sum;
}

// The child of the list at [at, at + c) (rows of w words from adjat) where
// its b-th factor takes value v: the other factors with their values
// narrowed, the forced ones dropped, written at cat (factors) and cadj
// (rows of (cc + 63) / 64 words); returns cc, the factors of the child.
template <class C>
int Parts<C>::makechild(size_t at, int c, size_t adjat, int w, int b, int v, size_t cat, size_t cadj) {
    int* place = place_.data();
    char* changed = changed_.data();
    const Set* row = p_.rows_.data() + (static_cast<size_t>(p_.base_[fac_[at + b]]) + v) * nf_;
    int cc = 0;
    for (int k = 0; k < c; ++k) {
        place[k] = -1;
        if (k == b) continue;
        const Set a = al_[at + k];
        const Set na = a & row[fac_[at + k]];
        if (na & (na - 1)) {
            place[k] = cc;
            changed[cc] = na != a;
            fac_[cat + cc] = fac_[at + k];
            al_[cat + cc] = na;
            ++cc;
        }
    }
    if (cc < 2) return cc;
    const int cw = (cc + 63) / 64;
    room(cadj + static_cast<size_t>(cc) * cw);
    std::fill(adj_.begin() + static_cast<ptrdiff_t>(cadj),
              adj_.begin() + static_cast<ptrdiff_t>(cadj + static_cast<size_t>(cc) * cw), 0);
    for (int k = 0; k < c; ++k) {
        if (place[k] < 0) continue;
        const uint64_t* from = adj_.data() + adjat + static_cast<size_t>(k) * w;
        uint64_t* to = adj_.data() + cadj + static_cast<size_t>(place[k]) * cw;
        for (int x = 0; x < w; ++x)
            for (uint64_t nb = from[x]; nb; nb &= nb - 1) {
                const int m = place[x * 64 + std::countr_zero(nb)];
                if (m >= 0) setbit(to, m);
            }
    }
    // Only pairs with a narrowed end may have come free.
    for (int i = 0; i < cc; ++i) {
        if (!changed[i]) continue;
        uint64_t* ri = adj_.data() + cadj + static_cast<size_t>(i) * cw;
        for (int x = 0; x < cw; ++x)
            for (uint64_t nb = ri[x]; nb; nb &= nb - 1) {
                const int j = x * 64 + std::countr_zero(nb);
                if (j < i && changed[j]) continue;  // tested from j
                if (!boundpair(fac_[cat + i], al_[cat + i], fac_[cat + j], al_[cat + j])) {
                    clearbit(ri, j);
                    clearbit(adj_.data() + cadj + static_cast<size_t>(j) * cw, i);
                }
            }
    }
    return cc;
}

// The factor the cut into pieces branches on at the node of c open factors
// at the front of the arenas: in its largest group (ties: the one with the
// lowest factor), the factor bound to the most others, as the count of that
// group would choose; -1 when every group has one factor.
template <class C>
int Parts<C>::cutfactor(int c) {
    const int w = std::max(1, (c + 63) / 64);
    uint64_t* seen = seen_.data();
    std::fill(seen, seen + w, 0);
    int best = -1, bestsize = 1;
    for (int s = 0; s < c; ++s) {
        if (testbit(seen, s)) continue;
        // The group of s, by its members' rows until it is closed.
        int size = 0, pick = -1, pickdeg = -1, picksize = 0;
        std::vector<int> queue = {s};
        setbit(seen, s);
        for (size_t q = 0; q < queue.size(); ++q) {
            const int m = queue[q];
            ++size;
            const uint64_t* row = adj_.data() + static_cast<size_t>(m) * w;
            int d = 0;
            for (int x = 0; x < w; ++x) {
                d += std::popcount(row[x]);
                for (uint64_t nb = row[x] & ~seen[x]; nb; nb &= nb - 1) {
                    const int k = x * 64 + std::countr_zero(nb);
                    setbit(seen, k);
                    queue.push_back(k);
                }
            }
            const int values = std::popcount(al_[m]);
            if (d > pickdeg || (d == pickdeg && (values < picksize || (values == picksize && m < pick)))) {
                pick = m;
                pickdeg = d;
                picksize = values;
            }
        }
        if (size > bestsize) {
            best = pick;
            bestsize = size;
        }
    }
    return best;
}

template <class C>
int Parts<C>::loadnode(const int* fac, const Set* al, int c) {
    std::vector<int> order(c);
    for (int k = 0; k < c; ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return fac[a] < fac[b]; });
    for (int k = 0; k < c; ++k) {
        fac_[k] = fac[order[k]];
        al_[k] = al[order[k]];
    }
    const int w = std::max(1, (c + 63) / 64);
    room(static_cast<size_t>(c) * w);
    std::fill(adj_.begin(), adj_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(c) * w), 0);
    for (int i = 0; i < c; ++i)
        for (int j = i + 1; j < c; ++j)
            if (testbit(bound_.data() + static_cast<size_t>(fac_[i]) * words_, fac_[j]) &&
                boundpair(fac_[i], al_[i], fac_[j], al_[j])) {
                setbit(adj_.data() + static_cast<size_t>(i) * w, j);
                setbit(adj_.data() + static_cast<size_t>(j) * w, i);
            }
    return c;
}

template <class C>
void Parts<C>::poll() {
    if (stop_ && stop_->load(std::memory_order_relaxed)) throw PartsStopped{};
    if (share_) {
        double share = 0, weight = 1;
        for (const auto& [i, n] : path_) {
            if (n <= 1) break;
            weight /= n;
            share += i * weight;
            if (weight < 1e-9) break;
        }
        share_->store(share, std::memory_order_relaxed);
    }
}

template class GroupCache<U128>;
template class GroupCache<BigCount>;
template class Parts<U128>;
template class Parts<BigCount>;

}  // namespace lat
