// The all-subsets run: the order of the subsets, constraints, spectra and
// pairs, the statistics line, a whole run byte for byte, and the same bytes
// from one thread and from two.
#include <gtest/gtest.h>

#include "common/runner.h"
#include "harness.h"
#include "varnel/subsets.h"

namespace {

// Every test that reads a lattice or assignment fixture takes it from this products directory
// under LT_FIXTURES.
const std::string products = std::string(LT_FIXTURES) + "/varnel/fixtures/products/";

// Renders the selection flags e[1..n] as 'y'/'n' letters and ignores e[0]; for example {false,
// true, false, true} with n = 3 gives "yny". The result is used both in expected text and in
// failure messages.
std::string sel(const bool* e, int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += e[i] ? 'y' : 'n';
    return s;
}

// Starting from all three selected with num = 3, the recorded order counts down in binary with
// factor 1 as the highest bit. num follows the number of selected factors, and the loop ends once
// the selection is empty.
TEST(Subsets, OrderOfThreeFactors) {
    // Factors are numbered from 1, so e[0] is unused and e[1..3] are the flags.
    bool e[4] = {false, true, true, true};
    int32_t num = 3;
    std::vector<std::string> seen;
    do {
        seen.push_back(sel(e, 3) + std::to_string(num));
        // Each call must report success, including the seventh, which goes from nny to the empty
        // selection.
        ASSERT_TRUE(varnel::nextsubset(3, e, num));
    } while (varnel::anyeffective(3, e));
    EXPECT_EQ(seen, (std::vector<std::string>{"yyy3", "yyn2", "yny2", "ynn1", "nyy2", "nyn1", "nny1"}));
    // From the empty selection there is no further subset.
    EXPECT_FALSE(varnel::nextsubset(3, e, num));
}

// A constraint {a, b} forbids a and b together, so {2, 2} forbids factor 2 at all. Traced: yyy and
// yny hold 1 and 3 and are rejected; nyn holds 2 and is rejected; ynn and nny pass.
TEST(Subsets, Constraints) {
    varnel::Factors f;
    f.numdirfacts = 3;
    f.numconstraints = 2;
    f.constraints[1] = {1, 3};  // not 1 and 3 together
    f.constraints[2] = {2, 2};  // never 2
    struct Case {
        std::array<bool, 4> e;
        bool allowed;
    } cases[] = {
        {{false, true, true, true}, false}, {{false, true, false, true}, false}, {{false, true, false, false}, true},
        {{false, false, false, true}, true}, {{false, false, true, false}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(varnel::testconstraints(f, c.e.data()), c.allowed) << sel(c.e.data(), 3);
    // The constraints stay stored, but with the count at 0 even the full selection rejected above
    // passes, so only the first numconstraints entries are consulted.
    f.numconstraints = 0;
    EXPECT_TRUE(varnel::testconstraints(f, cases[0].e.data()));
}

// The arguments are steps, disregarded and elaborated. The percentage is disregarded over steps
// with two decimals, right-aligned in six places; for example 4 of 7 gives " 57.14".
TEST(Subsets, StatisticsLine) {
    EXPECT_EQ(varnel::statisticsline(7, 0, 7), ":: 7 steps: 0 (  0.00%) disregarded, 7 elaborated");
    EXPECT_EQ(varnel::statisticsline(7, 4, 3), ":: 7 steps: 4 ( 57.14%) disregarded, 3 elaborated");
    // All steps disregarded fill the whole field: "100.00".
    EXPECT_EQ(varnel::statisticsline(3, 3, 0), ":: 3 steps: 3 (100.00%) disregarded, 0 elaborated");
    // 100 times the disregarded count is 32-bit arithmetic.
    EXPECT_EQ(vtest::outcome([] { varnel::statisticsline(30000000, 21474837, 0); }), "abend 215: Runtime error 215");
}

// addatomcount keeps atomspec sorted and free of repeats: {1,2,3,7} plus 5, 7, 1, 9, 5 gives
// {1,2,3,5,7,9}. seedpairs starts acpairs with six pairs. addpair appends only pairs not yet
// present, so (3,2) and (1,4) are added and (2,3) is ignored.
TEST(Subsets, SpectraAndPairs) {
    varnel::Spectra s;
    s.atomspec = {1, 2, 3, 7};
    for (int v : {5, 7, 1, 9, 5}) varnel::addatomcount(s, v);
    EXPECT_EQ(s.atomspec, (std::vector<int32_t>{1, 2, 3, 5, 7, 9}));
    varnel::seedpairs(s);
    varnel::addpair(s, 3, 2);
    varnel::addpair(s, 2, 3);
    varnel::addpair(s, 1, 4);
    EXPECT_EQ(s.acpairs, (std::vector<std::pair<int32_t, int32_t>>{
                             {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 3}, {3, 2}, {1, 4}}));
    // The pair (0, 0) stops the run with its own message.
    EXPECT_EQ(vtest::outcome([&] { varnel::addpair(s, 0, 0); }), "Error code: gWm9x");
    // The loop adds new pairs (a, 1) until there are exactly 4000. One more new pair then stops
    // the run.
    for (int a = 10; s.acpairs.size() < 4000; ++a) varnel::addpair(s, a, 1);
    EXPECT_EQ(vtest::outcome([&] { varnel::addpair(s, 1, 99); }), "Error: two many pairs of (#atoms, #coatoms)");
}

// Three chains whose generators are the atoms of the cube, the first and the
// third never together; every step worked out by hand.
TEST(Subsets, WholeRunByHand) {
    // Runs the built program in a temporary directory with all-subsets and per-step options and
    // progress step 1. It compares the clock-masked console and result file with text worked out
    // here.
    lttest::TempDir dir;
    dir.write("lat.txt", lttest::readfile(products + "c2m3.txt"));
    dir.write("asg.txt", lttest::readfile(products + "cube-if.txt"));
    auto r = lttest::run(VARNEL_EXE, {"lat.txt", "asg.txt", "nnnii", "1"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    // The header of one step: its number, the product size |L|, the selection letters and how many
    // factors are selected.
    auto step = [](int n, int size, const char* s, int eff) {
        return "(Step " + std::to_string(n) + ") |L|=" + std::to_string(size) + ". " + std::to_string(eff) +
               " effective factors: [" + s + "]";
    };
    // With file set, this is the result file's atom count line that introduces the atom list;
    // otherwise it is the console form with both counts.
    auto counts = [](int a, int c, bool file) {
        return file ? "(WARNING at the end!) The number of atoms is " + std::to_string(a) +
                          ".  The atoms are as follows:\n"
                    : "(WARNING at the end!) The number of atoms is " + std::to_string(a) + "\n" +
                          "(WARNING at the end!)  The number of coatoms is " + std::to_string(c) + "\n";
    };
    // The result file's coatom count line, which introduces the coatom list.
    auto coatoms = [](int c) {
        return "(WARNING at the end!) The number of coatoms is " + std::to_string(c) + ".  The coatoms are as follows:\n";
    };
    // The fixed closing warning, written to both console and file.
    const std::string warning =
        "!!!!Warning: the information below about ATOMS is complete iff the variety is\n"
        " nontrivial and, up to automorphisms, the input contains ALL x*z=y*z=0\n"
        " assigments. Similarly for COATOMS: all x+z=y+z=1 are needed. For DOUBLE\n"
        " spectra, all assignments are needed up to automorphisms. For all spectra,\n"
        " 2- and 1-valued assignments can (and should) be omitted, except for C_2.\n";
    // There are 7 steps for the 7 non-empty subsets. Steps 1 (yyy) and 3 (yny) select factors 1
    // and 3 together and are disregarded: 2/7 = 28.57%.
    const std::string stats = ":: 7 steps: 2 ( 28.57%) disregarded, 5 elaborated\n";
    // Largest counts and the spectra; the selection named is the first one where each largest
    // value occurs.
    const std::string atomslines =
        ">>:: Largest |{atoms}|=2; occured at, say, [yyn]\n\n>>:: Atom spectrum = { 1, 2, 3}\n\n";
    const std::string coatomslines =
        ">>:: Largest |{coatoms}|=2; occured at, say, [yyn]\n\n>>:: Coatom spectrum = { 1, 2, 3}\n\n";
    const std::string sizeline = ">>:: Largest |L| = 4; occurred at, say, [yyn]\n\n";
    const std::string pairs =
        "The number of pairs (|{atoms}|,|{atoms}|) (including those obtained by\n"
        "theoretical considerations) is 6; these pairs are:\n"
        " (1,1), (1,2), (2,1), (2,2), (2,3), (3,3)\n\n";
    // On the console, disregarded steps leave no step lines. The "out of 8" total is 2 to the
    // power of the three factors, just as one factor gives "out of 2" below.
    const std::string console =
        "varnel, v. Oct 17, 2020: for the number of atoms of a 3-generated lattice.\n"
        "Computes subdirect products of finite lattices generated by three vectors.\n\n"
        "lat.txt has been opened.\nasg.txt has been opened.\n"
        "      Started (DD/MM/YY:) D/M/Y, at H:M:S:MS\n"
        " 1th product out of 8\n"
        "\n" + step(2, 4, "yyn", 2) + "\n" + counts(2, 2, false) +
        " 3th product out of 8\n"
        "\n" + step(4, 2, "ynn", 1) + "\n" + counts(1, 1, false) +
        "\n" + step(5, 4, "nyy", 2) + "\n" + counts(2, 2, false) +
        "\n" + step(6, 2, "nyn", 1) + "\n" + counts(1, 1, false) +
        "\n" + step(7, 2, "nny", 1) + "\n" + counts(1, 1, false) +
        "\n" + stats + "\n" + warning + "\n" + atomslines + coatomslines + sizeline + pairs +
        "      Terminated (DD/MM/YY:) D/M/Y, at H:M:S:MS\n"
        "Assuming that it is shorter than four weeks, the time elapsed is: \n  ELAPSED\n"
        "Thank you for using this program! Hit <enter> twice to quit.\n";
    // maskclock turns dates, times and the elapsed time into the placeholders used above.
    EXPECT_EQ(lttest::maskclock(r.out), console);

    // Builds a step's block in the result file. Each atom or coatom vector takes one line, so the
    // counts are the line counts of the given lists.
    auto allowed = [&](int n, int size, const char* s, int eff, const std::string& atoms, const std::string& coats) {
        int na = static_cast<int>(std::count(atoms.begin(), atoms.end(), '\n'));
        int nc = static_cast<int>(std::count(coats.begin(), coats.end(), '\n'));
        return "\n\n" + step(n, size, s, eff) + "\n" + counts(na, nc, true) + atoms + "\n" + coatoms(nc) + coats +
               "\n\n";
    };
    // The block that a step rejected by constraints leaves in the result file.
    auto disregarded = [](int n, const char* s) {
        return "\n\n(Step " + std::to_string(n) + ") Disregarded by constraints.  [" + s + "]\n\n";
    };
    // Unlike the console, the result file echoes the input names, the assignments and the
    // constraints, and lists every step in order, including the disregarded ones.
    const std::string file =
        "% varnel, v. Oct 17, 2020: for the number of atoms of a 3-generated lattice.\n"
        " Computes subdirect products of finite lattices generated by three vectors.\n%\n"
        " The subdirect factors are taken from   lat.txt\n The assignments are taken from   asg.txt\n"
        "      Started (DD/MM/YY:) D/M/Y, at H:M:S:MS\n"
        "\n--->  The assingments are the following <----\n"
        "\\lattice=C2 \\with x=0 y=0 z=1\n\\lattice=C2 \\with x=0 y=1 z=0\n\\lattice=C2 \\with x=1 y=0 z=0\n"
        "\n--->  The constraints are as follows <----\n"
        "\\if C2 \\with x=0 y=0 z=1 \\ThenNot C2 \\with x=1 y=0 z=0\n\n" +
        disregarded(1, "yyy") + allowed(2, 4, "yyn", 2, "[0,1,0,];\n[1,0,0,];\n", "[0,1,0,];\n[1,0,0,];\n") +
        disregarded(3, "yny") + allowed(4, 2, "ynn", 1, "[1,0,0,];\n", "[0,0,0,];\n") +
        allowed(5, 4, "nyy", 2, "[0,0,1,];\n[0,1,0,];\n", "[0,0,1,];\n[0,1,0,];\n") +
        allowed(6, 2, "nyn", 1, "[0,1,0,];\n", "[0,0,0,];\n") + allowed(7, 2, "nny", 1, "[0,0,1,];\n", "[0,0,0,];\n") +
        "\n" + stats + "\n" + warning + "\n" + atomslines + coatomslines + sizeline + pairs +
        "      Terminated (DD/MM/YY:) D/M/Y, at H:M:S:MS\n"
        "Assuming that it is shorter than four weeks, the time elapsed is: \n  ELAPSED\n"
        "Thank you for using this program!\n";
    // The result file name is not fixed, so exactly one name containing "_result" must appear.
    auto names = dir.list("_result");
    ASSERT_EQ(names.size(), 1u);
    // The expected text is written with "\n" and converted to CRLF, as the result file uses.
    EXPECT_EQ(lttest::maskclock(dir.read(names[0])), lttest::crlf(file));
}

// Runs the all-subsets run in memory and gives console and result file.
std::pair<std::string, std::string> subsetsrun(const std::string& lat, const std::string& asg, const std::string& opts,
                                               int32_t step, int threads, std::string* stop = nullptr) {
    // Sets up an in-memory rig and decodes options and progress step as the program does. It then
    // sets the thread count and reads, selects all factors and runs; a stop is captured as text
    // instead of ending the test.
    vtest::Rig rig;
    rig.latfile(lat);
    rig.asgfile(asg);
    rig.openresult();
    varnel::Varnel& v = rig.v();
    v.args = {"lat.txt", "asg.txt", opts, std::to_string(step)};
    varnel::readoptions(v);
    v.threads = threads;
    std::string out = vtest::outcome([&] {
        varnel::readlattices(v);
        varnel::readassignments(v);
        varnel::selectall(v.facts, v.ws);
        varnel::runsubsets(v);
    });
    // An empty string means the run ended without a stop.
    if (stop) *stop = out;
    return {rig.console(), rig.result()};
}

TEST(Subsets, Stops) {
    const std::string lat = lttest::readfile(products + "c2m3.txt");
    std::string stop;
    // A factor whose x, y and z coincide: its single-factor subset has one
    // element; the step's line is written before the stop.
    auto [con, file] = subsetsrun(lat, "\\lattice=M3 \\with x=a y=b z=c\r\n\\lattice=C2 \\with x=0 y=0 z=0\r\n",
                                  "nnnii", 0, 1, &stop);
    // The second factor's x, y and z coincide, so subset [ny] has a one-element product. Its step
    // line reaches the file before the stop, and no "::" summary follows.
    EXPECT_EQ(stop, "Error code: gWm9x");
    EXPECT_NE(file.find("(Step 3) |L|=1. 1 effective factors: [ny]\r\n"), std::string::npos);
    EXPECT_EQ(file.find("::"), std::string::npos);

    // 31 identical factors, one more than the all-subsets run accepts.
    std::string many;
    for (int i = 0; i < 31; ++i) many += "\\lattice=C2 \\with x=0 y=1 z=1\r\n";
    subsetsrun(lat, many + "% end\r\n", "nnni", 0, 1, &stop);
    EXPECT_EQ(stop, "Too many direct factors for the all-subsets run (at most 30)");
}

// A single factor constrained against itself leaves its only subset disregarded. The summary then
// reports 0 for the largest counts at selection [n].
TEST(Subsets, NothingElaborated) {
    const std::string lat = lttest::readfile(products + "c2m3.txt");
    auto [con, file] = subsetsrun(lat, "\\lattice=C2 \\with x=0 y=1 z=1\r\n"
                                       "\\if C2 \\with x=0 y=1 z=1 \\ThenNot C2 \\with x=0 y=1 z=1",
                                  "nnni", 1, 1);
    EXPECT_NE(con.find(":: 1 steps: 1 (100.00%) disregarded, 0 elaborated\n"), std::string::npos) << con;
    EXPECT_NE(con.find(">>:: Largest |{atoms}|=0; occured at, say, [n]\n"), std::string::npos);
    EXPECT_NE(con.find(">>:: Largest |L| = 0; occurred at, say, [n]\n"), std::string::npos);
    EXPECT_NE(con.find(" 1th product out of 2\n"), std::string::npos);
}

// The products of different subsets may be computed on two threads; what
// is written must not change by a byte.
TEST(Subsets, SameBytesOnOneAndTwoThreads) {
    const std::string bench = LT_BENCH_INPUTS;
    std::string lat = lttest::readfile(bench + "/fm3n5/lattices.txt");
    std::string asg = lttest::readfile(bench + "/fm3n5/assign.txt");
    // Drop the closing comment and add two constraints between factors.
    asg = asg.substr(0, asg.rfind("% end"));
    // a is the first factor line and b the first N5 factor line, since the search for b starts at
    // that N5 line.
    size_t a = asg.find("\\lattice=");
    size_t b = asg.find("\\lattice=", asg.find("\\lattice=N5"));
    auto side = [&](size_t at) {
        // Takes the text after "\lattice=" (9 characters) up to the line's CR; this relies on CRLF
        // line ends in the bench input.
        std::string line = asg.substr(at + 9, asg.find('\r', at) - at - 9);
        return line;
    };
    // The first constraint forbids a with b; the second forbids b in any subset.
    asg += "\\if " + side(a) + " \\ThenNot " + side(b) + "\r\n";
    asg += "\\if " + side(b) + " \\ThenNot " + side(b);
    // The runs cover per-step information on and off, all letter options on, and progress steps 0,
    // 1 and 3.
    const std::pair<const char*, int32_t> runs[] = {{"nnnii", 1}, {"iiiii", 0}, {"nnnin", 3}};
    for (auto [opts, step] : runs) {
        auto one = subsetsrun(lat, asg, opts, step, 1);
        auto two = subsetsrun(lat, asg, opts, step, 2);
        // Console and result file must match byte for byte between one thread and two.
        EXPECT_EQ(one.first, two.first) << opts << " " << step;
        EXPECT_EQ(one.second, two.second) << opts << " " << step;
    }
}

}  // namespace
