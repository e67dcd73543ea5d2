// latkit variety end to end: the files it writes are read by Ordanik and
// varnel, and varnel finds the free lattices of the varieties in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "common/runner.h"
#include "formats/tablefile.h"
#include "lattice/make.h"

using lttest::run;
using lttest::TempDir;

namespace {

const std::string latkit = LATKIT_EXE, ordanik = ORDANIK_EXE, varnel = VARNEL_EXE;

std::string tablefile(const std::vector<lat::Lattice>& ls) {
    std::string t;
    for (const auto& l : lat::tablefilelines(ls)) t += l + "\r\n";
    return t;
}

// |L| as varnel reports it for the single product of the files in dir.
long varnelsize(const TempDir& dir, const std::string& sub) {
    auto r = run(varnel, {sub + "/lattices.txt", sub + "/assign.txt", "nnnnn", "0"}, dir.path());
    EXPECT_EQ(r.exitcode, 0) << r.out << r.err;
    std::smatch m;
    if (!std::regex_search(r.out, m, std::regex("\\|L\\|=([0-9]+);"))) {
        ADD_FAILURE() << r.out;
        return -1;
    }
    return std::stol(m[1]);
}

// Ordanik's numeric report of posets.txt equals lattices.txt, stamps aside.
void expectordanikagrees(const TempDir& dir, const std::string& sub) {
    auto r = run(ordanik, {sub + "/posets.txt", "n"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.out;
    EXPECT_EQ(lttest::maskclock(dir.read(sub + "/posets_r0.txt")), lttest::maskclock(dir.read(sub + "/lattices.txt")));
}

}  // namespace

TEST(LatkitVariety, FreeLatticesThroughVarnel) {
    TempDir dir;
    dir.write("c2.txt", tablefile({lattest::chain(2)}));
    dir.write("m3.txt", tablefile({lattest::m3()}));
    dir.write("n5.txt", tablefile({lattest::n5()}));
    dir.write("m3n5.txt", tablefile({lattest::m3(), lattest::n5()}));
    struct Case {
        std::vector<std::string> args;
        long size;
    };
    const Case cases[] = {
        {{"c2.txt"}, 18},          {{"m3.txt"}, 28},           {{"n5.txt"}, 99},
        {{"m3n5.txt"}, 379},       {{"m3.txt", "n5.txt"}, 379}, {{"--up-to", "5"}, 379},
        {{"--up-to", "6"}, 2603},
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string sub = "v" + std::to_string(++k);
        std::vector<std::string> args = {"variety", "-o", sub};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        EXPECT_NE(r.out.find("Wrote "), std::string::npos) << r.out;
        expectordanikagrees(dir, sub);
        EXPECT_EQ(varnelsize(dir, sub), c.size) << c.args[0];
    }
}

// --irreducible on lattice table files: the quotients that are no lattice
// of K are written under their catalogue names (L<n>_<i>), so Ordanik and
// varnel read the files back, and varnel finds the same free lattice as
// from all the factors. B2, N5 and C3 have proper quotients; in --up-to 5
// every quotient is a lattice of K.
TEST(LatkitVariety, IrreducibleFromFiles) {
    TempDir dir;
    dir.write("b2.txt", tablefile({lattest::b2()}));
    dir.write("n5.txt", tablefile({lattest::n5()}));
    dir.write("m3c3.txt", tablefile({lattest::m3(), lattest::chain(3)}));
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> given;  // the names of K
        long size;
    };
    const Case cases[] = {
        {{"b2.txt"}, {"B2"}, 18},
        {{"n5.txt"}, {"N5"}, 99},
        {{"m3c3.txt"}, {"M3", "C3"}, 28},
        {{"--up-to", "5"}, {}, 379},
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string sub = "si" + std::to_string(++k);
        std::vector<std::string> args = {"variety", "--irreducible", "-o", sub};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.out.find("subdirectly irreducible quotient"), std::string::npos) << r.out;
        expectordanikagrees(dir, sub);
        EXPECT_EQ(varnelsize(dir, sub), c.size) << c.args[0];
        for (const lat::Lattice& l : lat::readtablefile(dir.file(sub + "/lattices.txt"))) {
            const bool given = std::find(c.given.begin(), c.given.end(), l.name) != c.given.end();
            EXPECT_TRUE(given || std::regex_match(l.name, std::regex("L[0-9]+_[0-9]+"))) << c.args[0] << ": " << l.name;
        }
    }
    // B2's quotients are two-element chains: one lattice, L2_1.
    EXPECT_EQ(lat::readtablefile(dir.file("si1/lattices.txt")).size(), 1u);
    EXPECT_NE(dir.read("si1/assign.txt").find("\\lattice=L2_1 \\with"), std::string::npos) << dir.read("si1/assign.txt");
}

TEST(LatkitVariety, NamesAndFactorLines) {
    TempDir dir;
    dir.write("c2.txt", tablefile({lattest::chain(2)}));
    auto r = run(latkit, {"variety", "c2.txt", "-o", "out"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    // The chain keeps its name and element names; the six non-constant
    // triples, in lexicographic order.
    EXPECT_EQ(dir.read("out/assign.txt").substr(dir.read("out/assign.txt").find("\\lattice")),
              lttest::crlf("\\lattice=C2 \\with x=e0 y=e0 z=e1\n\\lattice=C2 \\with x=e0 y=e1 z=e0\n"
                           "\\lattice=C2 \\with x=e0 y=e1 z=e1\n\\lattice=C2 \\with x=e1 y=e0 z=e0\n"
                           "\\lattice=C2 \\with x=e1 y=e0 z=e1\n\\lattice=C2 \\with x=e1 y=e1 z=e0\n% end\n"));
    EXPECT_NE(r.out.find("Wrote 1 lattice and 6 factors"), std::string::npos) << r.out;
}

TEST(LatkitVariety, Errors) {
    TempDir dir;
    dir.write("c2.txt", tablefile({lattest::chain(2)}));
    dir.write("bad.txt", "\\Poset=X,\r\n\\size=2\r\n");
    dir.write("file", "");
    // Names that Ordanik or varnel would not read back from the files.
    auto renamed = [](const std::string& name, const std::vector<std::string>& elements) {
        lat::Lattice l = lattest::chain(static_cast<int>(elements.size()));
        l.name = name;
        l.names = elements;
        return tablefile({l});
    };
    dir.write("blank.txt", renamed("C 2", {"0", "1"}));
    dir.write("longname.txt", renamed(std::string(31, 'C'), {"0", "1"}));
    dir.write("longelem.txt", renamed("C2", {"0", "topmost"}));
    dir.write("badchar.txt", renamed("C2", {"0", "l"}));
    dir.write("nonascii.txt", renamed("C\xC3\xA9", {"0", "1"}));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"variety", "c2.txt"}, 1, "--output"},
        {{"variety", "-o", "out"}, 1, "give lattice table files or --up-to N"},
        {{"variety", "c2.txt", "--up-to", "3", "-o", "out"}, 1, "excludes"},
        {{"variety", "c2.txt", "--atoms", "--coatoms", "-o", "out"}, 1, "excludes"},
        {{"variety", "missing.txt", "-o", "out"}, 2, "cannot read missing.txt"},
        {{"variety", "bad.txt", "-o", "out"}, 1, "bad.txt:"},
        {{"variety", "c2.txt", "c2.txt", "-o", "out"}, 1, "two lattices are named C2"},
        {{"variety", "c2.txt", "-o", "file/out"}, 2, "cannot create the folder file/out"},
        {{"variety", "blank.txt", "-o", "out"}, 1, "the lattice name \"C 2\" has a character"},
        {{"variety", "longname.txt", "-o", "out"}, 1, "is longer than the 30 characters Ordanik reads"},
        {{"variety", "longelem.txt", "-o", "out"}, 1, "the element name \"topmost\" is not 1 to 5 characters"},
        {{"variety", "badchar.txt", "-o", "out"}, 1, "the element name \"l\" has a character Ordanik does not take"},
        {{"variety", "nonascii.txt", "-o", "out"}, 1, "has a character that Ordanik or varnel does not read back"},
    };
    for (const auto& c : cases) {
        auto r = run(latkit, c.args, dir.path());
        EXPECT_EQ(r.exitcode, c.code) << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("latkit: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(dir.exists("out/assign.txt")) << c.args[1];
    }
}

// With N generators: the free distributive lattice on four generators (166
// elements, D(4) - 2) counted by latkit free from the files latkit variety
// writes, whose factor lines varnel refuses as it refuses any bad line.
TEST(LatkitVariety, MoreGenerators) {
    TempDir dir;
    dir.write("c2.txt", tablefile({lattest::chain(2)}));
    auto r = run(latkit, {"variety", "c2.txt", "--generators", "4", "-o", "fd4"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.out.find("14 factors"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("varnel reads three generators only"), std::string::npos) << r.out;
    EXPECT_NE(dir.read("fd4/assign.txt").find("\\lattice=C2 \\with x1=e0 x2=e0 x3=e0 x4=e1"), std::string::npos);
    r = run(latkit, {"free", "fd4"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.out.find("size: 166\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("atoms: 4\n"), std::string::npos) << r.out;
    r = run(varnel, {"fd4/lattices.txt", "fd4/assign.txt", "nnnnn", "0"}, dir.path());
    EXPECT_NE(r.exitcode, 0);
    EXPECT_NE(r.out.find("Wrong \\lattice= ... line in fd4/assign.txt"), std::string::npos) << r.out;
}
