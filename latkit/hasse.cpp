// latkit hasse: Hasse diagrams of the lattices of a lattice table file or
// the posets of a poset file, or of the lattice L that x, y, z generate in a
// direct product (--free), drawn by Graphviz, or as a page for a web browser
// (hassepage.h).
#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <unordered_map>

#include "formats/assignfile.h"
#include "formats/latticejson.h"
#include "formats/tablefile.h"
#include "formats/posetfile.h"
#include "lattice/equations/shortestterms.h"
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

// The lattice table file and the factors of --free.
struct FreeInput {
    std::vector<lat::Lattice> ls;
    std::vector<lat::Factor> factors;
};

FreeInput readfreeinput(const std::vector<std::string>& args) {
    std::string latpath, asgpath;
    if (args.size() == 2) {
        latpath = args[0];
        asgpath = args[1];
    } else if (args.size() == 1 && std::filesystem::is_directory(args[0])) {
        latpath = args[0] + "/lattices.txt";
        asgpath = args[0] + "/assign.txt";
    } else if (args.size() == 1 && !std::filesystem::exists(args[0])) {
        platform::fileend("cannot read " + args[0] + ": no such file or folder");
    } else {
        platform::badinputend("--free takes a lattice table file and an assignment file, or a folder that holds "
                              "lattices.txt and assign.txt");
    }
    FreeInput in;
    in.ls = lat::readtablefile(latpath);
    in.factors = lat::readassignments(asgpath, in.ls).factors;
    return in;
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
    d.utf8 = labels == "terms";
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

// L as one JSON object of the lattice layout (formats/latticejson.h): its
// elements in varnel's order of discovery, named by their vectors.
nlohmann::ordered_json freejson(const FreeInput& in, const FreeProduct& fp) {
    const int n = fp.size(), nf = static_cast<int>(in.factors.size());
    // The vectors by their bytes.
    std::unordered_map<std::string, int> index;
    for (int i = 0; i < n; ++i) index.emplace(std::string(fp.vectors[i].begin(), fp.vectors[i].end()), i);
    auto table = [&](bool join) {
        nlohmann::ordered_json t = nlohmann::ordered_json::array();
        std::string w(static_cast<size_t>(nf), '\0');
        for (int a = 0; a < n; ++a) {
            nlohmann::ordered_json row = nlohmann::ordered_json::array();
            for (int b = 0; b < n; ++b) {
                for (int k = 0; k < nf; ++k) {
                    const lat::Lattice& l = in.ls[in.factors[k].lat];
                    w[k] = static_cast<char>(join ? l.j(fp.vectors[a][k], fp.vectors[b][k])
                                                     : l.m(fp.vectors[a][k], fp.vectors[b][k]));
                }
                row.push_back(index.at(w));
            }
            t.push_back(std::move(row));
        }
        return t;
    };
    nlohmann::ordered_json j;
    j["name"] = "L";
    j["size"] = n;
    auto& elements = j["elements"] = nlohmann::ordered_json::array();
    for (const auto& t : fp.texts) elements.push_back(lat::utf8name(t));
    auto& covers = j["covers"] = nlohmann::ordered_json::array();
    for (auto [a, b] : fp.covers) covers.push_back({a, b});
    j["join"] = table(true);
    j["meet"] = table(false);
    return j;
}

// The lattices among the posets as JSON, one object a line.
void writejson(const std::string& path, const std::vector<nlohmann::ordered_json>& objects) {
    platform::OutputFile out(path);
    for (const auto& j : objects) out.line(j.dump());
    out.commit();
}

std::vector<nlohmann::ordered_json> posetsjson(const std::vector<lat::Poset>& posets) {
    std::vector<nlohmann::ordered_json> out;
    for (const lat::Poset& p : posets) {
        lat::Lattice l;
        if (!p.islattice || !lat::fromorder(p.up, l))
            platform::badinputend(p.name + " is not a lattice; JSON is written for lattices (draw it as a picture)");
        l.name = p.name;
        l.names = p.names;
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

// The most elements of an L drawn on a page (a picture shows fewer).
constexpr int maxpage = 10000;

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
        const int limit = html ? maxpage : maxpicture;
        auto build = [&] {
            return in.factors[0].generators() == 3 ? buildfreeproduct(in.ls, in.factors, limit)
                                                   : buildfreeclosure(in.ls, in.factors, limit);
        };
        // A picture too large to read: the page draws it.
        const FreeProduct fp = [&] {
            if (html || json) return build();
            try {
                return build();
            } catch (const platform::AbnormalEnd& e) {
                if (e.exitcode != 1 || e.message.find("too many") == std::string::npos) throw;
                throw platform::AbnormalEnd(1, e.message + "; -o FILE.html draws up to " +
                                                   withcommas(static_cast<uint64_t>(maxpage)) +
                                                   " as a page for a web browser");
            }
        }();
        if (json) return writejson(o.out, {freejson(in, fp)});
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
                    "one JSON object a line: name, size, elements, covers, join, meet)")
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
