// Every subcommand with option values it must refuse: exit code 1 (bad
// input) or 2 (a file), one line on standard error that begins "latkit: ",
// nothing on standard output, and no file written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/runner.h"

namespace {

using lttest::run;
using lttest::TempDir;

const std::string latkit = LATKIT_EXE;

TEST(LatkitOptions, BadValuesAreOneLineAndAnExitCode) {
    const std::string m3 = std::string(LT_BENCH_INPUTS) + "/fm3";
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        // Thread counts.
        {{"lattices", "5", "--threads", "0"}, 1},
        {{"lattices", "5", "--threads", "x"}, 1},
        {{"variety", "--up-to", "3", "--threads", "0", "-o", "out"}, 1},
        {{"free", "--up-to", "3", "--threads", "0"}, 1},
        {{"free", "--up-to", "3", "--threads", "100000"}, 1},
        // Unknown formats and values out of range.
        {{"lattices", "5", "--format", "xml"}, 1},
        {{"lattices", "99"}, 1},
        {{"lattices", "-3"}, 1},
        {{"hasse", m3 + "/lattices.txt", "-o", "out.svg", "--format", "gif"}, 1},
        {{"hasse", m3 + "/lattices.txt", "-o", "out.gif"}, 1},
        {{"variety", "--up-to", "99", "-o", "out"}, 1},
        // Inputs that exclude each other, or none.
        {{"variety", m3 + "/lattices.txt", "--up-to", "3", "-o", "out"}, 1},
        {{"variety", "--atoms", "--coatoms", "--up-to", "3", "-o", "out"}, 1},
        {{"variety", "-o", "out"}, 1},
        {{"free", m3, "--up-to", "3"}, 1},
        {{"free"}, 1},
        // Files that are not there, or are folders.
        {{"free", "nothing/lattices.txt", "nothing/assign.txt"}, 2},
        {{"free", "nothing"}, 2},
        {{"variety", "nothing.txt", "-o", "out"}, 2},
        {{"hasse", "nothing.txt", "-o", "out.svg"}, 2},
        {{"hasse", "--free", "nothing", "-o", "out.svg"}, 2},
        {{"variety", m3, "-o", "out"}, 2},
        // Numbers in decimal digits only; work estimated past its bound.
        {{"free", "--up-to", "3", "--generators", "abc"}, 1},
        {{"free", "--up-to", "3", "--generators", "0x4"}, 1},
        {{"lattices", "0x5"}, 1},
        {{"lattices", "5", "--threads", "1e1"}, 1},
        {{"identity", "x = x", "--up-to", "0b11"}, 1},
        {{"free", "--up-to", "3", "--memory", "0x10"}, 1},
        {{"variety", "--up-to", "5", "--generators", "16", "-o", "out"}, 1},
        {{"free", "--up-to", "5", "--generators", "16"}, 1},
        // Unknown subcommands and options.
        {{"lattice", "5"}, 1},
        {{"lattices", "5", "--fast"}, 1},
        {{}, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string shown;
        for (const auto& a : c.args) shown += " " + a;
        const auto r = run(latkit, c.args, dir.path());
        EXPECT_EQ(r.exitcode, c.code) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
        ASSERT_FALSE(r.err.empty()) << shown;
        EXPECT_EQ(r.err.rfind("latkit: ", 0), 0u) << shown << "\n" << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << "\n" << r.err;
        EXPECT_TRUE(dir.list().empty()) << shown;
    }
}

}  // namespace

// What is wrong with a value is said as it is: a word or a hexadecimal
// number is no decimal number (not "out of range"), and work too large to
// start is named with its size.
TEST(LatkitOptions, MessagesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"free", "--up-to", "3", "--generators", "abc"}, "--generators: \"abc\" is not a whole number in decimal digits"},
        {{"free", "--up-to", "3", "--generators", "0x4"}, "--generators: \"0x4\" is not a whole number in decimal digits"},
        {{"free", "--up-to", "3", "--generators", "99"}, "not in range"},
        {{"free", "--up-to", "3", "--limit-seconds", "0x3"}, "--limit-seconds: \"0x3\" is not a number in decimal digits"},
        // Unsigned values: a whole number from 0 to 2^64 - 1, nothing that
        // wraps round or is cut to the largest.
        {{"free", "--up-to", "3", "--sample", "200", "--seed", "-5"},
         "--seed: \"-5\" is not a whole number from 0 to 2^64 - 1 (18446744073709551615)"},
        {{"free", "--up-to", "3", "--sample", "200", "--seed", "-0"}, "--seed: \"-0\" is not a whole number from 0"},
        {{"free", "--up-to", "3", "--sample", "200", "--seed", "18446744073709551616"},
         "--seed: \"18446744073709551616\" is not a whole number from 0"},
        {{"free", "--up-to", "3", "--sample", "200", "--seed", "99999999999999999999999"},
         "--seed: \"99999999999999999999999\" is not a whole number from 0"},
        {{"free", "--up-to", "3", "--sample", "200", "--seed", "1.5"}, "--seed: \"1.5\" is not a whole number from 0"},
        {{"free", "--up-to", "3", "--sample", "200", "--seed", "1e3"}, "--seed: \"1e3\" is not a whole number from 0"},
        {{"free", "--up-to", "3", "--sample", "-200"}, "--sample: \"-200\" is not a whole number from 0"},
        {{"variety", "--up-to", "5", "--generators", "16", "-o", "out"},
         "need 771,572,499,975 tuples of generators tried (the sum over the 10 lattices of K of |L|^16)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto r = run(latkit, c.args, dir.path());
        EXPECT_EQ(r.exitcode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Decimal numbers as before, fractions too; seeds up to 2^64 - 1.
    TempDir dir;
    EXPECT_EQ(run(latkit, {"free", "--up-to", "3", "--memory", "1.5e2", "--threads", "+2"}, dir.path()).exitcode, 0);
    for (const char* seed : {"0", "+7", "0018446744073709551615", "18446744073709551615"}) {
        const auto r = run(latkit, {"free", "--up-to", "5", "--sample", "200", "--seed", seed}, dir.path());
        EXPECT_EQ(r.exitcode, 0) << seed << "\n" << r.err;
    }
    // Leading zeros are decimal too (CLI11 alone reads 010 as octal 8).
    const auto ten = run(latkit, {"lattices", "010", "--min", "010"}, dir.path());
    EXPECT_EQ(ten.out, "10 5994\n") << ten.err;
    const auto top = run(latkit, {"free", "--up-to", "5", "--sample", "200", "--seed", "18446744073709551615"}, dir.path());
    EXPECT_NE(top.out.find("seed 18446744073709551615)"), std::string::npos) << top.out;
}
