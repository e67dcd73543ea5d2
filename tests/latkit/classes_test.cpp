// latkit lattices --class, --satisfying, --failing and --first run as a
// program: class counts, listings named in the class listing, parts that
// together are the whole, resumed counts, the smallest separating lattices
// of the textbooks, and refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "common/runner.h"

using lttest::run;
using lttest::TempDir;

namespace {

const std::string latkit = LATKIT_EXE;
const char* distributive = "x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z)";
const char* modular = "x ∧ (y ∨ (x ∧ z)) = (x ∧ y) ∨ (x ∧ z)";

lttest::RunResult lattices(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "lattices");
    return run(latkit, args, dir.path());
}

std::vector<std::string> linesof(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The "name" of each JSON line.
std::vector<std::string> namesof(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : linesof(text)) {
        const size_t at = line.find("\"name\":\"") + 8;
        out.push_back(line.substr(at, line.find('"', at) - at));
    }
    return out;
}

TEST(ClassesCommand, CountsOfClassesAndIdentities) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"10", "--class", "distributive"}, "1 1\n2 1\n3 1\n4 2\n5 3\n6 5\n7 8\n8 15\n9 26\n10 47\n"},
        {{"12", "--class", "modular", "--min", "11"}, "11 343\n12 766\n"},
        {{"12", "--class", "semimodular", "--min", "12"}, "12 1376\n"},
        {{"12", "--class", "lower-semimodular", "--min", "12"}, "12 1376\n"},
        // Both semimodularities are modularity.
        {{"12", "--class", "semimodular", "--class", "lower-semimodular", "--min", "12"}, "12 766\n"},
        // The same classes by their laws on every lattice.
        {{"9", "--satisfying", modular, "--min", "9"}, "9 72\n"},
        {{"9", "--satisfying", distributive, "--min", "9"}, "9 26\n"},
        {{"9", "--class", "modular", "--failing", distributive, "--min", "8"}, "8 19\n9 46\n"},
        {{"9", "--satisfying", modular, "--failing", distributive, "--min", "8"}, "8 19\n9 46\n"},
        {{"2", "--class", "geometric"}, "1 1\n2 1\n"},
        // The distributive class from posets: the sizes asked for, other
        // classes implied by it or (geometric: the Boolean lattices) filtering
        // it, identities filtering it.
        {{"20", "--class", "distributive", "--min", "19"}, "19 10006\n20 18428\n"},
        {{"10", "--class", "distributive", "--class", "modular", "--min", "9", "--threads", "2"}, "9 26\n10 47\n"},
        {{"9", "--class", "geometric", "--class", "distributive"}, "1 1\n2 1\n3 0\n4 1\n5 0\n6 0\n7 0\n8 1\n9 0\n"},
        {{"10", "--class", "distributive", "--satisfying", modular, "--min", "10"}, "10 47\n"},
        {{"10", "--class", "distributive", "--failing", "x ∨ (x ∧ y) = y", "--min", "10"}, "10 47\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const auto r = lattices(dir, c.args);
        ASSERT_EQ(r.exitcode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// A class listing names its lattices <class><n>_<i>; a listing of all
// lattices filtered by an identity keeps the names of the full listing.
TEST(ClassesCommand, ListingsAreNamedAndAgreeWithTheCounts) {
    TempDir dir;
    const auto m = lattices(dir, {"8", "--class", "modular", "--format", "json"});
    ASSERT_EQ(m.exitcode, 0) << m.err;
    const auto names = namesof(m.out);
    ASSERT_EQ(names.size(), 1u + 1 + 1 + 2 + 4 + 8 + 16 + 34);
    EXPECT_EQ(names.front(), "modular1_1");
    EXPECT_EQ(names.back(), "modular8_34");
    const auto five = lattices(dir, {"5", "--failing", distributive, "--format", "json"});
    ASSERT_EQ(five.exitcode, 0) << five.err;
    EXPECT_EQ(namesof(five.out), (std::vector<std::string>{"L5_1", "L5_2"}));
    const auto posets = lattices(dir, {"7", "--class", "geometric", "--class", "modular", "--format", "posets"});
    ASSERT_EQ(posets.exitcode, 0) << posets.err;
    EXPECT_NE(posets.out.find("modular-geometric5_1"), std::string::npos) << posets.out;
}

// The distributive listing: every size from --min, named distributive<n>_<i>
// in its order, the same on one thread and on two, in files of K lattices;
// --first finds the two-element chain.
TEST(ClassesCommand, DistributiveListings) {
    TempDir dir;
    const auto json = lattices(dir, {"10", "--class", "distributive", "--min", "9", "--format", "json"});
    ASSERT_EQ(json.exitcode, 0) << json.err;
    const auto names = namesof(json.out);
    ASSERT_EQ(names.size(), 26u + 47);
    EXPECT_EQ(names.front(), "distributive9_1");
    EXPECT_EQ(names[25], "distributive9_26");
    EXPECT_EQ(names[26], "distributive10_1");
    EXPECT_EQ(names.back(), "distributive10_47");
    // The chain of 10 elements, the only one with 9 join-irreducibles, is last.
    EXPECT_NE(linesof(json.out).back().find("\"size\":10"), std::string::npos);
    const auto two = lattices(dir, {"10", "--class", "distributive", "--min", "9", "--format", "json", "--threads", "2"});
    EXPECT_EQ(two.out, json.out);
    const auto files = lattices(dir, {"10", "--class", "distributive", "--min", "9", "--format", "posets",
                                      "--per-file", "20", "-o", "d"});
    ASSERT_EQ(files.exitcode, 0) << files.err;
    EXPECT_EQ(dir.list("d-"), (std::vector<std::string>{"d-1.txt", "d-2.txt", "d-3.txt", "d-4.txt"}));
    EXPECT_NE(dir.read("d-4.txt").find("distributive10_47"), std::string::npos);
    const auto table = lattices(dir, {"4", "--class", "distributive", "--min", "4", "--format", "table"});
    ASSERT_EQ(table.exitcode, 0) << table.err;
    EXPECT_NE(table.out.find("distributive4_2"), std::string::npos) << table.out;
    const auto first = lattices(dir, {"9", "--class", "distributive", "--failing", "x = y", "--first"});
    ASSERT_EQ(first.exitcode, 0) << first.err;
    EXPECT_EQ(first.out.rfind("first: distributive2_1, 2 elements", 0), 0u) << first.out;
}

// The parts of a class listing together are the whole listing, in its
// order and under its names; counted parts sum to the whole count; a
// count resumed from its checkpoint gives the same total.
TEST(ClassesCommand, PartsAndCheckpoints) {
    TempDir dir;
    for (const std::string cls : {"graded", "modular"}) {
        SCOPED_TRACE(cls);
        const auto whole = lattices(dir, {"10", "--class", cls, "--min", "10", "--format", "json"});
        ASSERT_EQ(whole.exitcode, 0) << whole.err;
        std::vector<std::string> joined;
        std::vector<std::string> files;
        for (const std::string part : {"0/3", "1/3", "2/3"}) {
            const auto p = lattices(dir, {"10", "--class", cls, "--part", part, "--format", "json"});
            ASSERT_EQ(p.exitcode, 0) << p.err;
            for (const auto& line : linesof(p.out)) joined.push_back(line);
            const std::string f = "part" + std::to_string(files.size()) + ".txt";
            ASSERT_EQ(lattices(dir, {"10", "--class", cls, "--part", part, "-o", f}).exitcode, 0);
            files.push_back(f);
        }
        std::vector<std::string> all = linesof(whole.out);
        std::sort(all.begin(), all.end());
        std::sort(joined.begin(), joined.end());
        EXPECT_EQ(joined, all);
        std::vector<std::string> args = {"sum"};
        args.insert(args.end(), files.begin(), files.end());
        const auto sum = run(latkit, args, dir.path());
        ASSERT_EQ(sum.exitcode, 0) << sum.err;
        EXPECT_NE(sum.out.find("count: " + std::to_string(all.size()) + "\n"), std::string::npos) << sum.out;
        const std::string ck = cls + "-checkpoint.txt";
        const auto first = lattices(dir, {"10", "--class", cls, "--min", "10", "--checkpoint", ck});
        const auto again = lattices(dir, {"10", "--class", cls, "--min", "10", "--checkpoint", ck});
        ASSERT_EQ(first.exitcode + again.exitcode, 0) << first.err << again.err;
        EXPECT_EQ(first.out, "10 " + std::to_string(all.size()) + "\n");
        EXPECT_EQ(again.out, first.out);
        EXPECT_NE(again.err.find("resuming"), std::string::npos) << again.err;
    }
}

// M3 is the smallest lattice where the modular law holds and the
// distributive law fails; N5 the smallest where the modular law fails.
TEST(ClassesCommand, FirstSeparatingLattices) {
    TempDir dir;
    const auto m3 = lattices(dir, {"8", "--satisfying", modular, "--failing", distributive, "--first"});
    ASSERT_EQ(m3.exitcode, 0) << m3.err;
    EXPECT_EQ(m3.out,
              "first: L5_1, 5 elements, the smallest of the lattices in which x ∧ (y ∨ (x ∧ z)) = (x ∧ y) ∨ (x ∧ z) "
              "holds and x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z) fails\n"
              "  covers: 0-a 0-b 0-c a-1 b-1 c-1\n"
              "  fails: x ∧ (y ∨ z) = (x ∧ y) ∨ (x ∧ z) at x = a, y = b, z = c (left side a, right side 0)\n"
              "  holds: x ∧ (y ∨ (x ∧ z)) = (x ∧ y) ∨ (x ∧ z)\n");
    const auto n5 = lattices(dir, {"8", "--failing", modular, "--first"});
    ASSERT_EQ(n5.exitcode, 0) << n5.err;
    EXPECT_NE(n5.out.find("first: L5_2, 5 elements"), std::string::npos) << n5.out;
    EXPECT_NE(n5.out.find("covers: 0-a 0-b a-1 b-c c-1"), std::string::npos) << n5.out;
    // Within a class: the smallest modular lattice that is not distributive.
    const auto cm = lattices(dir, {"8", "--class", "modular", "--failing", distributive, "--first", "--format", "json"});
    ASSERT_EQ(cm.exitcode, 0) << cm.err;
    EXPECT_EQ(namesof(cm.out).size(), 1u);
    EXPECT_NE(cm.out.find("\"size\":5"), std::string::npos) << cm.out;
    EXPECT_NE(cm.err.find("fails: x ∧ (y ∨ z)"), std::string::npos) << cm.err;
    // None: a distributive lattice where the distributive law fails.
    const auto none = lattices(dir, {"9", "--class", "distributive", "--failing", distributive, "--first"});
    ASSERT_EQ(none.exitcode, 0) << none.err;
    EXPECT_EQ(none.out.rfind("none: ", 0), 0u) << none.out;
}

// The assignments of the laws' variables are counted before the checks
// start and bounded as latkit identity bounds them: more than 10^11 are
// refused at once, more than 10^8 are announced; latkit identity on the
// same law and lattices is the neighbour.
TEST(ClassesCommand, LawsOfManyVariablesAreBoundedAsIdentityBoundsThem) {
    std::string many = "x1";
    for (int v = 2; v <= 300; ++v) many += "+x" + std::to_string(v);
    struct Case {
        std::vector<std::string> args;
        int exitcode;
        std::string err;  // a line of standard error
        std::string out;
    };
    const Case cases[] = {
        {{"lattices", "10", "--min", "10", "--satisfying", "a+b+c+d+e+f+g+h+i = i+h+g+f+e+d+c+b+a"}, 1,
         "latkit: lattices: the check needs 5,994,000,000,000 assignments (9 variables over 5,994 lattices of 10 "
         "elements), more than the 100,000,000,000 it may take; use fewer variables or smaller lattices\n",
         ""},
        {{"identity", "a+b+c+d+e+f+g+h+i = i+h+g+f+e+d+c+b+a", "--up-to", "10"}, 1,
         "more than the 100,000,000,000 it may take", ""},
        {{"lattices", "2", "--satisfying", many + " = x1"}, 1,
         "latkit: lattices: the check needs more than 18 · 10^18 assignments (300 variables over 2 lattices of 1 to 2 "
         "elements)",
         ""},
        // A class: its lattices of N elements are counted first (157 modular
        // lattices of 10 elements).
        {{"lattices", "10", "--class", "modular", "--min", "9", "--satisfying", "a+b+c+d+e+f+g+h+i = a"}, 1,
         "(9 variables over 229 lattices of 9 to 10 elements)", ""},
        {{"lattices", "7", "--min", "7", "--failing", "a+b+c+d+e+f+g+h = a", "--part", "0/1", "--stats"}, 0,
         "latkit: lattices: 305,534,453 assignments (8 variables over 53 lattices of 7 elements) to try\n", "count: 53"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string shown;
        for (const auto& a : c.args) shown += a.substr(0, 40) + " ";
        SCOPED_TRACE(shown);
        const auto r = run(latkit, c.args, dir.path());
        EXPECT_EQ(r.exitcode, c.exitcode) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
}

// Every property of latkit describe is a class, and so is its negation:
// filtered lattice by lattice from the listing (of a class grown by levels
// when one is given too), named as in that listing.
TEST(ClassesCommand, PropertiesAndTheirNegations) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"9", "--class", "not-modular", "--min", "5"}, "5 1\n6 7\n7 37\n8 188\n9 1006\n"},
        {{"9", "--class", "modular", "--class", "not-distributive", "--min", "8"}, "8 19\n9 46\n"},
        {{"9", "--class", "boolean"}, "1 1\n2 1\n3 0\n4 1\n5 0\n6 0\n7 0\n8 1\n9 0\n"},
        {{"9", "--class", "chain", "--min", "9"}, "9 1\n"},
        {{"9", "--class", "distributive", "--class", "not-modular"}, "1 0\n2 0\n3 0\n4 0\n5 0\n6 0\n7 0\n8 0\n9 0\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const auto r = lattices(dir, c.args);
        ASSERT_EQ(r.exitcode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // P and not-P share out every lattice of each size.
    const std::vector<uint64_t> all = {1, 1, 1, 2, 5, 15, 53, 222};
    for (const std::string p : {"complemented", "planar", "bounded", "self-dual", "dismantlable", "simple"}) {
        SCOPED_TRACE(p);
        TempDir dir;
        const auto yes = linesof(lattices(dir, {"8", "--class", p}).out);
        const auto no = linesof(lattices(dir, {"8", "--class", "not-" + p}).out);
        ASSERT_EQ(yes.size(), all.size());
        ASSERT_EQ(no.size(), all.size());
        for (size_t k = 0; k < all.size(); ++k)
            EXPECT_EQ(std::stoull(yes[k].substr(yes[k].find(' '))) + std::stoull(no[k].substr(no[k].find(' '))), all[k])
                << k + 1;
    }
    // A filtered listing keeps the names of the listing it filters.
    TempDir dir;
    const auto m = lattices(dir, {"5", "--min", "5", "--class", "not-modular", "--format", "json"});
    ASSERT_EQ(m.exitcode, 0) << m.err;
    EXPECT_EQ(namesof(m.out), std::vector<std::string>{"L5_2"});
    // --first names each property asked for, with the witness of each one
    // the lattice lacks: M3, whose atoms form a cycle of join dependencies.
    const auto f = lattices(dir, {"8", "--class", "modular", "--class", "not-lower-bounded", "--first"});
    ASSERT_EQ(f.exitcode, 0) << f.err;
    EXPECT_NE(f.out.find("first: modular5_"), std::string::npos) << f.out;
    EXPECT_NE(f.out.find("covers: 0-a 0-b 0-c a-1 b-1 c-1"), std::string::npos) << f.out;
    EXPECT_NE(f.out.find("  is not: lower-bounded ("), std::string::npos) << f.out;
}

TEST(ClassesCommand, BadArgumentsExitOneWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"5", "--class", "booleann"},
        {"5", "--class", "not-"},
        {"5", "--satisfying", "x + = y"},
        {"9", "--failing", modular, "--first", "--part", "0/2"},
        {"9", "--class", "modular", "--first", "--checkpoint", "c.txt"},
        {"33", "--class", "modular"},
        {"16", "--satisfying", modular},
        {"2", "--class", "modular", "--part", "1/2"},
        // The distributive class is made whole in seconds: no parts, no checkpoint.
        {"10", "--class", "distributive", "--part", "0/2"},
        {"10", "--class", "modular", "--class", "distributive", "--checkpoint", "c.txt"},
    };
    for (const auto& args : cases) {
        TempDir dir;
        const auto r = lattices(dir, args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(r.exitcode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("latkit: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(dir.list().empty());
    }
}

}  // namespace

namespace {

// Runs latkit with args in dir, its standard error a terminal (a
// pseudo-terminal), its standard output thrown away; what it wrote there.
std::string onterminal(const TempDir& dir, const std::vector<std::string>& args) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv = {const_cast<char*>(latkit.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(latkit.c_str(), argv.data());
        _exit(127);
    }
    std::string text;
    char buf[4096];
    // The terminal ends (EIO) when the program has ended.
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

}  // namespace

// The progress line of a class count and of a count by a law, beside the
// count of all lattices, on a terminal: the size being made, the laws
// checked on a size, the lattices of N elements counted with the share of
// their parents; erased before the program ends.
TEST(ClassesCommand, ProgressLineOnATerminal) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{"lattices", "10"}, {"10 elements: "}},
        {{"lattices", "12", "--class", "modular", "--min", "12"},
         {"11 elements: 0 lattices, 0.0% done", "12 elements: "}},
        {{"lattices", "10", "--min", "9", "--satisfying", "x = x"},
         {"9 elements: the laws checked on 0 of 1,078 lattices, 0.0% done", "10 elements: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        TempDir dir;
        const std::string text = onterminal(dir, c.args);
        for (const std::string& s : c.shown) EXPECT_NE(text.find("\r\033[K" + s), std::string::npos) << text;
        EXPECT_NE(text.find("% done"), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - std::min<size_t>(text.size(), 4)), "\r\033[K") << text;
    }
}
