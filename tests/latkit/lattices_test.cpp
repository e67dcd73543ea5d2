// latkit lattices run as a program: the counts, the poset files that the
// built Ordanik reads and turns into latkit's own table files, the files of
// K lattices, the listings by parts, and the exits on bad arguments and
// unwritable files.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/runner.h"
#include "formats/tablefile.h"

using lttest::maskclock;
using lttest::run;
using lttest::TempDir;

namespace {

const std::string latkit = LATKIT_EXE;
const std::string ordanik = ORDANIK_EXE;

lttest::RunResult lattices(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "lattices");
    return run(latkit, args, dir.path());
}

int countof(const std::string& text, const std::string& what) {
    int k = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++k;
    return k;
}

TEST(LatticesCommand, CountsOneLinePerSize) {
    TempDir dir;
    auto r = lattices(dir, {"8"});
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(r.out, "1 1\n2 1\n3 1\n4 2\n5 5\n6 15\n7 53\n8 222\n");
    EXPECT_EQ(r.err, "");
    r = lattices(dir, {"9", "--min", "9", "--threads", "1", "-o", "c.txt"});
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("c.txt"), "9 1078\n");
}

// The known numbers of lattices up to 12 elements (about 2 s; the
// benchmark checks 13).
TEST(LatticesCommand, CountsUpToTwelveAreTheKnownNumbers) {
    TempDir dir;
    const auto r = lattices(dir, {"12", "--min", "10"});
    EXPECT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(r.out, "10 5994\n11 37622\n12 262776\n");
}

TEST(LatticesCommand, OrdanikReadsThePosetsAndWritesTheTableLatkitWrites) {
    TempDir dir;
    auto r = lattices(dir, {"5", "--format", "posets", "-o", "x.txt"});
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string posets = dir.read("x.txt");
    EXPECT_EQ(countof(posets, "\\beginposet\r\n"), 1 + 1 + 2 + 5);
    EXPECT_NE(posets.find("\\name\r\nL5_5\r\n"), std::string::npos);
    EXPECT_TRUE(posets.size() >= 10 && posets.compare(posets.size() - 10, 10, "\\enddata\r\n") == 0);

    const auto o = run(ordanik, {"x.txt", "n"}, dir.path());
    ASSERT_EQ(o.exitcode, 0) << o.out << o.err;
    ASSERT_TRUE(dir.exists("x_r0.txt"));
    r = lattices(dir, {"5", "--format", "table"});
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(maskclock(r.out), maskclock(dir.read("x_r0.txt")));
    // The same bytes through -o.
    ASSERT_EQ(lattices(dir, {"5", "--format", "table", "-o", "t.txt"}).exitcode, 0);
    EXPECT_EQ(maskclock(dir.read("t.txt")), maskclock(r.out));
}

TEST(LatticesCommand, PerFileWritesNumberedFilesOfKLattices) {
    TempDir dir;
    // Sizes 2 to 6: 1 + 1 + 2 + 5 + 15 = 24 lattices, files of 7.
    auto r = lattices(dir, {"6", "--format", "posets", "--per-file", "7", "-o", "set.txt"});
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(dir.list("set"), (std::vector<std::string>{"set-1.txt", "set-2.txt", "set-3.txt", "set-4.txt"}));
    r = lattices(dir, {"6", "--format", "table", "--per-file", "7", "-o", "tab"});
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(dir.list("tab"), (std::vector<std::string>{"tab-1.txt", "tab-2.txt", "tab-3.txt", "tab-4.txt"}));
    const std::vector<int> sizes = {7, 7, 7, 3};
    for (int f = 1; f <= 4; ++f) {
        SCOPED_TRACE(f);
        const std::string posets = dir.read("set-" + std::to_string(f) + ".txt");
        EXPECT_EQ(countof(posets, "\\beginposet"), sizes[f - 1]);
        EXPECT_EQ(countof(posets, "\\enddata"), 1);
        // Each table file is what Ordanik writes for the poset file of the same number.
        const auto o = run(ordanik, {"set-" + std::to_string(f) + ".txt", "n"}, dir.path());
        ASSERT_EQ(o.exitcode, 0) << o.out;
        EXPECT_EQ(maskclock(dir.read("set-" + std::to_string(f) + "_r0.txt")),
                  maskclock(dir.read("tab-" + std::to_string(f) + ".txt")));
    }
    EXPECT_NE(dir.read("set-1.txt").find("\\name\r\nL2_1\r\n"), std::string::npos);
    EXPECT_NE(dir.read("set-4.txt").find("\\name\r\nL6_15\r\n"), std::string::npos);
}

// A listing in files of K lattices that ends well removes the pieces of an
// earlier listing under its name past its own last piece, and only files
// named exactly as such pieces; one that fails leaves them.
TEST(LatticesCommand, PerFileRemovesTheEarlierListingsLaterPieces) {
    TempDir dir;
    // Modular lattices of 1 to 9 elements: 139 in 14 files of 10;
    // distributive ones: 62 in 7.
    const std::vector<std::string> modular = {"9", "--class", "modular", "--format", "json", "--per-file", "10", "-o", "pm"};
    const std::vector<std::string> distributive = {"9", "--class", "distributive", "--format", "json",
                                                   "--per-file", "10", "-o", "pm"};
    ASSERT_EQ(lattices(dir, modular).exitcode, 0);
    ASSERT_EQ(dir.list("pm-").size(), 14u);
    // Not pieces of this listing: other names, extensions, numbers written
    // otherwise, and a folder.
    const std::vector<std::string> others = {"pm-08.json", "pm-9.txt", "pm-x.json", "pmx-9.json", "pm-9.json.bak",
                                             "pm-+9.json", "pm-.json"};
    for (const auto& f : others) dir.write(f, "other\n");
    ASSERT_EQ(std::system(("mkdir " + dir.file("pm-99.json")).c_str()), 0);
    // A listing that fails (a folder where its fifth piece goes) leaves every
    // earlier piece.
    ASSERT_EQ(std::system(("mv " + dir.file("pm-5.json") + " " + dir.file("keep") + " && mkdir " + dir.file("pm-5.json")).c_str()), 0);
    auto r = lattices(dir, distributive);
    EXPECT_EQ(r.exitcode, 2) << r.err;
    EXPECT_TRUE(dir.exists("pm-14.json"));
    ASSERT_EQ(std::system(("rmdir " + dir.file("pm-5.json") + " && mv " + dir.file("keep") + " " + dir.file("pm-5.json")).c_str()), 0);
    r = lattices(dir, distributive);
    ASSERT_EQ(r.exitcode, 0) << r.err;
    std::vector<std::string> left = {"pm-+9.json", "pm-.json", "pm-08.json", "pm-1.json", "pm-2.json", "pm-3.json",
                                     "pm-4.json", "pm-5.json", "pm-6.json", "pm-7.json", "pm-9.json.bak", "pm-9.txt",
                                     "pm-99.json", "pm-x.json", "pmx-9.json"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(dir.list("pm"), left);
    std::string all;
    for (int f = 1; f <= 7; ++f) all += dir.read("pm-" + std::to_string(f) + ".json");
    EXPECT_EQ(countof(all, "\"name\":\"distributive"), 62);
    EXPECT_EQ(countof(all, "\"name\":\"modular"), 0);
    for (const auto& f : others) EXPECT_EQ(dir.read(f), "other\n") << f;
}

TEST(LatticesCommand, LongTableIsNumberedOnAcrossItsPieces) {
    // The 1,078 lattices of 9 elements: more than one piece of the writer.
    TempDir dir;
    const auto r = lattices(dir, {"9", "--min", "9", "--format", "table"});
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(countof(r.out, "% Ordanik version"), 1);
    std::istringstream lines(r.out);
    int k = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("\\Poset=", 0) != 0) continue;
        ++k;
        const std::string head = "\\Poset=L9_" + std::to_string(k) + ", i.e., the " + std::to_string(k) + "-st/";
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    }
    EXPECT_EQ(k, 1078);
}

// --format json, read with a JSON library, against the table file of the
// same lattices: names, elements, covering pairs, join and meet tables.
TEST(LatticesCommand, JsonAgreesWithTheTableFile) {
    TempDir dir;
    ASSERT_EQ(run(latkit, {"lattices", "7", "--format", "json", "-o", "l.json"}, dir.path()).exitcode, 0);
    ASSERT_EQ(run(latkit, {"lattices", "7", "--format", "table", "-o", "l.txt"}, dir.path()).exitcode, 0);
    const auto table = lat::readtablefile(dir.file("l.txt"));
    std::istringstream in(dir.read("l.json"));
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(in, line);) objects.push_back(nlohmann::json::parse(line));
    // The json file starts at one element, the table file at two.
    ASSERT_EQ(objects.size(), table.size() + 1);
    EXPECT_EQ(objects[0]["size"], 1);
    for (size_t k = 0; k < table.size(); ++k) {
        const lat::Lattice& l = table[k];
        const nlohmann::json& o = objects[k + 1];
        EXPECT_EQ(o["name"], l.name);
        EXPECT_EQ(o["size"], l.n);
        EXPECT_EQ(o["elements"].get<std::vector<std::string>>(), l.names);
        std::vector<std::pair<int, int>> covers;
        for (int a = 0; a < l.n; ++a)
            for (int b = 0; b < l.n; ++b)
                if (lat::has(l.uppercovers(a), b)) covers.emplace_back(a, b);
        EXPECT_EQ((o["covers"].get<std::vector<std::pair<int, int>>>()), covers) << l.name;
        for (int a = 0; a < l.n; ++a)
            for (int b = 0; b < l.n; ++b) {
                EXPECT_EQ(o["join"][a][b], l.j(a, b)) << l.name;
                EXPECT_EQ(o["meet"][a][b], l.m(a, b)) << l.name;
            }
    }
}

// The lines of a text, without line ends.
std::vector<std::string> linesof(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Empty when a and b hold the same lines, each as often, in any order;
// otherwise their sizes and the first line, in sorted order, where they part.
std::string samelines(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b) return "";
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    auto shown = [](const std::vector<std::string>::iterator& at, const std::vector<std::string>& v) {
        return at == v.end() ? std::string("(end)") : at->substr(0, 80);
    };
    return std::to_string(a.size()) + " and " + std::to_string(b.size()) + " lines, first apart: " + shown(x, a) +
           " | " + shown(y, b);
}

// The poset blocks of a poset file, \beginposet to \endposet.
std::vector<std::string> posetblocksof(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = text.find("\\beginposet"); at != std::string::npos; at = text.find("\\beginposet", at + 1))
        out.push_back(text.substr(at, text.find("\\endposet", at) - at));
    return out;
}

// The JSON listings of the parts 0/M .. M-1/M of N elements together are
// the whole listing of N elements, lattice for lattice and name for name,
// and each part keeps the whole listing's order. From 9 elements on, some
// pieces hold other lattices than their count by the counting rule gives.
TEST(LatticesCommand, PartListingsTogetherAreTheWholeListing) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"8", 1}, {"8", 2}, {"8", 3}, {"8", 7}, {"9", 1}, {"9", 2}, {"9", 3}, {"9", 7}};
    TempDir dir;
    for (const auto& [n, m] : cases) {
        SCOPED_TRACE(n + " in " + std::to_string(m));
        const auto whole = lattices(dir, {n, "--min", n, "--format", "json"});
        ASSERT_EQ(whole.exitcode, 0) << whole.err;
        const std::vector<std::string> all = linesof(whole.out);
        std::vector<std::string> joined;
        for (int r = 0; r < m; ++r) {
            const auto part = lattices(dir, {n, "--part", std::to_string(r) + "/" + std::to_string(m), "--format", "json"});
            ASSERT_EQ(part.exitcode, 0) << part.err;
            EXPECT_EQ(part.err, "");
            const std::vector<std::string> lines = linesof(part.out);
            std::vector<size_t> at;
            for (const auto& line : lines) at.push_back(std::find(all.begin(), all.end(), line) - all.begin());
            EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << "part " << r;
            joined.insert(joined.end(), lines.begin(), lines.end());
        }
        EXPECT_EQ(samelines(joined, all), "");
    }
}

// Part R of M is parts R and R + M of 2M, in the same order.
TEST(LatticesCommand, PartListingsNest) {
    TempDir dir;
    const auto half = lattices(dir, {"10", "--part", "1/2", "--format", "json"});
    const auto a = lattices(dir, {"10", "--part", "1/4", "--format", "json"});
    const auto b = lattices(dir, {"10", "--part", "3/4", "--format", "json"});
    ASSERT_EQ(half.exitcode + a.exitcode + b.exitcode, 0) << half.err << a.err << b.err;
    std::vector<std::string> quarters = linesof(a.out);
    for (const auto& line : linesof(b.out)) quarters.push_back(line);
    EXPECT_EQ(samelines(quarters, linesof(half.out)), "");
}

// The poset files of the parts hold the blocks of the whole poset file of
// N elements between them, and Ordanik turns each into the table file
// latkit writes for the same part.
TEST(LatticesCommand, PartPosetFilesAreTheWholeAndOrdanikReadsThem) {
    TempDir dir;
    ASSERT_EQ(lattices(dir, {"9", "--min", "9", "--format", "posets", "--per-file", "20", "-o", "all.txt"}).exitcode, 0);
    std::vector<std::string> whole;
    for (const auto& f : dir.list("all-"))
        for (const auto& block : posetblocksof(dir.read(f))) whole.push_back(block);
    ASSERT_EQ(whole.size(), 1078u);
    std::vector<std::string> parts;
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const std::string p = std::to_string(r) + "/3", base = "p" + std::to_string(r);
        auto l = lattices(dir, {"9", "--part", p, "--format", "posets", "--per-file", "20", "-o", base + ".txt"});
        ASSERT_EQ(l.exitcode, 0) << l.err;
        l = lattices(dir, {"9", "--part", p, "--format", "table", "--per-file", "20", "-o", "t" + base});
        ASSERT_EQ(l.exitcode, 0) << l.err;
        const std::vector<std::string> files = dir.list(base + "-");
        ASSERT_FALSE(files.empty());
        for (size_t f = 0; f < files.size(); ++f) {
            const std::string name = base + "-" + std::to_string(f + 1);
            for (const auto& block : posetblocksof(dir.read(name + ".txt"))) parts.push_back(block);
            if (f % 7 != 0) continue;  // Ordanik on a few of the files
            const auto o = run(ordanik, {name + ".txt", "n"}, dir.path());
            ASSERT_EQ(o.exitcode, 0) << o.out << o.err;
            EXPECT_EQ(maskclock(dir.read(name + "_r0.txt")), maskclock(dir.read("t" + name + ".txt"))) << name;
        }
    }
    EXPECT_EQ(samelines(parts, whole), "");
}

// The threads, -o and --per-file change nothing in a part's listing.
TEST(LatticesCommand, PartListingIsTheSameOnAnyThreadsAndInFiles) {
    TempDir dir;
    for (const std::string format : {"json", "table"}) {
        SCOPED_TRACE(format);
        const auto one = lattices(dir, {"10", "--part", "2/3", "--format", format, "--threads", "1"});
        const auto two = lattices(dir, {"10", "--part", "2/3", "--format", format, "--threads", "2"});
        ASSERT_EQ(one.exitcode, 0) << one.err;
        ASSERT_EQ(two.exitcode, 0) << two.err;
        EXPECT_EQ(maskclock(two.out), maskclock(one.out));
        EXPECT_GT(countof(one.out, "L10_"), 1000);
    }
    // JSON has no heading: its files of 500 put together are the one listing.
    const auto one = lattices(dir, {"10", "--part", "2/3", "--format", "json", "--threads", "1"});
    ASSERT_EQ(lattices(dir, {"10", "--part", "2/3", "--format", "json", "--threads", "2", "--per-file", "500", "-o",
                             "p.json"}).exitcode, 0);
    std::string joined;
    const std::vector<std::string> files = dir.list("p-");
    for (size_t f = 1; f <= files.size(); ++f) joined += dir.read("p-" + std::to_string(f) + ".json");
    EXPECT_GT(files.size(), 1u);
    EXPECT_EQ(joined, one.out);
}

TEST(LatticesCommand, BadArgumentsExitOneWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"0"},
        {"19"},
        {"14", "--format", "posets"},
        {"5", "--format", "xml"},
        {"5", "--min", "6"},
        {"5", "--min", "0"},
        {"5", "--min", "1", "--format", "table"},
        {"1", "--format", "posets"},
        {"5", "--per-file", "3"},
        {"5", "--format", "posets", "--per-file", "3"},
        {"5", "--format", "posets", "--per-file", "21", "-o", "p.txt"},
        {"5", "--format", "table", "--per-file", "0", "-o", "p.txt"},
        {"5", "--threads", "0"},
        {"9", "--part", "1/2", "--min", "3", "--format", "json"},
        {"9", "--part", "1/2", "--min", "3", "--format", "posets"},
        {"9", "--part", "2/2", "--format", "table"},
        {"2", "--part", "1/2"},
        {"9", "--part", "0/2", "--format", "json", "--checkpoint", "c.txt"},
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

TEST(LatticesCommand, UnwritableOutputExitsTwo) {
    TempDir dir;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"5", "-o", "none/c.txt"},
             {"5", "--format", "posets", "-o", "none/p.txt"},
             {"5", "--format", "table", "--per-file", "2", "-o", "none/t"}}) {
        const auto r = lattices(dir, args);
        EXPECT_EQ(r.exitcode, 2) << args.back();
        EXPECT_EQ(r.err.rfind("latkit: cannot write none/", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
