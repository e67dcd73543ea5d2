// latkit hasse: Hasse diagrams of the lattices of a lattice table file or
// the posets of a poset file, or of the lattice L that x, y, z generate in a
// direct product (--free), drawn by Graphviz, or as a page for a web browser
// (hassepage.h).
#include <algorithm>
#include <bit>
#include <charconv>
#include <filesystem>
#include <memory>
#include <span>

#include "formats/assignfile.h"
#include "formats/latticejson.h"
#include "formats/tablefile.h"
#include "formats/posetfile.h"
#include "lattice/equations/shortestterms.h"
#include "lattice/free/pairwise.h"
#include "latkit/commands.h"
#include "platform/outputfile.h"
#include "latkit/freeproduct.h"
#include "latkit/hassediagram.h"
#include "latkit/hasselayout.h"
#include "latkit/hassepage.h"
#include "latkit/progressline.h"

namespace latkit {

namespace {

struct HasseOptions {
    std::vector<std::string> args;
    std::string out;
    std::string format;
    std::string labels = "index";
    bool free = false;
    bool labelsgiven = false;
    int width = defaultwidth;
};

// The posets of FILE with the names asked for (all of them when none).
std::vector<lat::Poset> chosenposets(const std::string& path, const std::vector<std::string>& names) {
    const std::string text = lat::readwhole(path);
    std::vector<lat::Poset> posets;
    const bool table = lat::istablefile(text);
    if (table) {
        for (const lat::Lattice& l : lat::parsetablefile(text, path)) posets.push_back(lat::posetof(l));
    } else {
        posets = lat::readposetfile(path);
    }
    if (names.empty()) return posets;
    std::vector<lat::Poset> chosen;
    {
        for (const std::string& name : names) {
            const lat::Poset* found = nullptr;
            for (const lat::Poset& p : posets)
                if (p.name == name) {
                    found = &p;
                    break;
                }
            if (!found)
                throw platform::AbnormalEnd(1, path + " has no " + (table ? "lattice" : "poset") + " named \"" + name + "\"");
            chosen.push_back(*found);
        }
    }
    return chosen;
}

// The rows and places of the picture's nodes (hasselayout.h), seen at the
// layout's turn.
void placediagram(Diagram& d, const std::vector<int>& spread = {}) {
    const HasseLayout L = hasselayout(static_cast<int>(d.labels.size()), d.covers, spread);
    d.row = L.height;
    d.across.clear();
    for (size_t e = 0; e < d.labels.size(); ++e) d.across.push_back(L.across(static_cast<int>(e)));
}

std::vector<Diagram> posetdiagrams(const std::vector<lat::Poset>& posets) {
    std::vector<Diagram> out;
    for (const lat::Poset& p : posets) {
        Diagram d;
        d.title = p.name + (p.islattice ? "" : " (not a lattice)");
        d.labels = p.names;
        d.covers = p.covers();
        placediagram(d);
        out.push_back(std::move(d));
    }
    return out;
}


// The labels of L's elements: varnel's index from 1, the vectors, or a
// shortest term in x, y, z.
std::vector<std::string> freelabels(const FreeInput& in, const FreeProduct& fp, const std::string& labels) {
    std::vector<std::string> out;
    if (labels == "terms") {
        const lat::ShortestTerms terms = lat::shortestterms(in.ls, in.factors);
        const auto names = lat::generatornames(in.factors[0].generators());
        for (const auto& v : fp.vectors) {
            const long e = terms.find(std::span<const uint8_t>(v));
            out.push_back(e < 0 ? "?" : lat::print(terms.term(static_cast<size_t>(e)), names));
        }
        return out;
    }
    if (labels == "vectors") return fp.texts;
    // Numbers from 1: the generators first, in order (x 1, y 2, z 3), then
    // the others in the order found.
    out.assign(static_cast<size_t>(fp.size()), "");
    int next = 1;
    for (int g : fp.generators)
        if (out[g].empty()) out[g] = std::to_string(next++);
    for (int i = 0; i < fp.size(); ++i)
        if (out[i].empty()) out[i] = std::to_string(next++);
    return out;
}

Diagram freediagram(const FreeInput& in, const FreeProduct& fp, const std::string& labels, std::string& caption) {
    Diagram d;
    d.boxes = labels != "index";
    d.marks.assign(fp.size(), 0);
    d.xlabels.assign(fp.size(), "");
    d.labels = freelabels(in, fp, labels);
    for (int a : fp.atoms) d.marks[a] = 2;
    for (int c : fp.coatoms) d.marks[c] = 2;
    const auto names = lat::generatornames(static_cast<int>(fp.generators.size()));
    for (size_t g = 0; g < names.size(); ++g) {
        const int e = fp.generators[g];
        d.marks[e] = 1;
        // A term label of a generator is its name already (and when two
        // generators are one element, the other one's name goes beside it).
        if (d.labels[e] == names[g]) continue;
        d.xlabels[e] += d.xlabels[e].empty() ? names[g] : "=" + names[g];
    }
    d.covers = fp.covers;
    // SVG titles: the vector and a shortest term.
    const std::vector<std::string> terms = labels == "terms" ? d.labels : freelabels(in, fp, "terms");
    for (int e = 0; e < fp.size(); ++e)
        d.titles.push_back((labels == "index" ? d.labels[e] + ": " : "") + lat::utf8name(fp.texts[e]) + " = " + terms[e]);
    placediagram(d, fp.generators);
    const bool three = names.size() == 3;
    auto count = [](size_t n, const char* noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); };
    const std::string gens = three ? "x, y, z" : count(names.size(), "generator");
    caption = "L generated by " + gens + " in a product of " + count(in.factors.size(), "factor") + ": " +
              count(fp.size(), "element") + ", " + count(fp.atoms.size(), "atom") + ", " +
              count(fp.coatoms.size(), "coatom") + "\n";
    const std::string orange = three ? "orange: x, y, z" : "orange: the generators";
    caption += labels == "index" ? orange + "; blue: atoms and coatoms; numbers: the generators first, then "
                                            "the order found; each row one height"
                                 : orange + "; blue: atoms and coatoms; each row one height";
    return d;
}

// The places of the elements in the JSON layout (formats/latticejson.h),
// 0 the least and n - 1 the greatest: a linear extension of the order given
// by its covering pairs, the elements by their heights (the longest chain
// below them; a < b gives a lower height), in their own order within a
// height. Returns the element at each place.
std::vector<int> byheight(int n, const std::vector<std::pair<int, int>>& covers) {
    std::vector<std::vector<int>> upper(n);
    std::vector<int> waiting(n, 0), height(n, 0), order;
    for (auto [a, b] : covers) upper[a].push_back(b), ++waiting[b];
    for (int e = 0; e < n; ++e)
        if (waiting[e] == 0) order.push_back(e);
    for (size_t k = 0; k < order.size(); ++k)
        for (int b : upper[order[k]]) {
            height[b] = std::max(height[b], height[order[k]] + 1);
            if (--waiting[b] == 0) order.push_back(b);
        }
    std::vector<int> at(n);
    for (int e = 0; e < n; ++e) at[e] = e;
    std::stable_sort(at.begin(), at.end(), [&](int a, int b) { return height[a] < height[b]; });
    return at;
}

// The covering pairs renumbered by place, in order of the lower element,
// then the upper.
nlohmann::ordered_json placedcovers(const std::vector<std::pair<int, int>>& covers, const std::vector<int>& place) {
    std::vector<std::pair<int, int>> placed;
    for (auto [a, b] : covers) placed.emplace_back(place[a], place[b]);
    std::sort(placed.begin(), placed.end());
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (auto [a, b] : placed) out.push_back({a, b});
    return out;
}

// L as one line of the JSON layout (formats/latticejson.h), named by its
// vectors, the elements by height (byheight). As the places are a linear
// extension, a ∨ b is the lowest place of the common up-set of a and b, and
// a ∧ b the highest of their common down-set: the up-sets and down-sets are
// bit rows closed along the covering pairs, and the join and meet tables,
// n² places each, are written a row at a time, not held as JSON values.
void writefreejson(const std::string& path, const FreeProduct& fp) {
    const int n = fp.size();
    const std::vector<int> at = byheight(n, fp.covers);
    std::vector<int> place(n);
    for (int p = 0; p < n; ++p) place[at[p]] = p;
    std::vector<std::vector<int>> uppers(n), lowers(n);  // by place
    for (auto [a, b] : fp.covers) uppers[place[a]].push_back(place[b]), lowers[place[b]].push_back(place[a]);
    const size_t words = (static_cast<size_t>(n) + 63) / 64;
    std::vector<uint64_t> up(static_cast<size_t>(n) * words, 0), down(up.size(), 0);
    auto row = [&](std::vector<uint64_t>& sets, int p) { return sets.data() + static_cast<size_t>(p) * words; };
    for (int p = n; p-- > 0;) {
        row(up, p)[p / 64] |= uint64_t{1} << (p % 64);
        for (int q : uppers[p])
            for (size_t w = 0; w < words; ++w) row(up, p)[w] |= row(up, q)[w];
    }
    for (int p = 0; p < n; ++p) {
        row(down, p)[p / 64] |= uint64_t{1} << (p % 64);
        for (int q : lowers[p])
            for (size_t w = 0; w < words; ++w) row(down, p)[w] |= row(down, q)[w];
    }
    auto join = [&](int a, int b) {
        const uint64_t *ra = row(up, a), *rb = row(up, b);
        for (size_t w = static_cast<size_t>(std::max(a, b)) / 64;; ++w)
            if (const uint64_t c = ra[w] & rb[w]) return static_cast<int>(w * 64) + std::countr_zero(c);
    };
    auto meet = [&](int a, int b) {
        const uint64_t *ra = row(down, a), *rb = row(down, b);
        for (size_t w = static_cast<size_t>(std::min(a, b)) / 64;; --w)
            if (const uint64_t c = ra[w] & rb[w]) return static_cast<int>(w * 64) + 63 - std::countl_zero(c);
    };
    nlohmann::ordered_json head;
    head["name"] = "L";
    head["size"] = n;
    auto& elements = head["elements"] = nlohmann::ordered_json::array();
    for (int p = 0; p < n; ++p) elements.push_back(lat::utf8name(fp.texts[at[p]]));
    head["covers"] = placedcovers(fp.covers, place);
    std::string text = head.dump();
    text.pop_back();  // the closing brace; the tables follow
    platform::OutputFile out(path);
    out.write(text);
    std::string line;
    char digits[16];
    for (const bool joins : {true, false}) {
        out.write(joins ? ",\"join\":[" : "],\"meet\":[");
        for (int a = 0; a < n; ++a) {
            line = a ? ",[" : "[";
            for (int b = 0; b < n; ++b) {
                if (b) line += ',';
                const auto end = std::to_chars(digits, digits + sizeof digits, joins ? join(a, b) : meet(a, b)).ptr;
                line.append(digits, end);
            }
            line += ']';
            out.write(line);
        }
    }
    out.write("]}\n");
    out.commit();
}

// The lattices among the posets as JSON, one object a line.
void writejson(const std::string& path, const std::vector<nlohmann::ordered_json>& objects) {
    platform::OutputFile out(path);
    for (const auto& j : objects) out.line(j.dump());
    out.commit();
}

// Each poset that is a lattice, its elements in their order in the file
// when that begins with the least and ends with the greatest (a lattice
// table file's always does), else by height (byheight): a poset file may
// list them in any order.
std::vector<nlohmann::ordered_json> posetsjson(const std::vector<lat::Poset>& posets) {
    std::vector<nlohmann::ordered_json> out;
    for (const lat::Poset& p : posets) {
        const int n = static_cast<int>(p.names.size());
        const lat::Set all = n == 64 ? ~lat::Set{0} : lat::bit(n) - 1;
        const bool inplace = n > 0 && p.up[0] == all && std::all_of(p.up.begin(), p.up.end(), [&](lat::Set s) {
            return lat::has(s, n - 1);
        });
        std::vector<int> at(n);
        for (int e = 0; e < n; ++e) at[e] = e;
        if (!inplace) at = byheight(n, p.covers());
        std::vector<int> place(n);
        for (int q = 0; q < n; ++q) place[at[q]] = q;
        std::vector<lat::Set> up(n, 0);
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (lat::has(p.up[a], b)) up[place[a]] |= lat::bit(place[b]);
        lat::Lattice l;
        l.name = p.name;
        for (int q = 0; q < n; ++q) l.names.push_back(p.names[at[q]]);
        if (!p.islattice || !lat::fromorder(up, l))
            platform::badinputend(p.name + " is not a lattice; JSON is written for lattices (draw it as a picture)");
        out.push_back(lat::latticejson(l));
    }
    return out;
}

// True when the file name ends in ext (compared without case).
bool endsin(const std::string& path, const std::string& ext) {
    if (path.size() <= ext.size()) return false;
    for (size_t k = 0; k < ext.size(); ++k) {
        char c = path[path.size() - ext.size() + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[k]) return false;
    }
    return true;
}

// The layout of the page: by height and forces (hasselayout.h), with the
// depth, so that the page can turn it about the vertical axis.
void pagelayout(PagePoset& q, const std::vector<int>& spread = {}) {
    const HasseLayout L = hasselayout(static_cast<int>(q.names.size()), q.covers, spread);
    q.at.clear();
    for (size_t e = 0; e < q.names.size(); ++e) q.at.emplace_back(L.x[e], L.y[e]);
    q.z = L.z;
    q.turn = L.turn;
}

// The posets as they go into the page.
std::vector<PagePoset> pageposets(const std::vector<lat::Poset>& posets) {
    std::vector<PagePoset> out;
    for (const lat::Poset& p : posets) {
        PagePoset q;
        q.name = lat::utf8name(p.name);
        q.islattice = p.islattice;
        for (const std::string& name : p.names) q.names.push_back(lat::utf8name(name));
        q.covers = p.covers();
        pagelayout(q);
        out.push_back(std::move(q));
    }
    return out;
}

// L of --free for the page: named by its vectors, with a shortest term of
// every element.
PagePoset pagefree(const FreeInput& in, const FreeProduct& fp) {
    PagePoset q;
    const auto names = lat::generatornames(static_cast<int>(fp.generators.size()));
    q.name = "L generated by ";
    for (size_t g = 0; g < names.size(); ++g) q.name += (g ? ", " : "") + names[g];
    for (const std::string& t : fp.texts) q.names.push_back(lat::utf8name(t));
    q.terms = freelabels(in, fp, "terms");
    for (size_t g = 0; g < names.size(); ++g) q.generators.emplace_back(fp.generators[g], names[g]);
    q.covers = fp.covers;
    // The factors by lattice, in the order they first appear.
    std::vector<std::pair<int, int>> counts;
    for (const lat::Factor& f : in.factors) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == f.lat; });
        if (it == counts.end()) counts.emplace_back(f.lat, 1);
        else ++it->second;
    }
    q.about = "in a product of " + std::to_string(in.factors.size()) + " factors: ";
    for (size_t k = 0; k < counts.size(); ++k)
        q.about += (k ? ", " : "") + lat::utf8name(in.ls[counts[k].first].name) +
                   (counts[k].second > 1 ? " \u00d7 " + std::to_string(counts[k].second) : "");
    pagelayout(q, fp.generators);
    return q;
}

// The most elements of an L that latkit hasse builds: on a page, in Graphviz's
// source (.dot) or as JSON. Its covering pairs are found by comparing every
// pair of elements, and the JSON's join and meet tables have n² places each
// (at 10,000 elements some 10^8 pairs, a JSON file of about a gigabyte).
// A picture laid out by Graphviz shows at most maxpicture.
constexpr int maxbuilt = 10000;

// |L| counted first by the pairwise engine (stopping past limit), so that
// an L too large is refused with the reason its output has, before it is
// built.
void checkfreesize(const FreeInput& in, int limit, const std::string& why) {
    if (in.factors.empty()) return;
    const lat::PairwiseProduct product(in.ls, in.factors);
    lat::PairwiseProduct::Scratch scratch;
    std::vector<int> all(in.factors.size());
    for (size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
    if (product.count(all, static_cast<uint64_t>(limit) + 1, scratch) > static_cast<uint64_t>(limit))
        platform::badinputend("L has more than " + withcommas(static_cast<uint64_t>(limit)) + " elements, " + why);
}

void runhasse(const HasseOptions& o) {
    const bool jsonname = endsin(o.out, ".json"), htmlname = endsin(o.out, ".html") || endsin(o.out, ".htm");
    const bool json = o.format == "json" || (o.format.empty() && jsonname);
    const bool html = o.format == "html" || (o.format.empty() && htmlname);
    std::optional<Format> format = json || html ? std::optional<Format>(Format::dot)
                                   : o.format.empty() ? formatoffile(o.out) : formatnamed(o.format);
    if (!format)
        platform::badinputend("cannot tell the picture format from \"" + o.out +
                              "\": name it .svg, .png, .pdf, .dot, .html or .json, or give --format");
    if (o.labelsgiven && !o.free) platform::badinputend("--labels is for the lattice L of --free");
    if (o.labelsgiven && html) platform::badinputend("--labels is for pictures; the page shows vectors and terms");
    // A format that the file's own extension contradicts is a slip.
    if (!o.format.empty() && o.out.find('.') != std::string::npos) {
        const std::optional<Format> named = formatoffile(o.out);
        if ((named || jsonname || htmlname) &&
            (jsonname != json || htmlname != html || (named && !json && !html && named != format)))
            platform::badinputend("--format " + o.format + " and the file name " + o.out + " disagree");
    }
    // The picture never replaces an input.
    for (const std::string& in : o.args)
        if (in == o.out || platform::samefile(in, o.out))
            platform::badinputend("-o " + o.out + " names an input file; the picture would replace it");
    std::vector<Diagram> diagrams;
    std::string caption;
    if (o.free) {
        const FreeInput in = readfreeinput(o.args);
        // varnel's workspace holds three generators; more are closed by
        // their shortest terms.
        const bool laidout = !json && !html && *format != Format::dot;
        const int limit = laidout ? maxpicture : maxbuilt;
        checkfreesize(in, limit,
                      laidout ? "more than a picture laid out by Graphviz shows (.dot, .json and .html take up to " +
                                    withcommas(static_cast<uint64_t>(maxbuilt)) + ")"
                              : "the most that latkit hasse builds (it compares every pair of elements, and JSON holds "
                                "tables of n² places)");
        const FreeProduct fp = in.factors[0].generators() == 3 ? buildfreeproduct(in.ls, in.factors, limit)
                                                               : buildfreeclosure(in.ls, in.factors, limit);
        if (json) return writefreejson(o.out, fp);
        if (html) return writehassepage(o.out, {pagefree(in, fp)});
        diagrams.push_back(freediagram(in, fp, o.labels, caption));
    } else {
        const auto posets = chosenposets(o.args[0], std::vector<std::string>(o.args.begin() + 1, o.args.end()));
        if (json) return writejson(o.out, posetsjson(posets));
        if (html) return writehassepage(o.out, pageposets(posets));
        diagrams = posetdiagrams(posets);
        if (diagrams.size() == 1) caption = diagrams[0].title;
    }
    writepicture(o.out, diagrams, caption, *format, o.width);
}

}  // namespace

void addhasse(CLI::App& app) {
    auto o = std::make_shared<HasseOptions>();
    CLI::App* sub = app.add_subcommand(
        "hasse",
        "Hasse diagrams (Graphviz) of the lattices of a lattice table file or the posets of a poset file, "
        "or with --free of the lattice L that x, y, z generate in a direct product");
    sub->add_option("files", o->args,
                    "FILE [NAME...]: a lattice table file or a poset file, and the lattices or posets to draw "
                    "(all when none is named); with --free: LATFILE ASSIGNFILE, or a folder DIR holding "
                    "lattices.txt and assign.txt")
        ->required();
    sub->add_option("-o,--output", o->out,
                    "the picture file, or the page for a web browser (.html); its extension names the format")
        ->required();
    sub->add_option("--format", o->format,
                    "svg, png, pdf, dot (the Graphviz source, without layout), html (a page for a web browser: "
                    "find elements by name or term, see what lies above and below them) or json (the lattices themselves, "
                    "one JSON object a line: name, size, elements (0 the least, size - 1 the greatest), covers, join, "
                    "meet)")
        ->check(CLI::IsMember({"svg", "png", "pdf", "dot", "html", "json"}));
    sub->add_flag("--free", o->free,
                  "draw the lattice L generated by x, y, z, as varnel builds it (with N generators: closed by "
                  "shortest terms, numbered in the order found)");
    sub->add_option("--width", o->width,
                    "the widest picture in pixels (default " + std::to_string(defaultwidth) +
                        "): many lattices are set in a grid, a wider one is scaled down")
        ->check(CLI::Range(200, 100000));
    CLI::Option* labels =
        sub->add_option("--labels", o->labels,
                        "with --free: index (varnel's order of discovery, from 1), vectors (element names) or "
                        "terms (a shortest term in x, y, z: the generators have length 1, x ∨ y length 3)")
            ->check(CLI::IsMember({"index", "vectors", "terms"}));
    sub->callback([o, labels] {
        o->labelsgiven = labels->count() > 0;
        runhasse(*o);
    });
}

}  // namespace latkit
