// Counts shared among the processes of an MPI job, on this host through
// mpirun --oversubscribe: the same counts as one process, with and without
// parts and checkpoints; a process killed mid-run ends the whole job with a
// nonzero exit code and no total; processes given different commands
// refuse to start. Skipped when latkit was built without
// MPI or mpirun is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/runner.h"

namespace {

using lttest::run;
using lttest::TempDir;

const std::string latkit = LATKIT_EXE;
const std::string bench = LT_BENCH_INPUTS;

std::string mpirun() {
    for (const char* p : {"/usr/bin/mpirun", "/usr/local/bin/mpirun"})
        if (std::system((std::string("test -x ") + p).c_str()) == 0) return p;
    return "";
}

bool withmpi() {
    TempDir dir;
    return !mpirun().empty() && run(latkit, {"--version"}, dir.path()).out.find("MPI:") != std::string::npos;
}

lttest::RunResult mpi(int processes, std::vector<std::string> args, const TempDir& dir) {
    // Open MPI refuses to run as root unless told that it is meant.
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    // Under the sanitizers: Open MPI's plugins, loaded and unloaded while it
    // runs, leave allocations that LeakSanitizer cannot even name; latkit's
    // own leaks are looked for by every other test.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    args.insert(args.begin(), {"--oversubscribe", "-n", std::to_string(processes), latkit});
    return run(mpirun(), args, dir.path());
}

TEST(Mpi, SharedCountsEqualOneProcess) {
    if (!withmpi()) GTEST_SKIP() << "latkit without MPI, or no mpirun";
    struct Case {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"lattices", "11", "--threads", "1"}},
        {{"lattices", "12", "--threads", "2"}},
        {{"lattices", "12", "--part", "1/3", "--threads", "1"}},
        {{"lattices", "13", "--class", "modular", "--threads", "1"}},
        {{"lattices", "10", "--class", "graded", "--part", "0/2", "--threads", "1"}},
        {{"lattices", "8", "--failing", "x*(y + z) = x*y + x*z", "--threads", "1"}},
        {{"free", "--up-to", "7", "--part", "0/1", "--threads", "1"}},
        {{"free", bench + "/small7", "--part", "1/2", "--threads", "2"}},
        {{"free", "--up-to", "8", "--part", "0/1", "--method", "elements", "--threads", "1"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto one = run(latkit, c.args, dir.path());
        ASSERT_EQ(one.exitcode, 0) << one.err;
        for (int p : {2, 3}) {
            const auto r = mpi(p, c.args, dir);
            EXPECT_EQ(r.exitcode, 0) << r.err;
            EXPECT_EQ(r.out, one.out) << p << " processes: " << c.args[1];
        }
    }
}

TEST(Mpi, CheckpointResumesAcrossProcessCounts) {
    if (!withmpi()) GTEST_SKIP() << "latkit without MPI, or no mpirun";
    TempDir dir;
    // A checkpoint of part 0/2 made by three processes, completed by one:
    // the part's count.
    const std::vector<std::string> args = {"lattices", "12", "--part", "0/2", "--checkpoint", "ck.txt", "--threads", "1"};
    ASSERT_EQ(mpi(3, args, dir).exitcode, 0);
    const auto again = run(latkit, args, dir.path());
    const auto fresh = run(latkit, {"lattices", "12", "--part", "0/2"}, dir.path());
    EXPECT_EQ(again.out, fresh.out);
}

// The report of a free count shared among processes: the size of one
// process's count (the clock line aside).
TEST(Mpi, FreeReportEqualsOneProcess) {
    if (!withmpi()) GTEST_SKIP() << "latkit without MPI, or no mpirun";
    TempDir dir;
    auto masked = [](std::string text) {
        const size_t at = text.find("seconds: ");
        return at == std::string::npos ? text : text.substr(0, at);
    };
    const auto one = run(latkit, {"free", bench + "/small7"}, dir.path());
    ASSERT_EQ(one.exitcode, 0) << one.err;
    const auto r = mpi(2, {"free", bench + "/small7", "--threads", "1"}, dir);
    EXPECT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(masked(r.out), masked(one.out));
}

// identity and member have nothing to share: under mpirun they run on rank
// 0 alone and answer once, as one process does.
TEST(Mpi, IdentityAndMemberAnswerOnce) {
    if (!withmpi()) GTEST_SKIP() << "latkit without MPI, or no mpirun";
    TempDir dir;
    auto masked = [](std::string text) {
        const size_t at = text.find("seconds");
        return at == std::string::npos ? text : text.substr(0, at);
    };
    const std::vector<std::string> cases[] = {
        {"identity", "x*(y+z) = x*y + x*z", "--up-to", "5", "--threads", "1"},
        {"member", bench + "/fm3/lattices.txt", "M3", "--up-to", "4", "--threads", "1"},
    };
    for (const auto& args : cases) {
        const auto one = run(latkit, args, dir.path());
        ASSERT_EQ(one.exitcode, 0) << one.err;
        const auto r = mpi(3, args, dir);
        EXPECT_EQ(r.exitcode, 0) << r.err;
        EXPECT_EQ(masked(r.out), masked(one.out)) << args[0];
    }
}

TEST(Mpi, AKilledProcessEndsTheJobWithoutATotal) {
    if (!withmpi()) GTEST_SKIP() << "latkit without MPI, or no mpirun";
    TempDir dir;
    // Rank 1 kills itself (SIGKILL) as soon as it has work: the job must end
    // with a nonzero code, and rank 0 must print no count of 13 elements.
    setenv("LATKIT_TEST_KILL_RANK", "1", 1);
    const auto r = mpi(2, {"lattices", "13", "--threads", "1"}, dir);
    unsetenv("LATKIT_TEST_KILL_RANK");
    EXPECT_NE(r.exitcode, 0);
    EXPECT_EQ(r.out.find("13 "), std::string::npos) << r.out;

    // The same for a free count with a checkpoint; the count resumed by
    // one process from what rank 0 recorded is exact.
    setenv("LATKIT_TEST_KILL_RANK", "1", 1);
    const std::vector<std::string> args = {"free", "--up-to", "9", "--part", "5/16", "--checkpoint", "ck.txt",
                                           "--threads", "1"};
    const auto f = mpi(2, args, dir);
    unsetenv("LATKIT_TEST_KILL_RANK");
    EXPECT_NE(f.exitcode, 0);
    EXPECT_EQ(f.out.find("count: "), std::string::npos) << f.out;
    const auto resumed = run(latkit, args, dir.path());
    const auto fresh = run(latkit, {"free", "--up-to", "9", "--part", "5/16"}, dir.path());
    EXPECT_EQ(resumed.exitcode, 0) << resumed.err;
    EXPECT_EQ(resumed.out, fresh.out);
}

// Processes given different commands (a stale copy of a job script on one
// node, say) refuse to start: exit code 1, one message from latkit naming
// the two command lines, no count. --threads may differ.
TEST(Mpi, ProcessesWithDifferentCommandsRefuseToStart) {
    if (!withmpi()) GTEST_SKIP() << "latkit without MPI, or no mpirun";
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    struct Case {
        std::vector<std::string> first, second;
        std::string message;  // empty: the job runs
    };
    const Case cases[] = {
        {{"lattices", "12"}, {"lattices", "13"}, "rank 0 \"lattices 12\", rank 1 \"lattices 13\""},
        {{"free", "--up-to", "6"}, {"free", "--up-to", "7"}, "rank 0 \"free --up-to 6\", rank 1 \"free --up-to 7\""},
        {{"lattices", "12", "--part", "0/2"}, {"lattices", "12", "--part", "1/2"}, "\"lattices 12 --part 1/2\""},
        {{"lattices", "11", "--threads", "1"}, {"lattices", "11", "--threads=2"}, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {"--oversubscribe", "-n", "1", latkit};
        args.insert(args.end(), c.first.begin(), c.first.end());
        args.insert(args.end(), {":", "-n", "2", latkit});
        args.insert(args.end(), c.second.begin(), c.second.end());
        const auto r = run(mpirun(), args, dir.path());
        if (c.message.empty()) {
            EXPECT_EQ(r.exitcode, 0) << r.err;
            EXPECT_NE(r.out.find("11 37622"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_NE(r.exitcode, 0) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        // One message from latkit (mpirun adds its own notes).
        size_t lines = 0;
        for (size_t at = r.err.find("latkit: "); at != std::string::npos; at = r.err.find("latkit: ", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << r.err;
        EXPECT_NE(r.err.find("the processes of this MPI job were given different command lines: "), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The same command on copies of the inputs that differ (a stale copy on
// one node, made here with a working folder of its own per process): the
// run lines differ in the inputs' fingerprint and the job refuses to start.
TEST(Mpi, ProcessesWithDifferentInputsRefuseToStart) {
    if (!withmpi()) GTEST_SKIP() << "latkit without MPI, or no mpirun";
    TempDir dir;
    ASSERT_EQ(run(latkit, {"variety", "--up-to", "5", "-o", "a/in"}, dir.path()).exitcode, 0);
    ASSERT_EQ(run(latkit, {"variety", "--up-to", "6", "-o", "b/in"}, dir.path()).exitcode, 0);
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    const auto r = run(mpirun(), {"--oversubscribe", "-n", "1", "--wdir", dir.file("a"), latkit, "free", "in", "--part",
                                  "0/1", ":", "-n", "1", "--wdir", dir.file("b"), latkit, "free", "in", "--part", "0/1"},
                       dir.path());
    EXPECT_NE(r.exitcode, 0);
    EXPECT_EQ(r.out.find("count: "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("different runs"), std::string::npos) << r.err;
}

}  // namespace
