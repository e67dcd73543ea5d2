// Shortest terms for the elements of a generated sublattice of a product.
//
// The length of a term is the number of its nodes, so a term of length l
// other than a generator is s ∨ t or s ∧ t with |s| + |t| = l - 1, and the
// shortest term of an element e is a generator or the join or meet of
// shortest terms of two elements a, b with e = a ∨ b (or a ∧ b) and
// |a| + |b| + 1 smallest. The search therefore goes level by level over the
// lengths 1, 3, 5, ... (every length is odd): level 1 holds the generators;
// level l is made by combining every element of level p with every element
// of level l - 1 - p, and keeps the results not met before. An element
// first met at level l has no term shorter than l: a shorter term would be
// a combination of two shorter ones, tried at its own level, by induction.
// Join and meet are commutative, so each unordered pair is tried once, the
// shorter operand on the left.
//
// Two joins are not joined. Call an element join-made when the term the
// search keeps for it is a join. If e has a shortest term of length l that
// is a join, flatten it into e = u1 ∨ ... ∨ um where no ui is join-made:
// each joinand is replaced by its kept term, and a join-made one is split
// again; the kept terms are no longer, so the lengths of the ui plus m - 1
// stay at most l. Then c1 = u1, ck = c(k-1) ∨ uk are all found: by
// induction on the length, c(k-1) is found with a term no longer than the
// pieces it is made of, and the pair (c(k-1), uk) has an operand that is
// not join-made, so it is tried, at a length at most l. So skipping the
// pairs of two join-made elements loses no length; dually for meets.
//
// Elements are vectors of components (one byte per factor), kept in one flat
// array and found again through an open-addressing hash table of their
// numbers. The search ends when every element asked for is found, or when
// the number of elements is the known |L|, or when no new element can come:
// every pair of elements found so far (the longest of length m) has been
// combined once the levels up to 2m + 1 are done, and then the elements
// found are closed under join and meet, so they are all of L.
#include "lattice/equations/shortestterms.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/abend.h"
#include "platform/interrupt.h"
#include "lattice/free/pairwise.h"

namespace lat {

std::vector<std::string> generatornames(int k) {
    if (k <= 4) {
        std::vector<std::string> names = {"x", "y", "z", "w"};
        names.resize(std::max(k, 0));
        return names;
    }
    std::vector<std::string> names;
    for (int g = 1; g <= k; ++g) names.push_back("x" + std::to_string(g));
    return names;
}

namespace {

uint64_t hashbytes(const uint8_t* v, size_t w) {
    uint64_t h = 0x243F6A8885A308D3ull;
    size_t i = 0;
    for (; i + 8 <= w; i += 8) {
        uint64_t x;
        std::memcpy(&x, v + i, 8);
        h = (h ^ x) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < w; ++i) h = (h ^ v[i]) * 0x100000001B3ull;
    h ^= h >> 32;
    return h * 0xD6E8FEB86659FD93ull;
}

// A set of byte vectors of one width, numbered in the order they were
// added, with an open-addressing hash table of their numbers.
class VectorSet {
public:
    explicit VectorSet(size_t width) : w_(width), table_(64, 0) {}
    size_t size() const { return count_; }
    const uint8_t* at(size_t e) const { return data_.data() + e * w_; }
    long find(const uint8_t* v) const { return find(v, hashbytes(v, w_)); }
    // Adds v unless it is there; its number and whether it is new.
    std::pair<size_t, bool> add(const uint8_t* v) {
        const uint64_t h = hashbytes(v, w_);
        const long e = find(v, h);
        if (e >= 0) return {static_cast<size_t>(e), false};
        data_.insert(data_.end(), v, v + w_);
        ++count_;
        if (2 * count_ > table_.size()) {
            std::vector<uint32_t>(table_.size() * 2, 0).swap(table_);
            for (size_t f = 0; f < count_; ++f) place(f, hashbytes(at(f), w_));
        } else {
            place(count_ - 1, h);
        }
        return {count_ - 1, true};
    }
    std::vector<uint8_t> release() { return std::move(data_); }

private:
    long find(const uint8_t* v, uint64_t h) const {
        const size_t mask = table_.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            const uint32_t e = table_[s];
            if (e == 0) return -1;
            if (std::memcmp(at(e - 1), v, w_) == 0) return e - 1;
        }
    }
    void place(size_t e, uint64_t h) {
        const size_t mask = table_.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask)
            if (table_[s] == 0) {
                table_[s] = static_cast<uint32_t>(e + 1);
                return;
            }
    }
    size_t w_, count_ = 0;
    std::vector<uint8_t> data_;
    std::vector<uint32_t> table_;
};

// The factors whose components fix all the others on L: factor i fixes
// factor j when the projection of L onto i and j (the sublattice of
// L_i x L_j generated by the generators' pairs) is the graph of a function.
// Fixing is a preorder; j is left out when some i fixes it without being
// fixed by it, or fixes it, is fixed by it and comes earlier. Every factor
// left out is then fixed by a kept one, so L and its restriction to the
// kept factors correspond one to one (and joins and meets are taken
// componentwise in both).
std::vector<int> keptfactors(const std::vector<const Lattice*>& lats, const std::vector<std::vector<int>>& gens) {
    const int w = static_cast<int>(lats.size());
    std::vector<int> all(w);
    std::iota(all.begin(), all.end(), 0);
    // Beyond some hundreds of factors the pair closures cost more than they save.
    if (w > 300 || gens.empty()) return all;
    std::vector<uint8_t> fixes(static_cast<size_t>(w) * w, 0);
    std::vector<Set> rows;
    std::vector<std::pair<uint8_t, uint8_t>> members;
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < w; ++j) {
            if (i == j) continue;
            const Lattice &li = *lats[i], &lj = *lats[j];
            rows.assign(li.n, 0);
            pairs.clear();
            for (const auto& g : gens) pairs.emplace_back(g[i], g[j]);
            pairclosure(li, lj, pairs, rows.data(), members);
            bool function = true;
            for (Set r : rows) function = function && (r & (r - 1)) == 0;
            fixes[static_cast<size_t>(i) * w + j] = function;
        }
    std::vector<int> kept;
    for (int j = 0; j < w; ++j) {
        bool keep = true;
        for (int i = 0; i < w && keep; ++i)
            if (i != j && fixes[static_cast<size_t>(i) * w + j] && (!fixes[static_cast<size_t>(j) * w + i] || i < j))
                keep = false;
        if (keep) kept.push_back(j);
    }
    return kept;
}

[[noreturn]] void toolarge(size_t limit) {
    platform::badinputend("the generated sublattice has more than " + std::to_string(limit) +
                          " elements; terms are found for at most that many");
}

}  // namespace

ShortestTerms::ShortestTerms(std::vector<const Lattice*> factors, const std::vector<std::vector<int>>& generators,
                             size_t limit, uint64_t size, const std::vector<std::vector<int>>& targets)
    : lats_(std::move(factors)), width_(static_cast<int>(lats_.size())), gens_(static_cast<int>(generators.size())) {
    // The search runs on the kept factors only (see keptfactors).
    const std::vector<int> kept = keptfactors(lats_, generators);
    const size_t w = kept.size();
    VectorSet found(w);
    std::vector<uint8_t> buf(w), buf2(w);
    // Join and meet of each kept factor in one table: [a * n + b] holds the
    // join in its low byte and the meet in its high byte.
    std::vector<std::vector<uint16_t>> both(w);
    std::vector<int> n(w);
    for (size_t i = 0; i < w; ++i) {
        const Lattice& l = *lats_[kept[i]];
        n[i] = l.n;
        both[i].resize(static_cast<size_t>(l.n) * l.n);
        for (size_t c = 0; c < both[i].size(); ++c) both[i][c] = static_cast<uint16_t>(l.join[c] | (l.meet[c] << 8));
    }
    std::vector<const uint16_t*> T(w);
    for (size_t i = 0; i < w; ++i) T[i] = both[i].data();

    // The targets still to find, restricted to the kept factors.
    std::vector<std::vector<uint8_t>> want;
    for (const auto& t : targets) {
        std::vector<uint8_t> v(w);
        for (size_t i = 0; i < w; ++i) v[i] = static_cast<uint8_t>(t[kept[i]]);
        want.push_back(std::move(v));
    }
    const bool wanted = !want.empty();
    auto done = [&] { return (size > 0 && steps_.size() >= size) || (wanted && want.empty()); };
    // Adds v as a new element unless it is known; true when it was new.
    auto add = [&](const uint8_t* v, Term::Op op, int length, uint32_t a, uint32_t b) {
        if (!found.add(v).second) return false;
        if (steps_.size() >= limit) toolarge(limit);
        steps_.push_back({op, length, a, b});
        for (size_t k = 0; k < want.size(); ++k)
            if (std::memcmp(want[k].data(), v, w) == 0) {
                want.erase(want.begin() + static_cast<long>(k));
                break;
            }
        return true;
    };

    auto search = [&] {
        for (int g = 0; g < gens_; ++g) {
            for (size_t i = 0; i < w; ++i) buf[i] = static_cast<uint8_t>(generators[g][kept[i]]);
            add(buf.data(), Term::var, 1, static_cast<uint32_t>(g), 0);
            if (done()) return;
        }
        if (steps_.empty()) return;
        // start[l / 2]: the first element of length l; the elements of one
        // length are consecutive.
        std::vector<size_t> start = {0, steps_.size()};
        int longest = 1;
        for (int l = 3; l <= 2 * longest + 1; l += 2) {
            for (int p = 1; p <= l - 1 - p; p += 2) {
                const int q = l - 1 - p;
                const size_t a0 = start[p / 2], a1 = start[p / 2 + 1];
                const size_t b0 = start[q / 2], b1 = start[q / 2 + 1];
                for (size_t a = a0; a < a1; ++a) {
                    // A search at the size bound takes minutes: a stop asked
                    // ends it at once.
                    if (platform::interrupted()) platform::endinterrupted();
                    for (size_t b = p == q ? a + 1 : b0; b < b1; ++b) {
                        const uint8_t* va = found.at(a);
                        const uint8_t* vb = found.at(b);
                        for (size_t i = 0; i < w; ++i) {
                            const uint16_t jm = T[i][va[i] * n[i] + vb[i]];
                            buf[i] = static_cast<uint8_t>(jm);
                            buf2[i] = static_cast<uint8_t>(jm >> 8);
                        }
                        // a <= b or b <= a gives nothing new: the join is one
                        // of them, the meet the other.
                        if (std::memcmp(buf.data(), va, w) == 0 || std::memcmp(buf.data(), vb, w) == 0) continue;
                        const Term::Op oa = steps_[a].op, ob = steps_[b].op;
                        if ((oa != Term::join || ob != Term::join) &&
                            add(buf.data(), Term::join, l, static_cast<uint32_t>(a), static_cast<uint32_t>(b))) {
                            longest = l;
                            if (done()) return;
                        }
                        if ((oa != Term::meet || ob != Term::meet) &&
                            add(buf2.data(), Term::meet, l, static_cast<uint32_t>(a), static_cast<uint32_t>(b))) {
                            longest = l;
                            if (done()) return;
                        }
                    }
                }
            }
            start.push_back(steps_.size());
        }
    };
    search();

    // The elements over all factors: a generator's components, or the join
    // or meet of two earlier elements'.
    data_.resize(steps_.size() * static_cast<size_t>(width_));
    for (size_t e = 0; e < steps_.size(); ++e) {
        uint8_t* v = data_.data() + e * width_;
        const Step& s = steps_[e];
        if (s.op == Term::var) {
            for (int i = 0; i < width_; ++i) v[i] = static_cast<uint8_t>(generators[s.a][i]);
            continue;
        }
        const uint8_t* va = data_.data() + static_cast<size_t>(s.a) * width_;
        const uint8_t* vb = data_.data() + static_cast<size_t>(s.b) * width_;
        for (int i = 0; i < width_; ++i) v[i] = s.op == Term::join ? lats_[i]->j(va[i], vb[i]) : lats_[i]->m(va[i], vb[i]);
    }
    table_.assign(64, 0);
    while (table_.size() < 2 * steps_.size()) table_.resize(table_.size() * 2);
    const size_t mask = table_.size() - 1;
    for (size_t e = 0; e < steps_.size(); ++e)
        for (size_t s = hash(data_.data() + e * width_) & mask;; s = (s + 1) & mask)
            if (table_[s] == 0) {
                table_[s] = static_cast<uint32_t>(e + 1);
                break;
            }
}

uint64_t ShortestTerms::hash(const uint8_t* v) const { return hashbytes(v, static_cast<size_t>(width_)); }

long ShortestTerms::lookup(const uint8_t* v, uint64_t h) const {
    const size_t mask = table_.size() - 1;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
        const uint32_t e = table_[s];
        if (e == 0) return -1;
        if (std::memcmp(data_.data() + static_cast<size_t>(e - 1) * width_, v, width_) == 0) return e - 1;
    }
}

// The tree is written out with a stack of its own, in post-order (operands
// before their node), so neither a deep term nor a long one costs more than
// its length in time and memory.
Term ShortestTerms::term(size_t e) const {
    Term t;
    struct Visit {
        uint32_t element;
        bool expanded;  // its operands are written; the node itself next
    };
    std::vector<Visit> stack{{static_cast<uint32_t>(e), false}};
    std::vector<int> done;  // the nodes of the operands written, in order
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        const Step& s = steps_[v.element];
        if (s.op == Term::var) {
            t.nodes.push_back({Term::var, static_cast<int>(s.a), 0});
            done.push_back(t.root());
        } else if (!v.expanded) {
            stack.push_back({v.element, true});
            stack.push_back({s.b, false});
            stack.push_back({s.a, false});
        } else {
            const int b = done.back();
            done.pop_back();
            const int a = done.back();
            done.pop_back();
            t.nodes.push_back({s.op, a, b});
            done.push_back(t.root());
        }
    }
    return t;
}

long ShortestTerms::find(std::span<const uint8_t> v) const {
    if (static_cast<int>(v.size()) != width_ || steps_.empty()) return -1;
    return lookup(v.data(), hash(v.data()));
}

long ShortestTerms::find(std::span<const int> v) const {
    std::vector<uint8_t> b(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] < 0 || v[i] > 255) return -1;
        b[i] = static_cast<uint8_t>(v[i]);
    }
    return find(std::span<const uint8_t>(b));
}

std::vector<size_t> ShortestTerms::lexorder() const {
    std::vector<size_t> order(size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::memcmp(data_.data() + a * width_, data_.data() + b * width_, width_) < 0;
    });
    return order;
}

ShortestTerms shortestterms(const std::vector<Lattice>& ls, const std::vector<Factor>& fs, size_t limit) {
    const PairwiseProduct product(ls, fs);
    PairwiseProduct::Scratch s;
    std::vector<int> all(fs.size());
    std::iota(all.begin(), all.end(), 0);
    const uint64_t size = product.count(all, limit + 1, s);
    if (size > limit) toolarge(limit);
    std::vector<const Lattice*> lats;
    std::vector<std::vector<int>> gens(fs.empty() ? 3 : fs[0].generators());
    for (const Factor& f : fs) {
        lats.push_back(&ls[f.lat]);
        for (size_t g = 0; g < gens.size(); ++g) gens[g].push_back(f.generator(static_cast<int>(g)));
    }
    return ShortestTerms(std::move(lats), gens, limit, size);
}

std::vector<std::string> termlines(const ShortestTerms& t, TermStyle style) {
    const std::vector<std::string> names = generatornames(t.generators());
    std::vector<std::string> lines;
    lines.reserve(t.size());
    for (size_t e : t.lexorder()) lines.push_back(print(t.term(e), names, style));
    return lines;
}

}  // namespace lat
