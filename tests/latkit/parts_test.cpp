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
const std::string bench = LT_BENCH_INPUTS;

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
        EXPECT_EQ(r.out, "run: lattices " + c.n + " pieces 65536 from " + std::to_string(std::stoi(c.n) - 2) +
                             "\ncount: " + c.count + "\n");
    }
}

TEST(Parts, SumRefusesMixedRunsAndNamesMissingParts) {
    TempDir dir;
    for (const auto& [n, p, f] : {std::tuple{"10", "0/2", "a.txt"}, {"10", "1/4", "b.txt"}, {"11", "1/2", "c.txt"}})
        ASSERT_EQ(run(latkit, {"lattices", n, "--part", p, "-o", f}, dir.path()).exitcode, 0);
    dir.write("bad.txt", "latkit part\nrun: lattices 10 pieces 65536 from 8\npart: 3\ncount: 7\n");
    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    const Case cases[] = {
        {{"a.txt", "b.txt"}, "parts missing from the sum: 3/4"},
        {{"a.txt"}, "parts missing from the sum: 1/2"},
        {{"a.txt", "c.txt"}, "c.txt is a part of another run (lattices 11 pieces 65536 from 9)"},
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

// The free lattice by parts: the parts of a count summed are its size, on
// any number of threads and by either method (the pieces are the same);
// parts nest.
TEST(Parts, FreeSummedPartsAreTheSize) {
    struct Case {
        std::vector<std::string> input;
        std::string size;
    };
    const Case inputs[] = {
        {{bench + "/fm3n5"}, "379"},
        {{bench + "/small7"}, "33959"},
        {{"--up-to", "8"}, "30287489"},
    };
    const std::vector<std::vector<std::string>> splits = {
        {"0/1"}, {"0/2", "1/2"}, {"0/3", "1/3", "2/3"}, {"0/2", "1/4", "3/4"}};
    for (const Case& c : inputs) {
        TempDir dir;
        // The size as the count of the whole in one run says it.
        std::vector<std::string> whole = {"free", "--json"};
        whole.insert(whole.end(), c.input.begin(), c.input.end());
        const auto w = run(latkit, whole, dir.path());
        ASSERT_EQ(w.exitcode, 0) << w.err;
        ASSERT_NE(w.out.find("\"size\":" + c.size + ","), std::string::npos) << w.out;
        for (const auto& split : splits) {
            std::vector<std::string> sum = {"sum"};
            for (const std::string& p : split) {
                const std::string f = "part" + std::to_string(sum.size()) + ".txt";
                std::vector<std::string> args = {"free", "--part", p, "--threads", "2", "-o", f};
                args.insert(args.begin() + 1, c.input.begin(), c.input.end());
                ASSERT_EQ(run(latkit, args, dir.path()).exitcode, 0) << p;
                // One thread and the other method: the same part file.
                args[args.size() - 3] = "1";
                args.back() = "again.txt";
                args.insert(args.end(), {"--method", "elements"});
                ASSERT_EQ(run(latkit, args, dir.path()).exitcode, 0) << p;
                EXPECT_EQ(dir.read("again.txt"), dir.read(f)) << p;
                sum.push_back(f);
            }
            const auto r = run(latkit, sum, dir.path());
            ASSERT_EQ(r.exitcode, 0) << r.err;
            EXPECT_NE(r.out.find("\ncount: " + c.size + "\n"), std::string::npos) << r.out;
        }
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

// A count stopped by SIGINT once its checkpoint holds finished pieces says
// where they are and that the same command resumes it; the same command
// then says how many pieces it found done and gives the whole count.
TEST(Checkpoint, InterruptedCountSaysHowToResume) {
    TempDir dir;
    const std::string args = "lattices 14 --min 14 --threads 1 --checkpoint ck.txt";
    const pid_t pid = lttest::start("/bin/sh", {"-c", "exec '" + latkit + "' " + args + " 2>err.txt"}, dir.path());
    // The signal comes while the pieces are counted: once a record is on disk.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!(dir.exists("ck.txt") && dir.read("ck.txt").find("\npiece ") != std::string::npos) &&
           std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 130) << dir.read("err.txt");
    EXPECT_NE(dir.read("err.txt").find(
                  "latkit: the finished pieces are in ck.txt; the same command resumes the count\n"),
              std::string::npos)
        << dir.read("err.txt");
    const auto r = run(latkit, {"lattices", "14", "--min", "14", "--threads", "2", "--checkpoint", "ck.txt"},
                       dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.err.find("latkit: resuming from ck.txt: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "14 16873364\n");
}

TEST(Checkpoint, FreeKilledAtRandomMomentsAndResumedCountsExactly) {
    std::mt19937 rng(1213);
    TempDir dir;
    // A sixteenth of the free lattice of the lattices with at most 9
    // elements: some seconds, most of them counting.
    const std::vector<std::string> args = {"free", "--up-to", "9", "--part", "3/16", "--threads", "2",
                                           "--checkpoint", "ck.txt", "-o", "out.txt"};
    for (int k = 0; k < 3; ++k) killedafter(dir, args, 1000 + static_cast<int>(rng() % 1500));
    const auto r = run(latkit, args, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    const auto whole = run(latkit, {"free", "--up-to", "9", "--part", "3/16"}, dir.path());
    ASSERT_EQ(whole.exitcode, 0) << whole.err;
    EXPECT_EQ(dir.read("out.txt"), whole.out);
    // The checkpoint of this count is refused by the count of another
    // product, and by another part of the same.
    for (const auto& other : {std::vector<std::string>{"free", "--up-to", "8", "--part", "3/16"},
                              std::vector<std::string>{"free", "--up-to", "9", "--part", "4/16"}}) {
        std::vector<std::string> a = other;
        a.insert(a.end(), {"--checkpoint", "ck.txt"});
        const auto refused = run(latkit, a, dir.path());
        EXPECT_EQ(refused.exitcode, 1);
        EXPECT_NE(refused.err.find("the checkpoint of another run"), std::string::npos) << refused.err;
    }
    // A part of a free count and one of a count of lattices are parts of
    // different runs.
    ASSERT_EQ(run(latkit, {"lattices", "9", "--part", "0/16", "-o", "lat.txt"}, dir.path()).exitcode, 0);
    const auto mixed = run(latkit, {"sum", "out.txt", "lat.txt"}, dir.path());
    EXPECT_EQ(mixed.exitcode, 1);
    EXPECT_NE(mixed.err.find("is a part of another run"), std::string::npos) << mixed.err;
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
