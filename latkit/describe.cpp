// latkit describe: every number and property of each lattice of a poset
// file, a lattice table file or a file of JSON lattices, or of the lattice
// L that the generators of a variety's free lattice inputs generate in
// their direct product (--free): the numbers, then each property yes or
// no, a "no" with its witness by element names. Text blocks or JSON Lines.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "formats/assignfile.h"
#include "formats/latticejson.h"
#include "formats/posetfile.h"
#include "formats/tablefile.h"
#include "lattice/free/bigcount.h"
#include "lattice/properties/properties.h"
#include "latkit/commands.h"
#include "latkit/freeproduct.h"
#include "lattice/equations/shortestterms.h"
#include "lattice/equations/term.h"
#include "latkit/progressline.h"

namespace latkit {

namespace {

// The options of latkit describe, filled in by CLI11 when the command line is parsed. args holds
// FILE: one path, or with --free the folder or the two files that readfreeinput() takes. names is
// checked to be "vectors" or "terms". sublattices is the most elements a lattice may have for its
// sublattices to be counted, 0 to 24.
struct DescribeOptions {
    std::vector<std::string> args;
    std::vector<std::string> lattices;
    std::vector<std::string> properties;
    bool free = false;
    bool json = false;
    std::string names = "vectors";
    int sublattices = lat::numbersublattices;
};

// The most elements of an L that --free describes: its join and meet
// tables take 8 bytes a pair of elements (800 MB at this bound).
constexpr int maxdescribed = 10000;

// One lattice to describe, and what the heading says of it.
struct Described {
    lat::AnyLattice l;
    // The text in parentheses after the name in a text block's heading, such as the plural of the
    // element count, or for --free the generators and factors as well.
    std::string about;
};

// Sets name and names after the conversion, so that headings and witnesses use the names of the
// table file or poset file.
lat::AnyLattice fromlattice(const lat::Lattice& l) {
    lat::AnyLattice a = lat::anylattice(l);
    a.name = l.name;
    a.names = l.names;
    return a;
}

// The lattices of a file of JSON lattices (formats/latticejson.h): one
// object, an array of them, or one object a line.
std::vector<lat::AnyLattice> readjsonlattices(const std::string& path, const std::string& text) {
    // The whole text is tried first as one JSON value, so a single object spread over many lines
    // is read whole. A JSON Lines file of two or more objects fails that parse and falls back to
    // one object per line.
    std::vector<nlohmann::json> objects;
    try {
        const nlohmann::json whole = nlohmann::json::parse(text);
        if (whole.is_array())
            for (const auto& o : whole) objects.push_back(o);
        else
            objects.push_back(whole);
    } catch (const nlohmann::json::parse_error&) {
        const std::vector<std::string> lines = lat::splitlines(text);
        for (size_t k = 0; k < lines.size(); ++k) {
            // Lines of only spaces and tabs are skipped, but k still counts them, so k + 1 in an
            // error message is the line of the file.
            if (lines[k].find_first_not_of(" \t") == std::string::npos) continue;
            try {
                objects.push_back(nlohmann::json::parse(lines[k]));
            } catch (const nlohmann::json::parse_error& e) {
                platform::badinputend(path + ":" + std::to_string(k + 1) + ": not JSON: " + e.what());
            }
        }
    }
    std::vector<lat::AnyLattice> out;
    for (size_t k = 0; k < objects.size(); ++k) {
        const nlohmann::json& o = objects[k];
        // Objects are numbered from 1 in file order, whichever of the three layouts held them,
        // e.g. "f.json: lattice 3".
        const std::string where = path + ": lattice " + std::to_string(k + 1);
        if (!o.is_object() || !o.contains("join") || !o.contains("meet") || !o["join"].is_array() ||
            !o["meet"].is_array())
            platform::badinputend(where + " is not a lattice object (it needs \"join\" and \"meet\" tables)");
        // n is taken from the join table's row count; the meet table must have the same count,
        // which the loop below checks.
        const size_t n = o["join"].size();
        // Both tables hold n * n entries, so n is bounded to 1 to maxdescribed (10,000) before
        // anything is reserved.
        if (n == 0 || n > static_cast<size_t>(maxdescribed))
            platform::badinputend(where + " has " + std::to_string(n) + " elements; latkit describe takes 1 to " +
                                  withcommas(static_cast<uint64_t>(maxdescribed)));
        std::vector<uint32_t> join, meet;
        join.reserve(n * n);
        meet.reserve(n * n);
        // One pass per table with the same checks; table points at the vector that this pass
        // fills.
        for (const auto& [key, table] : {std::pair<const char*, std::vector<uint32_t>*>{"join", &join},
                                         std::pair<const char*, std::vector<uint32_t>*>{"meet", &meet}}) {
            const nlohmann::json& t = o[key];
            if (t.size() != n) platform::badinputend(where + ": the " + key + " table is not square");
            for (const auto& row : t) {
                if (!row.is_array() || row.size() != n)
                    platform::badinputend(where + ": the " + key + " table is not square");
                for (const auto& v : row) {
                    // is_number_unsigned refuses negative and fractional entries, and entries from
                    // n on are refused, so get<uint32_t> never truncates (n is at most 10,000).
                    if (!v.is_number_unsigned() || v.get<uint64_t>() >= n)
                        platform::badinputend(where + ": the " + key + " table holds " + v.dump() +
                                              ", not an element number 0 to " + std::to_string(n - 1));
                    table->push_back(v.get<uint32_t>());
                }
            }
        }
        lat::AnyLattice a;
        // A false return means the tables are refused, and the message names element 0 as the
        // least element and n - 1 as the greatest.
        if (!lat::anylattice(static_cast<int>(n), std::move(join), std::move(meet), a))
            platform::badinputend(where + ": the join and meet tables are not those of a lattice with element 0 "
                                          "least and " + std::to_string(n - 1) + " greatest");
        // An object without a string "name" is called by its position, e.g. "lattice 2".
        a.name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                              : "lattice " + std::to_string(k + 1);
        // Element names are kept only when "elements" is an array of exactly n entries; a
        // non-string entry takes its JSON text (3 becomes "3"). Otherwise names stays empty and
        // nameof() falls back to element numbers.
        if (o.contains("elements") && o["elements"].is_array() && o["elements"].size() == n)
            for (const auto& e : o["elements"]) a.names.push_back(e.is_string() ? e.get<std::string>() : e.dump());
        out.push_back(std::move(a));
    }
    return out;
}

// The lattices of FILE with the names asked for (all of them when none).
std::vector<Described> chosen(const std::string& path, const std::vector<std::string>& names) {
    // The format is chosen from the text: a first non-blank '{' or '[' means JSON; otherwise a
    // lattice table file when istablefile() says so; otherwise a poset file.
    const std::string text = lat::readwhole(path);
    const size_t first = text.find_first_not_of(" \t\r\n");
    std::vector<lat::AnyLattice> all;
    std::vector<std::string> notlattices;
    const bool json = first != std::string::npos && (text[first] == '{' || text[first] == '[');
    const bool table = !json && lat::istablefile(text);
    if (json) {
        all = readjsonlattices(path, text);
    } else if (table) {
        for (const lat::Lattice& l : lat::parsetablefile(text, path)) all.push_back(fromlattice(l));
    } else {
        for (const lat::Poset& p : lat::readposetfile(path)) {
            lat::Lattice l;
            // A poset that is not a lattice is kept as an entry with n = 0, so that it can still
            // be found by name. take() refuses it only when it is chosen, so --lattice can pick
            // the lattices of a file that also holds other posets.
            if (!p.islattice || !lat::fromorder(p.up, l)) {
                notlattices.push_back(p.name);
                lat::AnyLattice none;
                none.name = p.name;
                all.push_back(std::move(none));  // n = 0: not a lattice
                continue;
            }
            l.name = p.name;
            l.names = p.names;
            all.push_back(fromlattice(l));
        }
    }
    std::vector<Described> out;
    // Refuses entries with n = 0 and records the element count as the heading's text.
    auto take = [&](const lat::AnyLattice& l) {
        if (l.n == 0) platform::badinputend(path + ": " + l.name + " is not a lattice");
        out.push_back({l, plural(static_cast<uint64_t>(l.n), "element")});
    };
    // With no names every entry is described, so a poset file holding any non-lattice is refused
    // as a whole.
    if (names.empty()) {
        for (const auto& l : all) take(l);
        return out;
    }
    // Lattices are described in the order asked. A name given twice is described twice, and when
    // two entries share a name the first in the file is taken.
    for (const std::string& name : names) {
        auto it = std::find_if(all.begin(), all.end(), [&](const lat::AnyLattice& l) { return l.name == name; });
        // The message says "lattice" for JSON and table files and "poset" for poset files.
        if (it == all.end())
            platform::badinputend(path + " has no " + (json || table ? "lattice" : "poset") + " named \"" + name + "\"");
        take(*it);
    }
    return out;
}

// A table from keys of `words` 64-bit words to element numbers (open
// addressing; each element's key is kept in keys).
class KeyTable {
public:
    // The slot count is a power of two of at least 16 and at least 2n, e.g. n = 20 gives 64, so at
    // most half the slots are full and every probe meets an empty slot (-1). Collisions step to
    // the next slot. The keys are held by reference, so the vector passed in must outlive the
    // table.
    KeyTable(const std::vector<uint64_t>& keys, size_t words, int n) : keys_(keys), words_(words) {
        size_t size = 16;
        while (size < 2 * static_cast<size_t>(n)) size *= 2;
        slots_.assign(size, -1);
        for (int e = 0; e < n; ++e) {
            size_t at = hash(&keys[words * e]) & (size - 1);
            while (slots_[at] >= 0) at = (at + 1) & (size - 1);
            slots_[at] = e;
        }
    }
    // Probes from the key's hash slot until it finds an element with an equal key (all words
    // compared) or an empty slot; an absent key gives -1.
    int find(const uint64_t* key) const {
        for (size_t at = hash(key) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const int e = slots_[at];
            if (e < 0) return e;
            const uint64_t* k = &keys_[words_ * e];
            size_t w = 0;
            while (w < words_ && k[w] == key[w]) ++w;
            if (w == words_) return e;
        }
    }

private:
    // Mixes the key word by word, then folds the high bits into the low ones, since the slot is
    // chosen by masking with size - 1.
    size_t hash(const uint64_t* key) const {
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (size_t w = 0; w < words_; ++w) {
            h ^= key[w] + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h *= 0xbf58476d1ce4e5b9ULL;
        }
        return static_cast<size_t>(h ^ (h >> 31));
    }
    const std::vector<uint64_t>& keys_;
    size_t words_;
    std::vector<int> slots_;
};

// L of --free as a lattice. Its elements are the vectors that the
// generators' shortest terms reach, renumbered by the sum of the heights of
// their components (a < b makes it larger, so the least element comes
// first and the greatest last). a <= b when every component of a lies
// below or at that of b: with the up-sets of the components laid side by
// side as one row of bits, when the row of b lies within that of a. b
// covers a when it is the first element of the order above a that lies
// above no cover of a found before it. Every element is the meet of the
// meet-irreducibles above it, so a v b is the element whose set of
// meet-irreducibles above is the common part of those of a and b; a ^ b
// likewise by the join-irreducibles below.
Described freelattice(const std::vector<std::string>& args, bool terms) {
    FreeInput in = readfreeinput(args);
    const std::vector<lat::Lattice>& ls = in.ls;
    const std::vector<lat::Factor>& factors = in.factors;
    if (factors.empty()) platform::badinputend(args.back() + ": no factors");
    std::optional<lat::ShortestTerms> found;
    try {
        // The search stops past maxdescribed elements. That abend, recognised by its message's
        // start, becomes a message about describe's bound; any other abend is passed on unchanged.
        found.emplace(lat::shortestterms(ls, factors, static_cast<size_t>(maxdescribed)));
    } catch (const platform::AbnormalEnd& e) {
        if (e.message.rfind("the generated sublattice has more than", 0) == 0)
            platform::badinputend("L has more than " + withcommas(static_cast<uint64_t>(maxdescribed)) +
                                  " elements; latkit describe takes at most that many");
        throw;
    }
    const lat::ShortestTerms& st = *found;
    const int n = static_cast<int>(st.size()), nf = static_cast<int>(factors.size());
    // The new order, and the rows of component up-sets.
    std::vector<size_t> start(nf + 1, 0);
    // start[k] is where factor k's elements begin in the row of bits, e.g. factors of 5 and 3
    // elements give start = {0, 5, 8} and uwords = 1.
    for (int k = 0; k < nf; ++k) start[k + 1] = start[k] + static_cast<size_t>(ls[factors[k].lat].n);
    const size_t uwords = (start[nf] + 63) / 64;
    std::vector<int> key(n, 0), order(n);
    for (int e = 0; e < n; ++e) {
        const auto v = st.vector(e);
        for (int k = 0; k < nf; ++k) {
            const lat::Lattice& f = ls[factors[k].lat];
            // key[e] counts, factor by factor, the elements at or below each component, i.e. the
            // size of e's down-set in the product. An element strictly above another has a
            // strictly larger count, so sorting by key lists each element after every element
            // below it.
            for (int c = 0; c < f.n; ++c) key[e] += f.leq(c, v[k]);
        }
    }
    for (int e = 0; e < n; ++e) order[e] = e;
    // stable_sort keeps ties in the order of the shortest terms. order[p] is the index in st of
    // the element at new position p, and all later rows are by position.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
    // Row p has bit start[k] + c set when component k of element p lies at or below c in factor k,
    // i.e. the up-sets of its components side by side.
    std::vector<uint64_t> ups(uwords * n, 0);
    for (int p = 0; p < n; ++p) {
        const auto v = st.vector(order[p]);
        for (int k = 0; k < nf; ++k) {
            const lat::Lattice& f = ls[factors[k].lat];
            for (int c = 0; c < f.n; ++c)
                if (f.leq(v[k], c)) ups[uwords * p + (start[k] + c) / 64] |= uint64_t{1} << ((start[k] + c) % 64);
        }
    }
    const size_t words = (static_cast<size_t>(n) + 63) / 64;
    std::vector<uint64_t> above(words * n, 0), below(words * n, 0);  // strictly
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            bool le = true;
            // Only b after a is tried, since the sort never puts an element after one above it. b
            // lies above a when b's row of up-sets has no bit outside a's; the elements differ, so
            // this is strict.
            for (size_t w = 0; w < uwords && le; ++w) le = (ups[uwords * b + w] & ~ups[uwords * a + w]) == 0;
            if (!le) continue;
            above[words * a + b / 64] |= uint64_t{1} << (b % 64);
            below[words * b + a / 64] |= uint64_t{1} << (a % 64);
        }
    lat::AnyLattice l;
    l.name = "L";
    l.n = n;
    l.upper.resize(n);
    l.lower.resize(n);
    // b, taken in increasing position, covers a unless it lies above a cover of a already found.
    // Anything between a and b comes before b and lies above some earlier cover, so its marks
    // catch b. For a chain 0 < 1 < 2 and a = 0: 1 is a cover and marks 2, so 2 is skipped.
    std::vector<uint64_t> covered(words);
    for (int a = 0; a < n; ++a) {
        std::fill(covered.begin(), covered.end(), 0);
        for (size_t w = 0; w < words; ++w)
            for (uint64_t bits = above[words * a + w]; bits; bits &= bits - 1) {
                const int b = static_cast<int>(w * 64) + std::countr_zero(bits);
                if ((covered[w] >> (b % 64)) & 1) continue;
                l.upper[a].push_back(b);
                l.lower[b].push_back(a);
                // Words before w can be skipped: b lies in word w, and above[b] holds only
                // positions after b.
                for (size_t x = w; x < words; ++x) covered[x] |= above[words * b + x];
            }
    }
    // The sets of meet-irreducibles above and join-irreducibles below.
    std::vector<int> J, M;
    for (int e = 0; e < n; ++e) {
        if (l.lower[e].size() == 1) J.push_back(e);
        if (l.upper[e].size() == 1) M.push_back(e);
    }
    // At least one word each, so an empty M or J still gives rows the tables can hash. Bit i of
    // mset[e] is set when M[i] is e or lies above e; bit i of jset[e] when J[i] is e or lies below
    // e.
    const size_t mw = std::max<size_t>(1, (M.size() + 63) / 64), jw = std::max<size_t>(1, (J.size() + 63) / 64);
    std::vector<uint64_t> mset(mw * n, 0), jset(jw * n, 0);
    // Reads rows `words` wide, so it is used only on above and below, not on mset or jset.
    auto has = [&](const std::vector<uint64_t>& rows, int r, int c) { return (rows[words * r + c / 64] >> (c % 64)) & 1; };
    for (int e = 0; e < n; ++e) {
        for (size_t i = 0; i < M.size(); ++i)
            if (e == M[i] || has(above, e, M[i])) mset[mw * e + i / 64] |= uint64_t{1} << (i % 64);
        for (size_t i = 0; i < J.size(); ++i)
            if (e == J[i] || has(below, e, J[i])) jset[jw * e + i / 64] |= uint64_t{1} << (i % 64);
    }
    // bym finds an element from its set of meet-irreducibles above it, byj from its set of
    // join-irreducibles below it. The join of a and b is the element whose set is the common part
    // of a's and b's; likewise the meet through byj.
    const KeyTable bym(mset, mw, n), byj(jset, jw, n);
    l.join.resize(static_cast<size_t>(n) * n);
    l.meet.resize(static_cast<size_t>(n) * n);
    // Scratch sized for the wider of the two set widths; each find reads only the words of its own
    // table.
    std::vector<uint64_t> both(std::max(mw, jw));
    // Row by row (the rows are written in order).
    for (int a = 0; a < n; ++a) {
        uint32_t* jrow = &l.join[static_cast<size_t>(a) * n];
        uint32_t* mrow = &l.meet[static_cast<size_t>(a) * n];
        for (int b = 0; b < n; ++b) {
            for (size_t w = 0; w < mw; ++w) both[w] = mset[mw * a + w] & mset[mw * b + w];
            jrow[b] = static_cast<uint32_t>(bym.find(both.data()));
            for (size_t w = 0; w < jw; ++w) both[w] = jset[jw * a + w] & jset[jw * b + w];
            mrow[b] = static_cast<uint32_t>(byj.find(both.data()));
        }
    }
    // The names: the vectors by the factors' element names, or shortest terms.
    const auto gens = lat::generatornames(st.generators());
    // Names are pushed in position order, so name p belongs to element p of the renumbered L.
    for (int p = 0; p < n; ++p) {
        const int e = order[p];
        if (terms) {
            l.names.push_back(lat::print(st.term(static_cast<size_t>(e)), gens, lat::TermStyle::ascii));
            continue;
        }
        const auto v = st.vector(e);
        std::string text = "[";
        // A vector is written with the factors' element names and no spaces, e.g. "[a,1]".
        for (int k = 0; k < nf; ++k) text += (k ? "," : "") + ls[factors[k].lat].names[v[k]];
        l.names.push_back(text + "]");
    }
    std::string about = plural(static_cast<uint64_t>(n), "element") + ", generated by ";
    // Three generators are named x, y, z in the heading; any other count is given as a number,
    // e.g. "4 generators".
    about += st.generators() == 3 ? "x, y, z" : plural(static_cast<uint64_t>(st.generators()), "generator");
    about += " in a product of " + plural(factors.size(), "factor");
    return {std::move(l), about};
}

// Falls back to the element number when names is empty or too short, as for a JSON lattice without
// "elements".
std::string nameof(const lat::AnyLattice& l, int e) {
    return e >= 0 && e < static_cast<int>(l.names.size()) ? l.names[e] : std::to_string(e);
}

// The witness's sentence with the element numbers {k} replaced by names.
std::string sentence(const lat::AnyLattice& l, const std::string& text) {
    return lat::witnesstext(lat::Witness{text, {}}, l.names);
}

// Element names joined by ", ", converted by utf8name() when utf8 is set.
std::string names(const lat::AnyLattice& l, const std::vector<int>& es, bool utf8 = false) {
    std::string out;
    for (int e : es) out += (out.empty() ? "" : ", ") + (utf8 ? lat::utf8name(nameof(l, e)) : nameof(l, e));
    return out;
}

// A skipped number shows its reason; otherwise the 64-bit value with commas, and past that the
// decimal digits through BigCount.
std::string numbertext(const lat::NumberAnswer& a) {
    if (!a.skipped.empty()) return "skipped (" + a.skipped + ")";
    if (a.value) return withcommas(*a.value);
    return lat::decimalcommas(lat::BigCount(a.digits));
}

// The most atoms of Con(L) a text block lists.
constexpr size_t shownatoms = 8;

// The column width is the longest name among both numbers and properties, so both sections line up
// in one column.
void printtext(const Described& d, const lat::Description& desc) {
    const lat::AnyLattice& l = d.l;
    std::printf("%s (%s)\n", l.name.c_str(), d.about.c_str());
    size_t wide = 0;
    for (const auto& a : desc.numbers) wide = std::max(wide, a.name.size());
    for (const auto& a : desc.properties) wide = std::max(wide, a.name.size());
    const int w = static_cast<int>(wide);
    std::printf("  numbers\n");
    for (const auto& a : desc.numbers) {
        std::printf("    %-*s  %s\n", w, a.name.c_str(), numbertext(a).c_str());
        std::vector<std::string> atoms;
        std::string monolith;
        // A monolith is shown instead of the atoms when both are given. At most shownatoms (8)
        // atoms are listed, e.g. 11 atoms print 8 and then "... and 3 more".
        for (const auto& [role, es] : a.detail) {
            if (role == "atom") atoms.push_back("con(" + names(l, es) + ")");
            if (role == "monolith") monolith = "con(" + names(l, es) + ")";
        }
        if (!monolith.empty()) {
            std::printf("    %-*s  monolith %s\n", w, "", monolith.c_str());
        } else if (!atoms.empty()) {
            std::printf("    %-*s  %s of Con(%s):\n", w, "", plural(atoms.size(), "atom").c_str(), l.name.c_str());
            for (size_t k = 0; k < atoms.size() && k < shownatoms; ++k)
                std::printf("    %-*s    %s\n", w, "", atoms[k].c_str());
            if (atoms.size() > shownatoms)
                std::printf("    %-*s    ... and %zu more (--json lists them all)\n", w, "", atoms.size() - shownatoms);
        }
    }
    // The properties section is left out when no property was decided.
    if (desc.properties.empty()) return;
    std::printf("  properties\n");
    for (const auto& p : desc.properties) {
        using S = lat::PropertyAnswer::State;
        const std::string state =
            p.state == S::yes ? "yes" : p.state == S::no ? "no" : "skipped (" + p.skipped + ")";
        std::printf("    %-*s  %s\n", w, p.name.c_str(), state.c_str());
        // Only a "no" with a witness gets indented lines: the witness's sentence, then each role's
        // elements.
        if (p.state != S::no || !p.witness) continue;
        if (!p.witness->text.empty()) std::printf("    %-*s    %s\n", w, "", sentence(l, p.witness->text).c_str());
        for (const auto& [role, es] : p.witness->roles)
            std::printf("    %-*s    %s: %s\n", w, "", role.c_str(), names(l, es).c_str());
    }
}

nlohmann::ordered_json elementsjson(const lat::AnyLattice& l, const std::vector<int>& es) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (int e : es) a.push_back(lat::utf8name(nameof(l, e)));
    return a;
}

// ordered_json keeps keys in insertion order: name, numbers, congruence_atoms, monolith,
// properties, witnesses, skipped. skipped is shared by numbers and properties, so it is filled by
// both loops and written last.
nlohmann::ordered_json tojson(const Described& d, const lat::Description& desc) {
    const lat::AnyLattice& l = d.l;
    nlohmann::ordered_json j;
    j["name"] = lat::utf8name(l.name);
    nlohmann::ordered_json numbers = nlohmann::ordered_json::object(), skipped = nlohmann::ordered_json::object();
    nlohmann::ordered_json atoms = nlohmann::ordered_json::array(), monolith = nullptr;
    for (const auto& a : desc.numbers) {
        if (!a.skipped.empty()) {
            numbers[a.name] = nullptr;
            skipped[a.name] = a.skipped;
        } else if (a.value) {
            numbers[a.name] = *a.value;
        } else {
            numbers[a.name] = a.digits;  // past 2^64: every digit, as a string
        }
        for (const auto& [role, es] : a.detail) {
            if (role == "atom") atoms.push_back(elementsjson(l, es));
            if (role == "monolith") monolith = elementsjson(l, es);
        }
    }
    j["numbers"] = numbers;
    j["congruence_atoms"] = atoms;
    j["monolith"] = monolith;
    nlohmann::ordered_json properties = nlohmann::ordered_json::object(),
                           witnesses = nlohmann::ordered_json::object();
    for (const auto& p : desc.properties) {
        using S = lat::PropertyAnswer::State;
        if (p.state == S::skipped) {
            properties[p.name] = nullptr;
            skipped[p.name] = p.skipped;
            continue;
        }
        // yes is true and no is false; a skipped property is null, with its reason under skipped.
        properties[p.name] = p.state == S::yes;
        if (p.state != S::no || !p.witness) continue;
        nlohmann::ordered_json w;
        w["text"] = lat::utf8name(sentence(l, p.witness->text));
        nlohmann::ordered_json roles = nlohmann::ordered_json::array();
        for (const auto& [role, es] : p.witness->roles) {
            nlohmann::ordered_json r;
            r["role"] = role;
            r["elements"] = elementsjson(l, es);
            roles.push_back(std::move(r));
        }
        w["roles"] = std::move(roles);
        witnesses[p.name] = std::move(w);
    }
    j["properties"] = properties;
    j["witnesses"] = witnesses;
    j["skipped"] = skipped;
    return j;
}

// Runs describe: checks the options, reads the lattices, then describes each one and prints it as
// a text block or a JSON line.
void rundescribe(const DescribeOptions& o) {
    // The property names first: a slip is reported before any file is read.
    const auto& known = lat::propertynames();
    for (const std::string& p : o.properties)
        if (std::find(known.begin(), known.end(), p) == known.end()) {
            std::string all;
            for (const auto& k : known) all += (all.empty() ? "" : ", ") + k;
            platform::badinputend("no property named \"" + p + "\"; the properties are " + all);
        }
    if (o.free && !o.lattices.empty()) platform::badinputend("--lattice chooses among the lattices of a file, not with --free");
    // Without --free exactly one FILE is taken; with --free every argument goes to
    // readfreeinput().
    if (!o.free && o.args.size() != 1) platform::badinputend("give one poset, lattice table or JSON lattice file");
    std::vector<Described> ds;
    if (o.free)
        ds.push_back(freelattice(o.args, o.names == "terms"));
    else
        ds = chosen(o.args[0], o.lattices);
    lat::DescribeLimits limits;
    limits.sublattices = o.sublattices;
    for (size_t k = 0; k < ds.size(); ++k) {
        // Each lattice is described and printed before the next, and stdout is flushed after each,
        // so output appears lattice by lattice.
        const lat::Description desc = lat::describe(ds[k].l, limits, o.properties);
        if (o.json) {
            std::printf("%s\n", tojson(ds[k], desc).dump().c_str());
        } else {
            // Text blocks are separated by a blank line; JSON Lines have none.
            if (k > 0) std::printf("\n");
            printtext(ds[k], desc);
        }
        std::fflush(stdout);
    }
}

}  // namespace

void adddescribe(CLI::App& app) {
    // The options live in a shared_ptr that the callback captures, so the values CLI11 writes at
    // parse time outlive this function and reach rundescribe().
    auto o = std::make_shared<DescribeOptions>();
    CLI::App* sub = app.add_subcommand(
        "describe",
        "The numbers (size, length, width, irreducible elements, automorphisms, congruences, sublattices) and "
        "the properties (distributive, modular, semidistributive, bounded, planar, ...) of each lattice of a poset "
        "file, a lattice table file or a file of JSON lattices, or with --free of the lattice L that the "
        "generators generate in a direct product; each property yes or no, a no with a witness");
    sub->add_option("FILE", o->args,
                    "a poset file, a lattice table file or a file of JSON lattices; with --free: a folder DIR "
                    "holding lattices.txt and assign.txt, or LATFILE ASSIGNFILE")
        ->required();
    sub->add_option("--lattice", o->lattices, "the lattices of FILE to describe, by name (all when none is named)");
    sub->add_option("--property", o->properties, "the properties to decide (all when none is named)");
    sub->add_flag("--free", o->free,
                  "describe L, the lattice generated in the product of the factors (at most 10,000 elements)");
    sub->add_option("--names", o->names,
                    "with --free: name the elements of L by their vectors (default) or by shortest terms in the "
                    "generators")
        ->check(CLI::IsMember({"vectors", "terms"}));
    sub->add_flag("--json", o->json, "one JSON object a lattice (JSON Lines) instead of the text blocks");
    sub->add_option("--sublattices", o->sublattices,
                    "count the sublattices of lattices of at most N elements (default 20)")
        ->check(CLI::Range(0, 24));
    sub->callback([o] { rundescribe(*o); });
}

}  // namespace latkit
