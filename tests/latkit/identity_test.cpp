// latkit identity and latkit member end to end: the answers, their JSON,
// and the exit codes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/runner.h"
#include "formats/tablefile.h"
#include "lattice/identity.h"
#include "lattice/make.h"
#include "lattice/term.h"

using lttest::run;
using lttest::TempDir;

namespace {

const std::string latkit = LATKIT_EXE;

std::string tablefile(const std::vector<lat::Lattice>& ls) {
    std::string t;
    for (const auto& l : lat::tablefilelines(ls)) t += l + "\r\n";
    return t;
}

void writesmall(const TempDir& dir) {
    dir.write("c2.txt", tablefile({lattest::chain(2)}));
    dir.write("m3.txt", tablefile({lattest::m3()}));
    dir.write("n5.txt", tablefile({lattest::n5()}));
    dir.write("b2.txt", tablefile({lattest::b2()}));
}

}  // namespace

TEST(LatkitIdentity, LawsAndTheirJson) {
    TempDir dir;
    writesmall(dir);
    struct Case {
        std::string equation, file;
        bool holds;
    };
    const Case cases[] = {
        {"x*(y+z) = x*y + x*z", "c2.txt", true},  {"x*(y+z) = x*y + x*z", "m3.txt", false},
        {"x v y^z = (x v y) ^ (x v z)", "n5.txt", false},
        {"x ∧ (y ∨ (x ∧ z)) = (x ∧ y) ∨ (x ∧ z)", "m3.txt", true},
        {"x*(y + x*z) <= x*y + x*z", "n5.txt", false},
        {"x + y*(x+z) = (x+y)*(x+z)", "m3.txt", true},
    };
    for (const auto& c : cases) {
        auto r = run(latkit, {"identity", c.equation, c.file, "--json"}, dir.path());
        ASSERT_EQ(r.exitcode, 0) << c.equation << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["holds"].get<bool>(), c.holds) << c.equation << " in " << c.file;
        if (c.holds) continue;
        // The counterexample, read back and checked in the lattice.
        const lat::Lattice l = lat::readtablefile(dir.file(c.file))[0];
        EXPECT_EQ(j["lattice"], l.name);
        const lat::Equation e = lat::parseequation(c.equation);
        std::vector<int> values;
        auto index = [&](const std::string& n) {
            return static_cast<int>(std::find(l.names.begin(), l.names.end(), n) - l.names.begin());
        };
        for (const auto& v : e.vars) values.push_back(index(j["values"][v]));
        EXPECT_EQ(lat::evaluate(e.left, l, values), index(j["left"]));
        EXPECT_EQ(lat::evaluate(e.right, l, values), index(j["right"]));
        EXPECT_FALSE(lat::satisfies(l, index(j["left"]), e.rel, index(j["right"])));
    }
    // The text form names the lattice, the values and the sides.
    auto r = run(latkit, {"identity", "x*(y+z) = x*y + x*z", "c2.txt", "n5.txt"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.out.find("fails: x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z) in N5 (lattice 2 of K"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  at x = "), std::string::npos) << r.out;
    r = run(latkit, {"identity", "x*y <= x + y", "--up-to", "6"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("holds: ", 0), 0u) << r.out;
}

TEST(LatkitIdentity, FaultsAndExitCodes) {
    TempDir dir;
    writesmall(dir);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"identity", "x*(y+z) = x*y +", "c2.txt"}, 1, "character 16"},
        {{"identity", "x ∨ y ≤ z)", "c2.txt"}, 1, "character 10"},
        {{"identity", "x + y", "c2.txt"}, 1, "character 6"},
        {{"identity", "x = x", "missing.txt"}, 2, "missing.txt"},
        {{"identity", "x = x"}, 1, "--up-to"},
        {{"member", "n5.txt", "N6", "--of", "m3.txt"}, 1, "no lattice named N6"},
        {{"member", "n5.txt", "N5"}, 1, "--up-to"},
        {{"member", "missing.txt", "N5", "--of", "m3.txt"}, 2, "missing.txt"},
    };
    for (const auto& c : cases) {
        auto r = run(latkit, c.args, dir.path());
        EXPECT_EQ(r.exitcode, c.code) << c.args[1] << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST(LatkitMember, ClassicalCasesWithWitnesses) {
    TempDir dir;
    writesmall(dir);
    dir.write("m4.txt", tablefile({lattest::make("M4", "0 a b c d 1", "0-a 0-b 0-c 0-d a-1 b-1 c-1 d-1")}));
    struct Case {
        std::vector<std::string> args;
        bool member;
    };
    const Case cases[] = {
        {{"n5.txt", "N5", "--of", "m3.txt"}, false},
        {{"m3.txt", "M3", "--of", "n5.txt"}, false},
        {{"n5.txt", "N5", "--up-to", "5"}, true},
        {{"m3.txt", "M3", "--up-to", "5"}, true},
        {{"b2.txt", "B2", "--of", "c2.txt"}, true},
        {{"m4.txt", "M4", "--of", "n5.txt", "c2.txt"}, false},  // through its sublattice M3
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"member"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--json");
        auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << c.args[1] << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["member"].get<bool>(), c.member) << c.args[1] << " " << c.args[3];
        if (c.member) {
            EXPECT_TRUE(j["witness"].is_null());
            continue;
        }
        // The witness holds in K (read from the files) and fails in the
        // lattice at its values.
        const lat::Lattice m = lat::readtablefile(dir.file(c.args[0]))[0];
        std::vector<lat::Lattice> K;
        for (size_t k = 3; k < c.args.size(); ++k)
            for (auto& l : lat::readtablefile(dir.file(c.args[k]))) K.push_back(l);
        const lat::Equation e = lat::parseequation(j["witness"]["identity"]);
        EXPECT_TRUE(lat::checkidentity(e, K).holds) << j.dump();
        std::vector<int> values;
        auto index = [&](const std::string& n) {
            return static_cast<int>(std::find(m.names.begin(), m.names.end(), n) - m.names.begin());
        };
        for (const auto& v : e.vars) values.push_back(index(j["witness"]["values"][v]));
        EXPECT_EQ(lat::evaluate(e.left, m, values), index(j["witness"]["left_value"]));
        EXPECT_EQ(lat::evaluate(e.right, m, values), index(j["witness"]["right_value"]));
        EXPECT_NE(j["witness"]["left_value"], j["witness"]["right_value"]);
    }
    // The text form and the undecided case: M4 in the variety of M3 needs
    // four generators, embeds in no product of M3s, and has no sublattice on
    // three generators outside it.
    auto r = run(latkit, {"member", "n5.txt", "N5", "--of", "m3.txt"}, dir.path());
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_NE(r.out.find("N5 is not in the variety generated by K (M3)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  witness: "), std::string::npos) << r.out;
    r = run(latkit, {"member", "m4.txt", "M4", "--of", "m3.txt"}, dir.path());
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_NE(r.err.find("M4 needs 4 generators"), std::string::npos) << r.err;
}
