// latkit describe end to end: each input kind (poset file, lattice table
// file, JSON lattices, --free), the choice of lattices and properties, the
// JSON Lines shape, and the errors with their exit codes. The numbers
// themselves are checked against their definitions in
// tests/lattice/numbers_test.cpp.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/runner.h"

namespace {

using lttest::run;
using lttest::TempDir;

const std::string latkit = LATKIT_EXE;
const std::string bench = LT_BENCH_INPUTS;

const std::vector<std::string> numbernames = {
    "size", "length", "width", "covering-pairs", "atoms", "coatoms", "join-irreducibles", "meet-irreducibles",
    "doubly-irreducibles", "automorphisms", "congruences", "sublattices"};
const std::vector<std::string> propertynames = {
    "distributive", "modular", "semimodular", "lower-semimodular", "graded", "geometric", "atomistic",
    "coatomistic", "complemented", "uniquely-complemented", "relatively-complemented", "sectionally-complemented",
    "pseudocomplemented", "dually-pseudocomplemented", "stone", "boolean", "join-semidistributive",
    "meet-semidistributive", "semidistributive", "lower-bounded", "upper-bounded", "bounded", "splitting", "simple",
    "subdirectly-irreducible", "planar", "dismantlable", "self-dual", "chain"};

// N5 (0 < a < b < 1, 0 < c < 1), M3, and V, a poset that is no lattice.
const char* posets =
    "\\beginposet\n\\name\nN5\n\\size\n5\n\\elements\n0 a b c 1\n\\edges\n0-a a-b b-1 0-c c-1\n\\endposet\n"
    "\\beginposet\n\\name\nM3\n\\size\n5\n\\elements\n0 a b c 1\n\\edges\n0-a 0-b 0-c a-1 b-1 c-1\n\\endposet\n"
    "\\beginposet\n\\name\nV\n\\size\n3\n\\elements\n0 a b\n\\edges\n0-a 0-b\n\\endposet\n"
    "\\enddata\n";

std::vector<nlohmann::json> jsonlines(const std::string& out) {
    std::vector<nlohmann::json> objects;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) objects.push_back(nlohmann::json::parse(line));
    return objects;
}

// The shape of one object: every number (a count, or null when skipped
// with the reason under "skipped"), every property (true, false, or null
// with the reason), each witness's roles naming elements of the lattice.
void checkshape(const nlohmann::json& j, const std::vector<std::string>& elements,
                const std::vector<std::string>& properties = propertynames) {
    ASSERT_TRUE(j.is_object());
    ASSERT_TRUE(j["name"].is_string());
    for (const auto& name : numbernames) {
        ASSERT_TRUE(j["numbers"].contains(name)) << name;
        const auto& v = j["numbers"][name];
        EXPECT_TRUE(v.is_number_unsigned() || v.is_string() || (v.is_null() && j["skipped"].contains(name))) << name;
    }
    EXPECT_EQ(j["properties"].size(), properties.size());
    for (const auto& name : properties) {
        ASSERT_TRUE(j["properties"].contains(name)) << name;
        const auto& v = j["properties"][name];
        EXPECT_TRUE(v.is_boolean() || (v.is_null() && j["skipped"][name].is_string())) << name;
        if (v == false && j["witnesses"].contains(name)) {
            const auto& w = j["witnesses"][name];
            EXPECT_TRUE(w["text"].is_string());
            for (const auto& r : w["roles"]) {
                EXPECT_TRUE(r["role"].is_string());
                for (const auto& e : r["elements"])
                    EXPECT_NE(std::find(elements.begin(), elements.end(), e.get<std::string>()), elements.end()) << e;
            }
        }
    }
    for (const auto& [name, w] : j["witnesses"].items()) EXPECT_EQ(j["properties"][name], false) << name;
    ASSERT_TRUE(j["congruence_atoms"].is_array());
    for (const auto& pair : j["congruence_atoms"]) EXPECT_EQ(pair.size(), 2u);
}

TEST(Describe, PosetFileTextBlock) {
    TempDir dir;
    dir.write("posets.txt", posets);
    auto r = run(latkit, {"describe", "posets.txt", "--lattice", "N5"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("N5 (5 elements)\n  numbers\n", 0), 0u) << r.out;
    // N5's congruences: 0, con(a, b) (the monolith), con(0, a), con(0, c), 1.
    EXPECT_NE(r.out.find("    congruences                5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("monolith con(a, b)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    sublattices                22\n"), std::string::npos) << r.out;
    for (const auto& p : propertynames) EXPECT_NE(r.out.find("\n    " + p + " "), std::string::npos) << p;
    // Only the properties asked for.
    r = run(latkit, {"describe", "posets.txt", "--lattice", "M3", "--property", "modular", "simple"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.out.find("\n    modular "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n    simple "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\n    distributive "), std::string::npos) << r.out;
    // The names are aligned on the longest one shown (doubly-irreducibles).
    EXPECT_NE(r.out.find("    congruences          2\n"), std::string::npos) << r.out;
}

// The same lattices read from a lattice table file and from JSON give the
// same objects (but for nothing).
TEST(Describe, EveryInputKindGivesTheSameAnswers) {
    TempDir dir;
    dir.write("posets.txt", posets);
    dir.write("lattices.txt", lttest::readfile(bench + "/fd3/lattices.txt"));
    auto fromposets = run(latkit, {"describe", "posets.txt", "--lattice", "M3", "N5", "--json"}, dir.path());
    ASSERT_EQ(fromposets.exitcode, 0) << fromposets.err;
    const auto objects = jsonlines(fromposets.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["name"], "M3");
    EXPECT_EQ(objects[1]["name"], "N5");
    for (const auto& j : objects) checkshape(j, {"0", "a", "b", "c", "1"});
    EXPECT_EQ(objects[1]["numbers"]["congruences"], 5);
    EXPECT_EQ(objects[1]["monolith"], nlohmann::json({"a", "b"}));
    EXPECT_EQ(objects[0]["numbers"]["automorphisms"], 6);
    EXPECT_EQ(objects[0]["monolith"], nlohmann::json({"0", "a"}));

    // JSON lattices as latkit hasse writes them (one object a line).
    auto r = run(latkit, {"hasse", "posets.txt", "M3", "N5", "-o", "two.json"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    auto fromjson = run(latkit, {"describe", "two.json", "--json"}, dir.path());
    ASSERT_EQ(fromjson.exitcode, 0) << fromjson.err;
    EXPECT_EQ(fromjson.out, fromposets.out);
    // As one array.
    std::string array = "[";
    for (const auto& j : jsonlines(lttest::readfile(dir.file("two.json")))) array += (array.size() > 1 ? "," : "") + j.dump();
    dir.write("array.json", array + "]");
    fromjson = run(latkit, {"describe", "array.json", "--json", "--lattice", "N5"}, dir.path());
    ASSERT_EQ(fromjson.exitcode, 0) << fromjson.err;
    EXPECT_EQ(jsonlines(fromjson.out)[0], objects[1]);

    auto fromtable = run(latkit, {"describe", "lattices.txt", "--json"}, dir.path());
    ASSERT_EQ(fromtable.exitcode, 0) << fromtable.err;
    const auto c2 = jsonlines(fromtable.out);
    ASSERT_EQ(c2.size(), 1u);
    checkshape(c2[0], {"0", "1"});
    EXPECT_EQ(c2[0]["numbers"]["congruences"], 2);
    EXPECT_EQ(c2[0]["numbers"]["sublattices"], 3);
}

// L of the free distributive lattice's inputs on three generators: FD(3),
// 18 elements, 6 join-irreducibles, so 2^6 congruences; the permutations
// of x, y, z are its automorphisms.
TEST(Describe, FreeLattice) {
    TempDir dir;
    auto r = run(latkit, {"describe", "--free", bench + "/fd3", "--json"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    const auto objects = jsonlines(r.out);
    ASSERT_EQ(objects.size(), 1u);
    const auto& j = objects[0];
    std::vector<std::string> elements;
    EXPECT_EQ(j["name"], "L");
    EXPECT_EQ(j["numbers"]["size"], 18);
    EXPECT_EQ(j["numbers"]["join-irreducibles"], 6);
    EXPECT_EQ(j["numbers"]["congruences"], 64);
    EXPECT_EQ(j["numbers"]["automorphisms"], 6);
    EXPECT_EQ(j["numbers"]["width"], 4);
    EXPECT_EQ(j["congruence_atoms"].size(), 6u);
    EXPECT_TRUE(j["monolith"].is_null());
    for (const auto& pair : j["congruence_atoms"])
        for (const auto& e : pair) EXPECT_EQ(e.get<std::string>().front(), '[') << e;
    // Named by shortest terms: the generators among the atoms' pairs.
    r = run(latkit, {"describe", "--free", bench + "/fd3", "--json", "--names", "terms", "--property", "chain"},
            dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    std::set<std::string> named;
    const auto byterms = jsonlines(r.out);
    for (const auto& pair : byterms[0]["congruence_atoms"])
        for (const auto& e : pair) named.insert(e.get<std::string>());
    for (const char* g : {"x", "y", "z"}) EXPECT_TRUE(named.count(g)) << g;
    // The text block says how L was made.
    r = run(latkit, {"describe", "--free", bench + "/fd3/lattices.txt", bench + "/fd3/assign.txt"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("L (18 elements, generated by x, y, z in a product of 6 factors)\n", 0), 0u) << r.out;
}

TEST(Describe, Errors) {
    TempDir dir;
    dir.write("posets.txt", posets);
    dir.write("bad.json", "{\"name\": \"X\", \"join\": [[0, 1], [1, 1]], \"meet\": [[0, 0], [0, 0]]}\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"describe", "posets.txt", "--lattice", "P7"}, 1, "posets.txt has no poset named \"P7\""},
        {{"describe", "posets.txt", "--lattice", "V"}, 1, "V is not a lattice"},
        {{"describe", "posets.txt"}, 1, "V is not a lattice"},
        {{"describe", "posets.txt", "--property", "modularity"}, 1, "no property named \"modularity\""},
        {{"describe", "bad.json"}, 1, "not those of a lattice"},
        {{"describe", "missing.txt"}, 2, "missing.txt"},
        {{"describe", "--free", "nowhere"}, 2, "nowhere"},
        {{"describe", "--free", bench + "/fd3", "--lattice", "L"}, 1, "--lattice"},
    };
    for (const Case& c : cases) {
        auto r = run(latkit, c.args, dir.path());
        EXPECT_EQ(r.exitcode, c.code) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
