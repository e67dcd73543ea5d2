// latkit identity and latkit member end to end: the answers, their JSON,
// and the exit codes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/runner.h"
#include "formats/tablefile.h"
#include "lattice/equations/identity.h"
#include "lattice/make.h"
#include "lattice/equations/term.h"

using lttest::run;
using lttest::TempDir;

namespace {

const std::string latkit = LATKIT_EXE;

// Joins the table-file lines with "\r\n", so every test here also runs the tool's reader over CRLF
// line ends.
std::string tablefile(const std::vector<lat::Lattice>& ls) {
    std::string t;
    for (const auto& l : lat::tablefilelines(ls)) t += l + "\r\n";
    return t;
}

// Writes four one-lattice files; the member tests refer to them by the lattice names stored
// inside, such as N5 and M3.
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
    // A failing identity is an answer, not an error, so every case must exit with code 0.
    for (const auto& c : cases) {
        auto r = run(latkit, {"identity", c.equation, c.file, "--json"}, dir.path());
        ASSERT_EQ(r.exitcode, 0) << c.equation << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["holds"].get<bool>(), c.holds) << c.equation << " in " << c.file;
        // Only a failure carries a counterexample to check.
        if (c.holds) continue;
        // The counterexample, read back and checked in the lattice.
        const lat::Lattice l = lat::readtablefile(dir.file(c.file))[0];
        EXPECT_EQ(j["lattice"], l.name);
        const lat::Equation e = lat::parseequation(c.equation);
        std::vector<int> values;
        // Maps an element name to its position in l.names; a name that is not there gives
        // l.names.size().
        auto index = [&](const std::string& n) {
            return static_cast<int>(std::find(l.names.begin(), l.names.end(), n) - l.names.begin());
        };
        // The values are pushed in e.vars order, so values[i] is the element for the i-th
        // variable.
        for (const auto& v : e.vars) values.push_back(index(j["values"][v]));
        // Both sides are recomputed from the reported values. satisfies then confirms that the
        // relation, = or <=, really fails between them.
        EXPECT_EQ(lat::evaluate(e.left, l, values), index(j["left"]));
        EXPECT_EQ(lat::evaluate(e.right, l, values), index(j["right"]));
        EXPECT_FALSE(lat::satisfies(l, index(j["left"]), e.rel, index(j["right"])));
    }
    // The text form names the lattice, the values and the sides.
    auto r = run(latkit, {"identity", "x*(y+z) = x*y + x*z", "c2.txt", "n5.txt"}, dir.path());
    // With two files, K is every lattice of both files in order, so N5 is reported as "lattice 2
    // of K".
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.out.find("fails: x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z) in N5 (lattice 2 of K"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  at x = "), std::string::npos) << r.out;
    // With no file, "--up-to 6" makes the tool supply the lattices to check.
    r = run(latkit, {"identity", "x*y <= x + y", "--up-to", "6"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    // rfind with start 0 only matches at position 0, so this asserts the output begins with
    // "holds: ".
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
    // Parse errors exit with code 1 and give a position counted in characters, not bytes. "x ∨ y ≤
    // z)" has 10 characters, so the stray ")" is character 10, though it is byte 14. Positions one
    // past the end (16 and 6) mark input that ends too soon. A missing file exits with code 2.
    const Case cases[] = {
        {{"identity", "x*(y+z) = x*y +", "c2.txt"}, 1, "character 16"},
        {{"identity", "x ∨ y ≤ z)", "c2.txt"}, 1, "character 10"},
        {{"identity", "x + y", "c2.txt"}, 1, "character 6"},
        {{"identity", "x = x", "missing.txt"}, 2, "missing.txt"},
        {{"identity", "x = x"}, 1, "--up-to"},
        {{"member", "n5.txt", "N6", "--of", "m3.txt"}, 1, "no lattice named N6"},
        {{"member", "n5.txt", "N5"}, 1, "--up-to"},
        {{"member", "missing.txt", "N5", "--of", "m3.txt"}, 2, "missing.txt"},
        // Numbers are no variables; stray bytes are named by their code.
        {{"identity", "x + 0 = x", "c2.txt"}, 1, "\"0\" is a number, not a variable"},
        {{"identity", "x +\ny = x", "c2.txt"}, 1, "a line break (byte 0x0A)"},
        {{"identity", "x + \xff = x", "c2.txt"}, 1, "the byte 0xFF"},
        // Checks past the bound are refused before they start, with their size.
        {{"identity", "x1+x2+x3+x4+x5+x6+x7+x8+x9+x10+x11+x12+x13+x14+x15+x16+x17+x18+x19+x20 = x1", "--up-to", "5"},
         1, "the check needs 479,039,669,291,655 assignments (20 variables over 10 lattices)"},
    };
    // Every fault must be one line on stderr with nothing on stdout, so no partial answer is
    // printed before the error.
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
    // M4 has four atoms a to d, each covering 0 and covered by 1.
    dir.write("m4.txt", tablefile({lattest::make("M4", "0 a b c d 1", "0-a 0-b 0-c 0-d a-1 b-1 c-1 d-1")}));
    struct Case {
        std::vector<std::string> args;
        bool member;
        std::string decidedby;
        bool witness;
    };
    // decided_by names the method that settled each case. witness is an identity true in K and
    // false in the lattice, and it is absent for some non-members.
    const Case cases[] = {
        {{"n5.txt", "N5", "--of", "m3.txt"}, false, "free lattice", true},
        {{"m3.txt", "M3", "--of", "n5.txt"}, false, "free lattice", true},
        {{"n5.txt", "N5", "--up-to", "5"}, true, "free lattice", false},
        {{"m3.txt", "M3", "--up-to", "5"}, true, "free lattice", false},
        {{"b2.txt", "B2", "--of", "c2.txt"}, true, "free lattice", false},
        {{"m4.txt", "M4", "--of", "n5.txt", "c2.txt"}, false, "quotients", true},  // through its sublattice M3
        {{"m4.txt", "M4", "--of", "m3.txt"}, false, "quotients", false},  // M4 is simple and larger than M3
        {{"m4.txt", "M4", "--up-to", "6"}, true, "quotients", false},
    };
    for (const auto& c : cases) {
        // The tool's arguments are "member", the case's arguments, then "--json". So c.args[0] is
        // the file, [1] the lattice name, and [3] the first K file or the --up-to bound.
        std::vector<std::string> args = {"member"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--json");
        auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << c.args[1] << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["member"].get<bool>(), c.member) << c.args[1] << " " << c.args[3];
        EXPECT_EQ(j["decided_by"], c.decidedby) << c.args[1] << " " << c.args[3];
        EXPECT_EQ(!j["witness"].is_null(), c.witness) << c.args[1] << " " << c.args[3];
        // si_quotient is reported exactly when the lattice is not a member.
        EXPECT_EQ(!j["si_quotient"].is_null(), !c.member) << c.args[1] << " " << c.args[3];
        if (c.member) continue;
        // The lattice under test is read from the first argument's file.
        const lat::Lattice m = lat::readtablefile(dir.file(c.args[0]))[0];
        auto index = [&](const std::string& n) {
            return static_cast<int>(std::find(m.names.begin(), m.names.end(), n) - m.names.begin());
        };
        // The quotient: its blocks cover M once each, the covering pair it
        // keeps apart lies in two blocks, and its lattice has one element
        // per block.
        const auto& q = j["si_quotient"];
        // -1 marks an element no block has claimed yet. A second claim, or an element left at -1,
        // fails the test.
        std::vector<int> blockof(m.n, -1);
        for (size_t b = 0; b < q["blocks"].size(); ++b)
            for (const auto& e : q["blocks"][b]) {
                ASSERT_LT(index(e), m.n) << e;
                EXPECT_EQ(blockof[index(e)], -1) << e;
                blockof[index(e)] = static_cast<int>(b);
            }
        EXPECT_EQ(std::count(blockof.begin(), blockof.end(), -1), 0) << q.dump();
        // separates is a covering pair, lower then upper, that θ keeps in different blocks.
        const int lower = index(q["separates"][0]), upper = index(q["separates"][1]);
        ASSERT_TRUE(lower < m.n && upper < m.n) << q.dump();
        EXPECT_TRUE(lat::has(m.uppercovers(lower), upper)) << q.dump();
        EXPECT_NE(blockof[lower], blockof[upper]) << q.dump();
        // The quotient's size must equal the number of blocks, one element per block.
        EXPECT_EQ(q["size"], q["blocks"].size());
        EXPECT_EQ(q["quotient"]["size"], q["size"]);
        EXPECT_EQ(q["quotient"]["name"], m.name + "/θ");
        if (!c.witness) continue;
        // The witness holds in K (read from the files) and fails in the
        // lattice at its values.
        std::vector<lat::Lattice> K;
        // K's files start at args[3], after file, name and "--of". Every case with a witness uses
        // --of, so each argument from there on is a file.
        for (size_t k = 3; k < c.args.size(); ++k)
            for (auto& l : lat::readtablefile(dir.file(c.args[k]))) K.push_back(l);
        // The witness identity is parsed from its printed form and checked again in K.
        const lat::Equation e = lat::parseequation(j["witness"]["identity"]);
        EXPECT_TRUE(lat::checkidentity(e, K).holds) << j.dump();
        std::vector<int> values;
        for (const auto& v : e.vars) values.push_back(index(j["witness"]["values"][v]));
        EXPECT_EQ(lat::evaluate(e.left, m, values), index(j["witness"]["left_value"]));
        EXPECT_EQ(lat::evaluate(e.right, m, values), index(j["witness"]["right_value"]));
        // The two sides must differ, or the witness would not separate the lattice from K.
        EXPECT_NE(j["witness"]["left_value"], j["witness"]["right_value"]);
    }
    // The text form: with a witness, and with the quotient alone (M4 in the
    // variety of M3 needs four generators, and each of its sublattices on
    // three generators lies in it).
    auto r = run(latkit, {"member", "n5.txt", "N5", "--of", "m3.txt"}, dir.path());
    // This is the text form of the first JSON case.
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_NE(r.out.find("N5 is not in the variety generated by K (M3)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  witness: "), std::string::npos) << r.out;
    r = run(latkit, {"member", "m4.txt", "M4", "--of", "m3.txt"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.out.find("M4 is not in the variety generated by K (M3)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("subdirectly irreducible quotient: M4/θ, 6 elements"), std::string::npos) << r.out;
    // Every element sits in its own block, so the quotient keeps all 6 elements of M4.
    EXPECT_NE(r.out.find("blocks of θ: {0} {a} {b} {c} {d} {1}"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("  witness: "), std::string::npos) << r.out;
}

// Terms of any length: a chain of 50,000 operands (no parentheses) is read,
// checked and printed back (a recursive printer overflowed the stack), and
// 300 variables are refused with the size of the check, not started.
TEST(LatkitIdentity, LongTermsAndLargeChecks) {
    TempDir dir;
    writesmall(dir);
    std::string chain = "x";
    // Odd k adds "+y" and even k adds "+x", giving 50,000 operands that alternate x and y without
    // parentheses.
    for (int k = 1; k < 50'000; ++k) chain += k % 2 ? "+y" : "+x";
    auto r = run(latkit, {"identity", chain + " = x+y", "m3.txt", "n5.txt", "--json"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err.substr(0, 300);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j["holds"].get<bool>());
    // m3 and n5 each have 5 elements and the equation has 2 variables, so each lattice needs 5² =
    // 25 assignments. An identity that holds tries them all: 25 + 25.
    EXPECT_EQ(j["assignments"], 25 + 25);
    EXPECT_EQ(j["assignments_needed"], 25 + 25);
    // Each operand is one byte and each of the 49,999 " ∨ " is 5 bytes. Add " = " (3 bytes) and "x
    // ∨ y" (7 bytes).
    EXPECT_EQ(j["equation"].get<std::string>().size(), 50'000 + 49'999 * 5 + 3 + 7);  // "x ∨ y": ∨ is three bytes
    r = run(latkit, {"identity", chain + " = x", "m3.txt"}, dir.path());
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_NE(r.out.find("fails: "), std::string::npos);
    // The search stops at the first failing assignment, here the second of 25.
    EXPECT_NE(r.out.find("assignments tried: 2 of 25;"), std::string::npos) << r.out.substr(r.out.size() - 100);

    // x1 to x300 are 300 distinct variables.
    std::string many = "x1";
    for (int v = 2; v <= 300; ++v) many += "+x" + std::to_string(v);
    // Over the 2-element chain this needs 2^300 assignments. The message reports it as "more than"
    // a bound and refuses to start.
    r = run(latkit, {"identity", many + " = x1", "c2.txt"}, dir.path());
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_NE(r.err.find("the check needs more than 18"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(300 variables over 1 lattice)"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // The count in K's words: one lattice, not "1 lattices".
    r = run(latkit, {"identity", "x = x", "c2.txt"}, dir.path());
    // The lattice count is worded for one lattice, even though the identity x = x holds trivially.
    EXPECT_NE(r.out.find("(1 lattice)"), std::string::npos) << r.out;
}
