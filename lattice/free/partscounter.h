// The counter by independent parts (pairwisecomponents.cpp says what it
// computes and why it is right), shared by the count of the whole product
// (PairwiseProduct::countparts) and the count of pieces
// (PairwiseProduct::PieceCounter). Internal to the lattice library.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "lattice/free/pairwise.h"

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC target("popcnt")
#endif

namespace lat {

struct PartsOverflow {};  // a count past 2^128 in the 128-bit counter
struct PartsStopped {};   // the time limit or an interruption

using U128 = Count128;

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
inline BigCount big(const BigCount& v) { return v; }


// The counter for one count type C (U128 or BigCount).
template <class C>
class Parts {
public:
    Parts(const PairwiseProduct& p, const PairwiseProduct::PartsOptions& o, PairwiseProduct::PartsResult& r,
          const std::atomic<bool>* stop, std::atomic<double>* share)
        : p_(p), o_(o), r_(r), stop_(stop), share_(share), nf_(p.nf_), words_(p.words_) {
        bound_.assign(static_cast<size_t>(nf_) * words_, 0);
        degree_.assign(nf_, 0);
        for (int i = 0; i < nf_; ++i)
            for (int j = 0; j < nf_; ++j) {
                if (i == j) continue;
                const Set pj = p.proj_[j];
                bool full = true;
                for (Set as = p.proj_[i]; as && full; as &= as - 1) full = p.related(i, j, std::countr_zero(as)) == pj;
                if (!full) {
                    bound_[static_cast<size_t>(i) * words_ + j / 64] |= uint64_t{1} << (j % 64);
                    ++degree_[i];
                }
            }
        // The arenas: every level of the recursion takes at most nf_ entries
        // of each, and there are at most nf_ + 1 levels.
        const size_t most = static_cast<size_t>(nf_ + 2) * (nf_ + 2);
        fac_.assign(most, 0);
        al_.assign(most, 0);
        keys_.assign(static_cast<size_t>(nf_ + 2) * (2 * words_ + nf_ + 1), 0);
        pos_.assign(nf_, 0);
        unvisited_.assign(words_, 0);
        path_.assign(nf_ + 2, {0, 1});
        sizes_.resize(nf_ + 2);
    }

    // |L|; throws PartsOverflow (128 bits) or PartsStopped.
    C run() {
        int c = 0;
        for (int f : p_.kept_) {
            const Set w = p_.proj_[f];
            if (w & (w - 1)) {
                fac_[c] = f;
                al_[c] = w;
                ++c;
            }
        }
        return start(c);
    }

    // The count below a node of the search: its c open factors fac (each
    // with two allowed values or more) and their allowed sets al. The cache
    // of earlier counts is used and kept; throws PartsOverflow or PartsStopped.
    C runnode(const int* fac, const Set* al, int c) {
        std::copy(fac, fac + c, fac_.begin());
        std::copy(al, al + c, al_.begin());
        return start(c);
    }

    // The flag that stops the counts (polled every few thousand groups).
    void setstop(const std::atomic<bool>* stop) { stop_ = stop; }

    // The lower bound of a stopped count.
    BigCount lowerbound() const { return big(rootdone_) * std::max(BigCount(1), big(rootpartial_)); }

private:
    // The count of the open factors at the front of the arenas (a count
    // stopped by an exception leaves the arenas in any state).
    C start(int c) {
        top_ = static_cast<size_t>(c);
        keytop_ = 0;
        rootdone_ = C(1);
        rootpartial_ = C(0);
        std::fill(path_.begin(), path_.end(), std::pair<int, int>{0, 1});
        return split(0, c, 0, true);
    }

    struct Slot {
        uint64_t hash = 0;
        uint64_t off = 0;
        uint32_t len = 0;  // 0: empty
        C value{};
    };

    // Splits the open factors at [at, at + c) of the arenas into groups and
    // returns the product of their counts.
    C split(size_t at, int c, int depth, bool root = false) {
        if (c == 0) return C(1);
        if (c == 1) return C(std::popcount(al_[at]));
        // The groups by breadth-first search over bound pairs, written
        // group after group to the arena's next free place.
        const int* fac = fac_.data() + at;
        const Set* al = al_.data() + at;
        for (int k = 0; k < c; ++k) {
            pos_[fac[k]] = k;
            unvisited_[fac[k] / 64] |= uint64_t{1} << (fac[k] % 64);
        }
        const size_t out = top_;
        int* nf = fac_.data() + out;
        Set* na = al_.data() + out;
        int n = 0;
        // The group sizes at this depth: deeper levels use their own lists.
        std::vector<int>& sizes = sizes_[depth];
        sizes.clear();
        for (int s = 0; s < c; ++s) {
            const int f0 = fac[s];
            if (!((unvisited_[f0 / 64] >> (f0 % 64)) & 1)) continue;
            unvisited_[f0 / 64] &= ~(uint64_t{1} << (f0 % 64));
            const int start = n;
            nf[n] = f0;
            na[n] = al[s];
            ++n;
            for (int q = start; q < n; ++q) {
                const int u = nf[q];
                const Set au = na[q];
                const uint64_t* bu = bound_.data() + static_cast<size_t>(u) * words_;
                for (int w = 0; w < words_; ++w)
                    for (uint64_t cand = unvisited_[w] & bu[w]; cand; cand &= cand - 1) {
                        const int v = w * 64 + std::countr_zero(cand);
                        const Set av = al[pos_[v]];
                        bool isbound = false;
                        for (Set as = au; as && !isbound; as &= as - 1)
                            isbound = (p_.related(u, v, std::countr_zero(as)) & av) != av;
                        if (!isbound) continue;
                        unvisited_[w] &= ~(uint64_t{1} << (v % 64));
                        nf[n] = v;
                        na[n] = av;
                        ++n;
                    }
            }
            sizes.push_back(n - start);
        }
        top_ = out + static_cast<size_t>(c);
        if (sizes.size() > 1) ++r_.splits;
        if (r_.groupsbydepth.size() <= static_cast<size_t>(depth)) r_.groupsbydepth.resize(depth + 1, 0);
        C product(1);
        size_t g0 = out;
        for (int size : sizes) {
            C g;
            if (size == 1) {
                g = C(std::popcount(al_[g0]));
            } else {
                ++r_.groupsbydepth[depth];
                g = group(g0, size, depth);
            }
            product = times(product, g);
            if (root) {
                rootdone_ = product;
                rootpartial_ = C(0);
            }
            g0 += static_cast<size_t>(size);
        }
        top_ = out;
        return product;
    }

    // The count of one group of c >= 2 factors at [at, at + c).
    C group(size_t at, int c, int depth) {
        if ((++r_.nodes & 4095) == 0) poll();
        // The key: the factors as a bit set, the factors whose allowed set
        // is not their projection, and those sets in factor order.
        uint64_t* key = keys_.data() + keytop_;
        const size_t len = static_cast<size_t>(2 * words_);
        std::memset(key, 0, len * sizeof(uint64_t));
        const int* fac = fac_.data() + at;
        const Set* al = al_.data() + at;
        for (int k = 0; k < c; ++k) {
            key[fac[k] / 64] |= uint64_t{1} << (fac[k] % 64);
            pos_[fac[k]] = k;
        }
        size_t klen = len;
        for (int w = 0; w < words_; ++w)
            for (uint64_t bits = key[w]; bits; bits &= bits - 1) {
                const int f = w * 64 + std::countr_zero(bits);
                const Set a = al[pos_[f]];
                if (a != p_.proj_[f]) {
                    key[words_ + w] |= uint64_t{1} << (f % 64);
                    key[klen++] = a;
                }
            }
        const uint64_t h = hashof(key, klen);
        if (const C* hit = find(key, klen, h)) {
            ++r_.hits;
            return *hit;
        }
        const size_t keyat = keytop_;
        keytop_ += klen;

        // The factor to branch on.
        int b = 0;
        for (int k = 1; k < c; ++k) {
            const int f = fac[k], g = fac[b];
            if (degree_[f] != degree_[g] ? degree_[f] > degree_[g]
                : std::popcount(al[k]) != std::popcount(al[b]) ? std::popcount(al[k]) < std::popcount(al[b])
                                                               : f < g)
                b = k;
        }
        const int fb = fac[b];
        const Set vs0 = al[b];
        const int choices = std::popcount(vs0);
        C sum(0);
        int index = 0;
        for (Set vs = vs0; vs; vs &= vs - 1, ++index) {
            if (depth < static_cast<int>(path_.size())) path_[depth] = {index, choices};
            const Set* row = p_.rows_.data() + (static_cast<size_t>(p_.base_[fb]) + std::countr_zero(vs)) * nf_;
            // The child: the other factors with their values narrowed, the
            // forced ones dropped, at the arena's next free place.
            const size_t cat = top_;
            int* cf = fac_.data() + cat;
            Set* ca = al_.data() + cat;
            int cc = 0;
            for (int k = 0; k < c; ++k) {
                if (k == b) continue;
                const Set w = al[k] & row[fac[k]];
                if (w & (w - 1)) {
                    cf[cc] = fac[k];
                    ca[cc] = w;
                    ++cc;
                }
            }
            top_ = cat + static_cast<size_t>(cc);
            addto(sum, split(cat, cc, depth + 1));
            top_ = cat;
            if (depth == 0) rootpartial_ = sum;
        }
        if (depth < static_cast<int>(path_.size())) path_[depth] = {0, 1};
        store(keys_.data() + keyat, klen, h, sum);
        keytop_ = keyat;
        return sum;
    }

    void poll() {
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

    static uint64_t hashof(const uint64_t* key, size_t len) {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
        for (size_t k = 0; k < len; ++k) {
            h ^= key[k] + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xBF58476D1CE4E5B9ull;
        }
        return h ^ (h >> 31);
    }

    const C* find(const uint64_t* key, size_t len, uint64_t h) const {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            const Slot& slot = slots_[s];
            if (slot.len == 0) return nullptr;
            if (slot.hash == h && slot.len == len && std::equal(key, key + len, store_.data() + slot.off))
                return &slot.value;
        }
    }

    size_t bytes(size_t slots, size_t words) const { return slots * sizeof(Slot) + words * sizeof(uint64_t); }

    void store(const uint64_t* key, size_t len, uint64_t h, const C& value) {
        if (slots_.empty()) slots_.resize(64);
        if (2 * (used_ + 1) > slots_.size()) {
            if (bytes(2 * slots_.size(), store_.size() + len) > o_.memorybytes) {
                clear();
            } else {
                grow();
            }
        }
        if (bytes(slots_.size(), store_.size() + len) > o_.memorybytes) clear();
        const size_t mask = slots_.size() - 1;
        size_t s = h & mask;
        while (slots_[s].len != 0) s = (s + 1) & mask;
        slots_[s] = Slot{h, store_.size(), static_cast<uint32_t>(len), value};
        store_.insert(store_.end(), key, key + len);
        ++used_;
        r_.cacheentries = std::max(r_.cacheentries, used_);
        r_.cachebytes = std::max(r_.cachebytes, bytes(slots_.size(), store_.capacity()));
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (Slot& slot : old) {
            if (slot.len == 0) continue;
            size_t s = slot.hash & mask;
            while (slots_[s].len != 0) s = (s + 1) & mask;
            slots_[s] = std::move(slot);
        }
    }

    void clear() {
        ++r_.clears;
        slots_.assign(64, Slot{});
        store_.clear();
        store_.shrink_to_fit();
        used_ = 0;
    }

    const PairwiseProduct& p_;
    const PairwiseProduct::PartsOptions& o_;
    PairwiseProduct::PartsResult& r_;
    const std::atomic<bool>* stop_;
    std::atomic<double>* share_;
    int nf_, words_;
    std::vector<uint64_t> bound_;  // [i * words_ + j / 64]: R_ij is not all of P_i x P_j
    std::vector<int> degree_;      // the factors bound to each in the whole product
    std::vector<int> fac_;         // the arenas of the recursion
    std::vector<Set> al_;
    size_t top_ = 0;
    std::vector<uint64_t> keys_;   // the keys of the groups under way
    size_t keytop_ = 0;
    std::vector<int> pos_;         // factor -> place in the list at hand
    std::vector<uint64_t> unvisited_;
    std::vector<std::vector<int>> sizes_;
    std::vector<std::pair<int, int>> path_;  // per depth: the value under way and the number of values
    std::vector<Slot> slots_;
    std::vector<uint64_t> store_;  // the keys of the cache
    size_t used_ = 0;
    C rootdone_{1}, rootpartial_{0};
};

}  // namespace lat
