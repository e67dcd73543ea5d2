// latkit hasse: the pictures hold one node per element and one edge per
// covering pair, counted here from the order (by the definition: a < b with
// no c strictly between) and, for the lattice L of --free, from L computed
// here by a plain closure of its own, not by varnel's; the SVG is well-formed
// XML; the errors end with one line on standard error and their exit codes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/runner.h"
#include "formats/assignfile.h"
#include "formats/tablefile.h"
#include "formats/posetfile.h"

namespace {

// Lines with CR LF ends, as the lattice tools write them.
void writelines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    lttest::writefile(path, text);
}

}  // namespace

namespace {

using lttest::run;
using lttest::TempDir;

const std::string latkit = LATKIT_EXE;
const std::string fixtures = LT_FIXTURES;
const std::string bench = LT_BENCH_INPUTS;
const std::string posetfile = fixtures + "/latkit/hasse_posets.txt";

// What an SVG picture holds: its node and edge groups, and the texts of each
// node group.
struct Svg {
    bool wellformed = false;
    int nodes = 0, edges = 0, clusters = 0;
    std::vector<std::vector<std::string>> nodetexts;
};

std::string unescape(std::string s) {
    for (auto [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                            {"&#39;", "'"}, {"&amp;", "&"}}) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    return s;
}

// A small XML reader: elements must nest and close in order; comments,
// declarations and the doctype are passed over.
Svg readsvg(const std::string& text) {
    Svg svg;
    std::vector<std::string> open;
    std::vector<std::string> groupclass;  // the class of each open <g>
    bool innode = false, intext = false;
    size_t at = 0;
    while (true) {
        const size_t lt = text.find('<', at);
        if (lt == std::string::npos) break;
        if (intext && innode) svg.nodetexts.back().push_back(unescape(text.substr(at, lt - at)));
        if (text.compare(lt, 4, "<!--") == 0) {
            const size_t end = text.find("-->", lt);
            if (end == std::string::npos) return svg;
            at = end + 3;
            continue;
        }
        const size_t gt = text.find('>', lt);
        if (gt == std::string::npos) return svg;
        const std::string tag = text.substr(lt + 1, gt - lt - 1);
        at = gt + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            const std::string name = tag.substr(1);
            if (open.empty() || open.back() != name) return svg;
            open.pop_back();
            if (name == "g") {
                if (groupclass.back() == "node") innode = false;
                groupclass.pop_back();
            }
            if (name == "text") intext = false;
            continue;
        }
        const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        const bool selfclosing = tag.back() == '/';
        if (name == "g") {
            std::string cls;
            const size_t c = tag.find("class=\"");
            if (c != std::string::npos) cls = tag.substr(c + 7, tag.find('"', c + 7) - c - 7);
            if (cls == "node") {
                ++svg.nodes;
                innode = true;
                svg.nodetexts.emplace_back();
            }
            if (cls == "edge") ++svg.edges;
            if (cls == "cluster") ++svg.clusters;
            if (!selfclosing) groupclass.push_back(cls);
        }
        if (name == "text" && !selfclosing) intext = true;
        if (!selfclosing) open.push_back(name);
    }
    svg.wellformed = open.empty() && svg.nodes + svg.edges > 0;
    return svg;
}

// xmllint's verdict when it is installed (CI installs it), true otherwise.
bool xmllintaccepts(const std::string& path, const std::string& dir) {
    const char* pathvar = std::getenv("PATH");
    std::istringstream dirs(pathvar ? pathvar : "/usr/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::string exe = d + "/xmllint";
        if (std::filesystem::exists(exe)) return run(exe, {"--noout", path}, dir).exitcode == 0;
    }
    return true;
}

// The covering pairs of an order given by leq over n elements, by the
// definition.
template <class Leq>
int coveringpairs(int n, Leq leq) {
    int count = 0;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            if (a == b || !leq(a, b)) continue;
            bool between = false;
            for (int c = 0; c < n && !between; ++c) between = c != a && c != b && leq(a, c) && leq(c, b);
            if (!between) ++count;
        }
    return count;
}

int coveringpairs(const lat::Poset& p) {
    return coveringpairs(p.n, [&](int a, int b) { return p.leq(a, b); });
}

// Runs latkit hasse with args in dir and reads the SVG it wrote to out.svg.
Svg drawn(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "hasse");
    args.insert(args.end(), {"-o", "out.svg"});
    const auto r = run(latkit, args, dir.path());
    EXPECT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Svg svg = readsvg(dir.read("out.svg"));
    EXPECT_TRUE(svg.wellformed);
    EXPECT_TRUE(xmllintaccepts(dir.file("out.svg"), dir.path()));
    return svg;
}

// The nodes and edges of diagram d of a picture: latkit gives the group of
// element E of diagram d the id "pD_E", and that of a covering pair
// "pD_A-pD_B".
std::pair<int, int> nodesandedges(const std::string& svg, int d) {
    const std::regex node("<g id=\"p" + std::to_string(d) + "_[0-9]+\" class=\"node\">");
    const std::regex edge("<g id=\"p" + std::to_string(d) + "_[0-9]+&#45;p" + std::to_string(d) + "_[0-9]+\" class=\"edge\">");
    auto count = [&](const std::regex& re) {
        return static_cast<int>(std::distance(std::sregex_iterator(svg.begin(), svg.end(), re), std::sregex_iterator()));
    };
    return {count(node), count(edge)};
}

TEST(HasseCommand, EachPosetAndLatticeHasANodePerElementAndAnEdgePerCoveringPair) {
    TempDir dir;
    const auto posets = lat::readposetfile(posetfile);
    // The lattices among them, also as a lattice table file.
    std::vector<lat::Lattice> lattices;
    std::vector<const lat::Poset*> latticeposets;
    for (const auto& p : posets) {
        lat::Lattice l;
        if (p.islattice && lat::fromorder(p.up, l)) {
            l.name = p.name;
            l.names = p.names;
            lattices.push_back(l);
            latticeposets.push_back(&p);
        }
    }
    ASSERT_EQ(lattices.size(), 5u);
    writelines(dir.file("table.txt"), lat::tablefilelines(lattices));
    for (const auto& [file, drawnposets] :
         {std::pair{posetfile, [&] {
              std::vector<const lat::Poset*> all;
              for (const auto& p : posets) all.push_back(&p);
              return all;
          }()},
          {dir.file("table.txt"), latticeposets}}) {
        drawn(dir, {file});
        const std::string svg = dir.read("out.svg");
        for (size_t d = 0; d < drawnposets.size(); ++d) {
            const lat::Poset& p = *drawnposets[d];
            EXPECT_EQ(nodesandedges(svg, static_cast<int>(d)), std::pair(p.n, coveringpairs(p))) << file << " " << p.name;
        }
    }
    // One poset alone: no frame, its name under it.
    const Svg one = drawn(dir, {posetfile, "Bowtie"});
    EXPECT_EQ(one.nodes, 6);
    EXPECT_EQ(one.edges, 8);
    EXPECT_EQ(one.clusters, 0);
}

TEST(HasseCommand, WithoutNamesEveryPosetIsDrawnInAFrameOfItsOwn) {
    TempDir dir;
    const auto posets = lat::readposetfile(posetfile);
    int nodes = 0, edges = 0;
    for (const auto& p : posets) {
        nodes += p.n;
        edges += coveringpairs(p);
    }
    const Svg all = drawn(dir, {posetfile});
    EXPECT_EQ(all.nodes, nodes);
    EXPECT_EQ(all.edges, edges);
    EXPECT_EQ(all.clusters, static_cast<int>(posets.size()));
    const std::string text = dir.read("out.svg");
    EXPECT_NE(text.find(">Bowtie (not a lattice)<"), std::string::npos);
    EXPECT_NE(text.find(">V (not a lattice)<"), std::string::npos);
    EXPECT_NE(text.find(">N5<"), std::string::npos);
    // Names pick posets in the order given.
    const Svg two = drawn(dir, {posetfile, "N5", "C3"});
    EXPECT_EQ(two.nodes, 8);
    EXPECT_EQ(two.edges, 5 + 2);
    EXPECT_EQ(two.clusters, 2);
}

// L generated by x, y, z, computed by closing {x, y, z} under componentwise
// meet and join until nothing new appears.
struct Closure {
    std::set<std::vector<int>> elems;
    std::set<std::string> texts;
    int covers = 0;
};

Closure closure(const std::string& folder) {
    const auto ls = lat::readtablefile(folder + "/lattices.txt");
    const auto fs = lat::readassignments(folder + "/assign.txt", ls).factors;
    Closure c;
    std::vector<int> x, y, z;
    for (const auto& f : fs) {
        x.push_back(f.x);
        y.push_back(f.y);
        z.push_back(f.z);
    }
    c.elems = {x, y, z};
    for (bool grew = true; grew;) {
        grew = false;
        const std::vector<std::vector<int>> now(c.elems.begin(), c.elems.end());
        for (const auto& a : now)
            for (const auto& b : now) {
                std::vector<int> m(fs.size()), j(fs.size());
                for (size_t k = 0; k < fs.size(); ++k) {
                    m[k] = ls[fs[k].lat].m(a[k], b[k]);
                    j[k] = ls[fs[k].lat].j(a[k], b[k]);
                }
                grew |= c.elems.insert(m).second;
                grew |= c.elems.insert(j).second;
            }
    }
    const std::vector<std::vector<int>> v(c.elems.begin(), c.elems.end());
    c.covers = coveringpairs(static_cast<int>(v.size()), [&](int a, int b) {
        for (size_t k = 0; k < fs.size(); ++k)
            if (!ls[fs[k].lat].leq(v[a][k], v[b][k])) return false;
        return true;
    });
    for (const auto& e : v) {
        std::string t = "[";
        for (size_t k = 0; k < fs.size(); ++k) t += (k ? "," : "") + ls[fs[k].lat].names[e[k]];
        c.texts.insert(t + "]");
    }
    return c;
}

TEST(HasseCommand, FreeLatticesOfTheBenchmarkInputs) {
    TempDir dir;
    for (auto [name, size] : {std::pair{"fd3", 18}, {"fm3", 28}, {"fn5", 99}}) {
        const std::string folder = bench + "/" + name;
        const Closure c = closure(folder);
        ASSERT_EQ(static_cast<int>(c.elems.size()), size) << name;

        // Numbered nodes: 1 .. |L|, x, y, z in one colour, the three atoms
        // and three coatoms in another.
        const Svg byindex = drawn(dir, {"--free", folder});
        EXPECT_EQ(byindex.nodes, size) << name;
        EXPECT_EQ(byindex.edges, c.covers) << name;
        std::set<std::string> numbers, expected;
        for (const auto& texts : byindex.nodetexts)
            for (const auto& t : texts)
                if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) numbers.insert(t);
        for (int i = 1; i <= size; ++i) expected.insert(std::to_string(i));
        EXPECT_EQ(numbers, expected) << name;
        const std::string text = dir.read("out.svg");
        auto count = [&](const std::string& s) {
            int n = 0;
            for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count("fill=\"#f6b26b\""), 3) << name;
        EXPECT_EQ(count("fill=\"#9fc5e8\""), 6) << name;

        // Vector labels: exactly the vectors of L.
        const Svg byvector = drawn(dir, {"--free", folder + "/lattices.txt", folder + "/assign.txt", "--labels",
                                         "vectors"});
        EXPECT_EQ(byvector.edges, c.covers) << name;
        std::set<std::string> vectors;
        for (const auto& texts : byvector.nodetexts)
            for (const auto& t : texts)
                if (!t.empty() && t[0] == '[') vectors.insert(t);
        EXPECT_EQ(vectors, c.texts) << name;
    }
}

// With term labels a generator's mark holds its name, which is not written
// beside it again; the caption under the picture is whole (names are cut,
// captions are not).
TEST(HasseCommand, TermLabelsNameEachGeneratorOnceAndTheCaptionIsWhole) {
    TempDir dir;
    const Svg svg = drawn(dir, {"--free", bench + "/fd3", "--labels", "terms"});
    std::map<std::string, int> seen;
    for (const auto& texts : svg.nodetexts)
        for (const auto& t : texts) ++seen[t];
    for (const char* g : {"x", "y", "z"}) EXPECT_EQ(seen[g], 1) << g;
    const std::string text = unescape(dir.read("out.svg"));
    EXPECT_NE(text.find("in a product of 6 factors: 18 elements, 3 atoms, 3 coatoms"), std::string::npos);
    EXPECT_EQ(text.find("..."), std::string::npos);
}

TEST(HasseCommand, FormatFromTheFileNameOrTheOption) {
    TempDir dir;
    const std::string f = bench + "/fd3";
    struct Case {
        std::vector<std::string> args;
        std::string file, head;
    } cases[] = {
        {{"-o", "a.png"}, "a.png", "\x89PNG"},
        {{"-o", "a.pdf"}, "a.pdf", "%PDF"},
        {{"-o", "a.dot"}, "a.dot", "digraph"},
        {{"-o", "a.SVG"}, "a.SVG", "<?xml"},
        {{"-o", "b.picture", "--format", "svg"}, "b.picture", "<?xml"},
        {{"-o", "c.json"}, "c.json", "{\"name\":\"L\",\"size\":18,"},
        {{"-o", "d.html"}, "d.html", "<!DOCTYPE html>"},
        {{"-o", "e.HTM"}, "e.HTM", "<!DOCTYPE html>"},
        {{"-o", "f.page", "--format", "html"}, "f.page", "<!DOCTYPE html>"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"hasse", "--free", f};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(latkit, args, dir.path());
        EXPECT_EQ(r.exitcode, 0) << c.file << r.err;
        EXPECT_EQ(dir.read(c.file).rfind(c.head, 0), 0u) << c.file;
    }
    const std::string dot = dir.read("a.dot");
    // The Graphviz source holds latkit's places and straight edges.
    EXPECT_NE(dot.find("pos=\""), std::string::npos);
    EXPECT_NE(dot.find("splines=line"), std::string::npos);
    EXPECT_NE(dot.find("dir=none"), std::string::npos);
}

// The JSON layout by its definition: the order read off the join table (a
// below or at b when a ∨ b = b) is the one of the meet table, 0 is the least
// element and size - 1 the greatest, and "covers" are the covering pairs of
// that order, in order of the lower element, then the upper. By height:
// also a place below another is smaller (the places are a linear
// extension).
void expectlayout(const nlohmann::json& j, const std::string& what, bool byheight) {
    const int n = j["size"];
    ASSERT_EQ(j["elements"].size(), static_cast<size_t>(n)) << what;
    std::vector<std::vector<int>> join(n), meet(n);
    for (int a = 0; a < n; ++a) {
        join[a] = j["join"][a].get<std::vector<int>>();
        meet[a] = j["meet"][a].get<std::vector<int>>();
    }
    auto leq = [&](int a, int b) { return join[a][b] == b; };
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            EXPECT_EQ(leq(a, b), meet[a][b] == a) << what << ": " << a << ", " << b;
            if (byheight && leq(a, b)) {
                EXPECT_LE(a, b) << what;
            }
        }
    for (int b = 0; b < n; ++b) {
        EXPECT_TRUE(leq(0, b)) << what << ": 0 is not below " << b;
        EXPECT_TRUE(leq(b, n - 1)) << what << ": " << b << " is not below " << n - 1;
    }
    std::vector<std::pair<int, int>> covers;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            if (a == b || !leq(a, b)) continue;
            bool between = false;
            for (int c = 0; c < n && !between; ++c) between = c != a && c != b && leq(a, c) && leq(c, b);
            if (!between) covers.emplace_back(a, b);
        }
    const auto written = j["covers"].get<std::vector<std::pair<int, int>>>();
    EXPECT_EQ(written, covers) << what;
}

// hasse -o FILE.json numbers the elements as the JSON layout says (0 the
// least, size - 1 the greatest), for L of --free (found in varnel's order
// of discovery, least element not first) and for a poset file that lists
// the greatest element first; the names go with their elements.
TEST(HasseCommand, JsonPlacesTheLeastFirstAndTheGreatestLast) {
    TempDir dir;
    for (const std::string name : {"fd3", "fn5"}) {
        const std::string folder = bench + "/" + name;
        const auto r = run(latkit, {"hasse", "--free", folder, "-o", "l.json"}, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        const auto j = nlohmann::json::parse(dir.read("l.json"));
        expectlayout(j, name, true);
        // The elements are L's vectors, and join and meet are componentwise.
        const auto ls = lat::readtablefile(folder + "/lattices.txt");
        const auto fs = lat::readassignments(folder + "/assign.txt", ls).factors;
        std::map<std::string, std::vector<int>> vector;
        for (const auto& v : closure(folder).elems) {
            std::string t = "[";
            for (size_t k = 0; k < fs.size(); ++k) t += (k ? "," : "") + ls[fs[k].lat].names[v[k]];
            vector[t + "]"] = v;
        }
        const auto names = j["elements"].get<std::vector<std::string>>();
        ASSERT_EQ(names.size(), vector.size()) << name;
        for (size_t a = 0; a < names.size(); ++a)
            for (size_t b = 0; b < names.size(); ++b) {
                const auto &va = vector.at(names[a]), &vb = vector.at(names[b]);
                const auto &vj = vector.at(names[j["join"][a][b].get<size_t>()]),
                           &vm = vector.at(names[j["meet"][a][b].get<size_t>()]);
                for (size_t k = 0; k < fs.size(); ++k) {
                    EXPECT_EQ(vj[k], ls[fs[k].lat].j(va[k], vb[k])) << name;
                    EXPECT_EQ(vm[k], ls[fs[k].lat].m(va[k], vb[k])) << name;
                }
            }
    }
    // N5 and M3 with the greatest element listed first; N5 again in an
    // order that begins with the least and ends with the greatest, which
    // is kept.
    dir.write("topfirst.txt",
              "\\beginposet\n\\name\nN5\n\\size\n5\n\\elements\n1 c b a 0\n\\edges\n0-a 0-b a-c b-1 c-1\n\\endposet\n"
              "\\beginposet\n\\name\nM3\n\\size\n5\n\\elements\na 1 0 b c\n\\edges\n0-a 0-b 0-c a-1 b-1 c-1\n"
              "\\endposet\n\\beginposet\n\\name\nN5kept\n\\size\n5\n\\elements\n0 c a b 1\n\\edges\n0-a 0-b a-c b-1 "
              "c-1\n\\endposet\n\\enddata\n");
    const auto r = run(latkit, {"hasse", "topfirst.txt", "-o", "p.json"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    const std::string text = dir.read("p.json");
    const std::map<std::string, std::set<std::pair<std::string, std::string>>> edges = {
        {"N5", {{"0", "a"}, {"0", "b"}, {"a", "c"}, {"b", "1"}, {"c", "1"}}},
        {"M3", {{"0", "a"}, {"0", "b"}, {"0", "c"}, {"a", "1"}, {"b", "1"}, {"c", "1"}}},
        {"N5kept", {{"0", "a"}, {"0", "b"}, {"a", "c"}, {"b", "1"}, {"c", "1"}}}};
    int lines = 0;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++lines) {
        const auto j = nlohmann::json::parse(text.substr(at, text.find('\n', at) - at));
        const std::string name = j["name"];
        expectlayout(j, name, name != "N5kept");
        const auto names = j["elements"].get<std::vector<std::string>>();
        EXPECT_EQ(names.front(), "0") << name;
        EXPECT_EQ(names.back(), "1") << name;
        std::set<std::pair<std::string, std::string>> named;
        for (const auto& [a, b] : j["covers"].get<std::vector<std::pair<int, int>>>()) named.emplace(names[a], names[b]);
        EXPECT_EQ(named, edges.at(name)) << name;
        if (name == "N5kept") {
            EXPECT_EQ(names, (std::vector<std::string>{"0", "c", "a", "b", "1"}));
        }
    }
    EXPECT_EQ(lines, 3);
}

// The limits of L name what they are for: a picture laid out by Graphviz
// shows at most 2,000 elements; the page, the Graphviz source and JSON take
// up to 10,000 and need no picture (nor terms: FD(5), 7,579 elements, on
// five generators, as Graphviz's source).
TEST(HasseCommand, LargeLatticesAsJsonAndGraphvizSource) {
    TempDir dir;
    auto r = run(latkit, {"hasse", "--free", bench + "/small6", "-o", "s6.json"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    const std::string json = dir.read("s6.json");
    EXPECT_EQ(json.rfind("{\"name\":\"L\",\"size\":2603,\"elements\":[", 0), 0u);
    EXPECT_EQ(json.substr(json.size() - 4), "]]}\n");
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1);

    // FD(5): the 30 non-constant 0-1 vectors of five generators.
    std::string assign;
    for (int v = 1; v < 31; ++v) {
        assign += "\\lattice=C2 \\with";
        for (int g = 0; g < 5; ++g) assign += " x" + std::to_string(g + 1) + "=" + std::to_string((v >> g) & 1);
        assign += "\n";
    }
    dir.write("assign5.txt", assign + "% end\n");
    const std::string c2 = bench + "/fd3/lattices.txt";
    r = run(latkit, {"hasse", "--free", c2, "assign5.txt", "-o", "fd5.dot"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    const std::string dot = dir.read("fd5.dot");
    EXPECT_EQ(dot.rfind("digraph", 0), 0u);
    const std::regex edge("p0_[0-9]+ -> p0_[0-9]+");
    EXPECT_EQ(std::distance(std::sregex_iterator(dot.begin(), dot.end(), edge), std::sregex_iterator()), 35510);

    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{bench + "/small6", "-o", "a.svg"},
         "L has more than 2,000 elements, more than a picture laid out by Graphviz shows (.dot, .json and .html take "
         "up to 10,000)"},
        {{c2, "assign5.txt", "-o", "a.png"}, "L has more than 2,000 elements, more than a picture"},
        {{bench + "/small7", "-o", "a.json"}, "L has more than 10,000 elements, the most that latkit hasse builds"},
        {{bench + "/small7", "-o", "a.dot"}, "L has more than 10,000 elements, the most that latkit hasse builds"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args{"hasse", "--free"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = run(latkit, args, dir.path());
        EXPECT_EQ(r.exitcode, 1) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(dir.exists(c.args.back())) << c.args.back();
    }
}

TEST(HasseCommand, ErrorsEndWithOneLineAndTheirExitCode) {
    TempDir dir;
    dir.write("cycle.txt",
              "\\beginposet\n\\name\nP\n\\size\n3\n\\elements\n0 a 1\n\\edges\n0-a a-1 1-0\n\\endposet\n\\enddata\n");
    dir.write("unknown.txt",
              "\\beginposet\n\\name\nP\n\\size\n2\n\\elements\n0 1\n\\edges\n0-q\n\\endposet\n\\enddata\n");
    dir.write("size.txt", "\\beginposet\n\\name\nP\n\\size\nx3\n");
    // A chain of 21 elements: a lattice, but larger than varnel's factors.
    std::string elements = "0", edges;
    for (int i = 1; i < 21; ++i) {
        const std::string e = i == 20 ? "1" : "e" + std::to_string(i);
        edges += (i > 1 ? " " : "") + std::string(i == 1 ? "0" : "e" + std::to_string(i - 1)) + "-" + e;
        elements += " " + e;
    }
    dir.write("c21.txt", "\\beginposet\n\\name\nC21\n\\size\n21\n\\elements\n" + elements + "\n\\edges\n" + edges +
                             "\n\\endposet\n\\enddata\n");
    lat::Lattice c21;
    ASSERT_TRUE(lat::fromorder(lat::readposetfile(dir.file("c21.txt"))[0].up, c21));
    c21.name = "C21";
    c21.names = lat::readposetfile(dir.file("c21.txt"))[0].names;
    writelines(dir.file("c21table.txt"), lat::tablefilelines({c21}));
    dir.write("c21assign.txt", "\\lattice=C21 \\with x=e1 y=e2 z=e3\n% end\n");
    std::filesystem::create_directory(dir.file("empty"));

    const std::string fd3 = bench + "/fd3";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"missing.txt", "-o", "a.svg"}, 2, "cannot read missing.txt"},
        {{posetfile, "X", "-o", "a.svg"}, 1, "has no poset named \"X\""},
        {{fd3 + "/lattices.txt", "X", "-o", "a.svg"}, 1, "has no lattice named \"X\""},
        {{"cycle.txt", "-o", "a.svg"}, 1, "cycle.txt: Incorrect edges (antisymmetry is violated): P"},
        {{"unknown.txt", "-o", "a.svg"}, 1, "unknown.txt: Edge between unknown element(s) in P"},
        {{"size.txt", "-o", "a.svg"}, 1, "size.txt: Error: \"x3\" is not a valid integer"},
        {{posetfile, "-o", "a.txt"}, 1, "cannot tell the picture format"},
        {{posetfile, "-o", "nofolder/a.svg"}, 2, "cannot write nofolder/a.svg"},
        {{posetfile, "-o", "a.svg", "--labels", "vectors"}, 1, "--labels is for the lattice L of --free"},
        {{posetfile, "-o", "a.svg", "--format", "gif"}, 1, "--format"},
        {{posetfile, "-o", "a.png", "--format", "svg"}, 1, "--format svg and the file name a.png disagree"},
        {{posetfile, "-o", "a.html", "--format", "svg"}, 1, "--format svg and the file name a.html disagree"},
        {{posetfile, "-o", "a.svg", "--format", "html"}, 1, "--format html and the file name a.svg disagree"},
        {{"--free", fd3, "-o", "a.html", "--labels", "terms"}, 1, "--labels is for pictures"},
        {{posetfile, "-o", posetfile, "--format", "svg"}, 1, "names an input file"},
        {{posetfile}, 1, "--output is required"},
        {{"--free", fd3 + "/lattices.txt", "-o", "a.svg"}, 1, "--free takes a lattice table file"},
        {{"--free", "empty", "-o", "a.svg"}, 2, "cannot read empty/lattices.txt"},
        {{"--free", "nofolder", "-o", "a.svg"}, 2, "cannot read nofolder: no such file or folder"},
        {{"--free", fd3 + "/lattices.txt", fd3 + "/posets.txt", "-o", "a.svg"}, 1,
         "posets.txt:3: neither a factor line nor a constraint line"},
        {{"--free", "c21table.txt", "c21assign.txt", "-o", "a.svg"}, 1,
         "C21 has 21 elements; varnel's factors have at most 20"},
        {{"--free", bench + "/small6", "-o", "a.svg"}, 1, "L has more than 2,000 elements"},
        {{"--free", bench + "/small7", "-o", "a.html"}, 1, "L has more than 10,000 elements"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"hasse"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(latkit, args, dir.path());
        EXPECT_EQ(r.exitcode, c.code) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (r.err.find("Run with --help") != std::string::npos) continue;  // the command line's own messages
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
        for (const char* out : {"a.svg", "a.html"}) EXPECT_FALSE(dir.exists(out)) << c.message;
    }
}

}  // namespace
