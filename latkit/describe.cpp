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
#include "latkit/progressline.h"

namespace latkit {

namespace {

struct DescribeOptions {
    std::vector<std::string> args;
    std::vector<std::string> lattices;
    std::vector<std::string> properties;
    bool free = false;
    bool json = false;
    int sublattices = lat::numbersublattices;
};

// The most elements of an L that --free describes: its join and meet
// tables take 8 bytes a pair of elements (800 MB at this bound).
constexpr int maxdescribed = 10000;

// One lattice to describe, and what the heading says of it.
struct Described {
    lat::AnyLattice l;
    std::string about;
};

lat::AnyLattice fromlattice(const lat::Lattice& l) {
    lat::AnyLattice a = lat::anylattice(l);
    a.name = l.name;
    a.names = l.names;
    return a;
}

// The lattices of a file of JSON lattices (formats/latticejson.h): one
// object, an array of them, or one object a line.
std::vector<lat::AnyLattice> readjsonlattices(const std::string& path, const std::string& text) {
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
        const std::string where = path + ": lattice " + std::to_string(k + 1);
        if (!o.is_object() || !o.contains("join") || !o.contains("meet") || !o["join"].is_array() ||
            !o["meet"].is_array())
            platform::badinputend(where + " is not a lattice object (it needs \"join\" and \"meet\" tables)");
        const size_t n = o["join"].size();
        if (n == 0 || n > static_cast<size_t>(maxdescribed))
            platform::badinputend(where + " has " + std::to_string(n) + " elements; latkit describe takes 1 to " +
                                  withcommas(static_cast<uint64_t>(maxdescribed)));
        std::vector<uint32_t> join, meet;
        join.reserve(n * n);
        meet.reserve(n * n);
        for (const auto& [key, table] : {std::pair<const char*, std::vector<uint32_t>*>{"join", &join},
                                         std::pair<const char*, std::vector<uint32_t>*>{"meet", &meet}}) {
            const nlohmann::json& t = o[key];
            if (t.size() != n) platform::badinputend(where + ": the " + key + " table is not square");
            for (const auto& row : t) {
                if (!row.is_array() || row.size() != n)
                    platform::badinputend(where + ": the " + key + " table is not square");
                for (const auto& v : row) {
                    if (!v.is_number_unsigned() || v.get<uint64_t>() >= n)
                        platform::badinputend(where + ": the " + key + " table holds " + v.dump() +
                                              ", not an element number 0 to " + std::to_string(n - 1));
                    table->push_back(v.get<uint32_t>());
                }
            }
        }
        lat::AnyLattice a;
        if (!lat::anylattice(static_cast<int>(n), std::move(join), std::move(meet), a))
            platform::badinputend(where + ": the join and meet tables are not those of a lattice with element 0 "
                                          "least and " + std::to_string(n - 1) + " greatest");
        a.name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                              : "lattice " + std::to_string(k + 1);
        if (o.contains("elements") && o["elements"].is_array() && o["elements"].size() == n)
            for (const auto& e : o["elements"]) a.names.push_back(e.is_string() ? e.get<std::string>() : e.dump());
        out.push_back(std::move(a));
    }
    return out;
}

// The lattices of FILE with the names asked for (all of them when none).
std::vector<Described> chosen(const std::string& path, const std::vector<std::string>& names) {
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
    auto take = [&](const lat::AnyLattice& l) {
        if (l.n == 0) platform::badinputend(path + ": " + l.name + " is not a lattice");
        out.push_back({l, plural(static_cast<uint64_t>(l.n), "element")});
    };
    if (names.empty()) {
        for (const auto& l : all) take(l);
        return out;
    }
    for (const std::string& name : names) {
        auto it = std::find_if(all.begin(), all.end(), [&](const lat::AnyLattice& l) { return l.name == name; });
        if (it == all.end())
            platform::badinputend(path + " has no " + (json || table ? "lattice" : "poset") + " named \"" + name + "\"");
        take(*it);
    }
    return out;
}

// L of --free as a lattice: the elements renumbered in an order in which
// each comes after its lower covers (the least first, the greatest last),
// named by their vectors; a v b is the first element of that order above
// both, a ^ b the last below both.
Described freelattice(const std::vector<std::string>& args) {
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
    const std::vector<lat::Lattice> ls = lat::readtablefile(latpath);
    const std::vector<lat::Factor> factors = lat::readassignments(asgpath, ls).factors;
    FreeProduct fp;
    try {
        fp = factors.at(0).generators() == 3 ? buildfreeproduct(ls, factors, maxdescribed)
                                             : buildfreeclosure(ls, factors, maxdescribed);
    } catch (const platform::AbnormalEnd& e) {
        if (e.message.rfind("L has more than", 0) == 0 ||
            e.message.rfind("the generated sublattice has more than", 0) == 0)
            platform::badinputend("L has more than " + withcommas(static_cast<uint64_t>(maxdescribed)) +
                                  " elements; latkit describe takes at most that many");
        throw;
    }
    const int n = fp.size();
    std::vector<std::vector<int>> up(n), down(n);
    for (auto [a, b] : fp.covers) {
        up[a].push_back(b);
        down[b].push_back(a);
    }
    std::vector<int> waiting(n), order;
    for (int e = 0; e < n; ++e)
        if ((waiting[e] = static_cast<int>(down[e].size())) == 0) order.push_back(e);
    for (size_t k = 0; k < order.size(); ++k)
        for (int b : up[order[k]])
            if (--waiting[b] == 0) order.push_back(b);
    std::vector<int> pos(n);
    for (int k = 0; k < n; ++k) pos[order[k]] = k;
    lat::AnyLattice l;
    l.name = "L";
    l.n = n;
    l.upper.resize(n);
    l.lower.resize(n);
    for (int k = 0; k < n; ++k) {
        l.names.push_back(fp.texts[order[k]]);
        for (int b : up[order[k]]) l.upper[k].push_back(pos[b]);
        for (int a : down[order[k]]) l.lower[k].push_back(pos[a]);
        std::sort(l.upper[k].begin(), l.upper[k].end());
        std::sort(l.lower[k].begin(), l.lower[k].end());
    }
    // Up-sets and down-sets as rows of bits, by the new numbers.
    const size_t words = (static_cast<size_t>(n) + 63) / 64;
    std::vector<uint64_t> above(words * n, 0), below(words * n, 0);
    for (int k = n - 1; k >= 0; --k) {
        uint64_t* r = &above[words * k];
        r[k >> 6] |= uint64_t{1} << (k & 63);
        for (int b : l.upper[k])
            for (size_t w = 0; w < words; ++w) r[w] |= above[words * b + w];
    }
    for (int k = 0; k < n; ++k) {
        uint64_t* r = &below[words * k];
        r[k >> 6] |= uint64_t{1} << (k & 63);
        for (int a : l.lower[k])
            for (size_t w = 0; w < words; ++w) r[w] |= below[words * a + w];
    }
    l.join.assign(static_cast<size_t>(n) * n, 0);
    l.meet.assign(static_cast<size_t>(n) * n, 0);
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b) {
            const uint64_t *ua = &above[words * a], *ub = &above[words * b];
            uint32_t j = static_cast<uint32_t>(n - 1);
            for (size_t w = static_cast<size_t>(b) >> 6; w < words; ++w)
                if (const uint64_t both = ua[w] & ub[w]) {
                    j = static_cast<uint32_t>(w * 64 + std::countr_zero(both));
                    break;
                }
            const uint64_t *da = &below[words * a], *db = &below[words * b];
            uint32_t m = 0;
            for (size_t w = (static_cast<size_t>(a) >> 6) + 1; w-- > 0;)
                if (const uint64_t both = da[w] & db[w]) {
                    m = static_cast<uint32_t>(w * 64 + 63 - std::countl_zero(both));
                    break;
                }
            l.join[static_cast<size_t>(a) * n + b] = l.join[static_cast<size_t>(b) * n + a] = j;
            l.meet[static_cast<size_t>(a) * n + b] = l.meet[static_cast<size_t>(b) * n + a] = m;
        }
    const int gens = static_cast<int>(fp.generators.size());
    std::string about = plural(static_cast<uint64_t>(n), "element") + ", generated by ";
    about += gens == 3 ? "x, y, z" : plural(static_cast<uint64_t>(gens), "generator");
    about += " in a product of " + plural(factors.size(), "factor");
    return {std::move(l), about};
}

std::string nameof(const lat::AnyLattice& l, int e) {
    return e >= 0 && e < static_cast<int>(l.names.size()) ? l.names[e] : std::to_string(e);
}

// The witness's sentence with the element numbers {k} replaced by names.
std::string sentence(const lat::AnyLattice& l, const std::string& text) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '{') {
            const size_t close = text.find('}', k);
            if (close != std::string::npos && close > k + 1 &&
                text.find_first_not_of("0123456789", k + 1) == close) {
                out += nameof(l, std::stoi(text.substr(k + 1, close - k - 1)));
                k = close;
                continue;
            }
        }
        out += text[k];
    }
    return out;
}

std::string names(const lat::AnyLattice& l, const std::vector<int>& es, bool utf8 = false) {
    std::string out;
    for (int e : es) out += (out.empty() ? "" : ", ") + (utf8 ? lat::utf8name(nameof(l, e)) : nameof(l, e));
    return out;
}

std::string numbertext(const lat::NumberAnswer& a) {
    if (!a.skipped.empty()) return "skipped (" + a.skipped + ")";
    if (a.value) return withcommas(*a.value);
    return lat::decimalcommas(lat::BigCount(a.digits));
}

// The most atoms of Con(L) a text block lists.
constexpr size_t shownatoms = 8;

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
        for (const auto& [role, es] : a.detail) {
            if (role == "atom") atoms.push_back("con(" + names(l, es) + ")");
            if (role == "monolith") monolith = "con(" + names(l, es) + ")";
        }
        if (!monolith.empty()) {
            std::printf("    %-*s  monolith %s\n", w, "", monolith.c_str());
        } else if (!atoms.empty()) {
            std::string list;
            for (size_t k = 0; k < atoms.size() && k < shownatoms; ++k) list += (k ? ", " : "") + atoms[k];
            if (atoms.size() > shownatoms) list += ", ... (" + std::to_string(atoms.size()) + " in all)";
            std::printf("    %-*s  atoms of Con: %s\n", w, "", list.c_str());
        }
    }
    if (desc.properties.empty()) return;
    std::printf("  properties\n");
    for (const auto& p : desc.properties) {
        using S = lat::PropertyAnswer::State;
        const std::string state =
            p.state == S::yes ? "yes" : p.state == S::no ? "no" : "skipped (" + p.skipped + ")";
        std::printf("    %-*s  %s\n", w, p.name.c_str(), state.c_str());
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
    if (!o.free && o.args.size() != 1) platform::badinputend("give one poset, lattice table or JSON lattice file");
    std::vector<Described> ds;
    if (o.free)
        ds.push_back(freelattice(o.args));
    else
        ds = chosen(o.args[0], o.lattices);
    lat::DescribeLimits limits;
    limits.sublattices = o.sublattices;
    for (size_t k = 0; k < ds.size(); ++k) {
        const lat::Description desc = lat::describe(ds[k].l, limits, o.properties);
        if (o.json) {
            std::printf("%s\n", tojson(ds[k], desc).dump().c_str());
        } else {
            if (k > 0) std::printf("\n");
            printtext(ds[k], desc);
        }
        std::fflush(stdout);
    }
}

}  // namespace

void adddescribe(CLI::App& app) {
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
    sub->add_flag("--json", o->json, "one JSON object a lattice (JSON Lines) instead of the text blocks");
    sub->add_option("--sublattices", o->sublattices,
                    "count the sublattices of lattices of at most N elements (default 20)")
        ->check(CLI::Range(0, 40));
    sub->callback([o] { rundescribe(*o); });
}

}  // namespace latkit
