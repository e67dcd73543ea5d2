// Counts by parts and resumable counts: parts summed by latkit sum equal the
// whole count; sum refuses parts of different runs and pieces counted
// twice and names the missing parts; a count killed at random moments and
// resumed from its checkpoint gives the exact total; a checkpoint of
// another run, or damaged before its last record, is refused, and a torn
// last record is dropped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/runner.h"

namespace {

using lttest::run;
using lttest::TempDir;

const std::string latkit = LATKIT_EXE;

std::string lastline(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
}

TEST(Parts, SummedPartsAreTheWholeCount) {
    struct Case {
        std::string n, count;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"11", "37622", {"0/1"}},
        {"11", "37622", {"0/2", "1/2"}},
        {"12", "262776", {"0/3", "1/3", "2/3"}},
        // Parts nest: 1/2 is 1/4 and 3/4.
        {"12", "262776", {"0/2", "1/4", "3/4"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> files;
        for (const auto& p : c.parts) {
            const std::string f = "part" + std::to_string(files.size()) + ".txt";
            const auto r = run(latkit, {"lattices", c.n, "--part", p, "--threads", "2", "-o", f}, dir.path());
            ASSERT_EQ(r.exitcode, 0) << r.err;
            files.push_back(f);
        }
        std::vector<std::string> args = {"sum"};
        args.insert(args.end(), files.begin(), files.end());
        const auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        EXPECT_EQ(r.out, "run: lattices " + c.n + " pieces 65536\ncount: " + c.count + "\n");
    }
}

TEST(Parts, SumRefusesMixedRunsAndNamesMissingParts) {
    TempDir dir;
    for (const auto& [n, p, f] : {std::tuple{"10", "0/2", "a.txt"}, {"10", "1/4", "b.txt"}, {"11", "1/2", "c.txt"}})
        ASSERT_EQ(run(latkit, {"lattices", n, "--part", p, "-o", f}, dir.path()).exitcode, 0);
    dir.write("bad.txt", "latkit part\nrun: lattices 10 pieces 65536\npart: 3\ncount: 7\n");
    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    const Case cases[] = {
        {{"a.txt", "b.txt"}, "parts missing from the sum: 3/4"},
        {{"a.txt"}, "parts missing from the sum: 1/2"},
        {{"a.txt", "c.txt"}, "c.txt is a part of another run (lattices 11 pieces 65536)"},
        {{"a.txt", "a.txt"}, "count some pieces both"},
        {{"a.txt", "bad.txt"}, "bad.txt:3: \"3\" is not a part R/M"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"sum"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const auto r = run(latkit, args, dir.path());
        EXPECT_EQ(r.exitcode, 1) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Starts latkit with args in dir and kills it (SIGKILL) after ms
// milliseconds; true when it was still running then.
bool killedafter(const TempDir& dir, const std::vector<std::string>& args, int ms) {
    const pid_t pid = lttest::start(latkit, args, dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return running;
}

TEST(Checkpoint, KilledAtRandomMomentsAndResumedCountsExactly) {
    std::mt19937 rng(1212);
    for (const std::string part : {"0/1", "1/2"}) {
        TempDir dir;
        const std::vector<std::string> args = {"lattices", "12", "--min", "12", "--part", part,
                                               "--checkpoint", "ck.txt", "-o", "out.txt"};
        for (int k = 0; k < 3; ++k) killedafter(dir, args, 100 + static_cast<int>(rng() % 600));
        const auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        // The whole count, or the part's as the unbroken run counts it.
        const auto whole = run(latkit, {"lattices", "12", "--part", part}, dir.path());
        EXPECT_EQ(lastline(dir.read("out.txt")), lastline(whole.out)) << part;
    }
}

TEST(Checkpoint, OtherRunsAndDamageAreRefusedATornTailIsDropped) {
    TempDir dir;
    ASSERT_EQ(run(latkit, {"lattices", "10", "--checkpoint", "ck.txt"}, dir.path()).exitcode, 0);
    const std::string ck = dir.read("ck.txt");
    // Another command's checkpoint.
    auto r = run(latkit, {"lattices", "11", "--checkpoint", "ck.txt"}, dir.path());
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_NE(r.err.find("the checkpoint of another run"), std::string::npos) << r.err;
    // A torn last record (cut in the middle) is dropped: the piece is done
    // again and the total is exact.
    dir.write("torn.txt", ck.substr(0, ck.size() - 5));
    r = run(latkit, {"lattices", "10", "--checkpoint", "torn.txt"}, dir.path());
    EXPECT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(lastline(r.out), "10 5994");
    // A damaged record before the last is refused.
    std::string damaged = ck;
    const size_t at = damaged.find("piece 1 ");
    ASSERT_NE(at, std::string::npos);
    damaged[at + 6] = '2';
    dir.write("damaged.txt", damaged);
    r = run(latkit, {"lattices", "10", "--checkpoint", "damaged.txt"}, dir.path());
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_NE(r.err.find("a damaged record before the last one"), std::string::npos) << r.err;
    // A complete checkpoint gives the total at once.
    r = run(latkit, {"lattices", "10", "--checkpoint", "ck.txt"}, dir.path());
    EXPECT_EQ(lastline(r.out), "10 5994");
}

}  // namespace
