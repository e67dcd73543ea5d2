// Counts by parts and resumable counts: parts summed by latkit sum equal the
// whole count; sum refuses parts of different runs and pieces counted
// twice and names the missing parts; a count killed at random moments and
// resumed from its checkpoint gives the exact total; a checkpoint of
// another run, or damaged before its last record, is refused, and a torn
// last record is dropped. Part files and checkpoints that are cut short,
// edited or forged are refused, each reader with a table of bad files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/runner.h"
#include "latkit/checkpoint.h"
#include "latkit/partfile.h"
#include "platform/abend.h"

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
        // The run names its true number of pieces: one a lattice of N - 2
        // elements (1078 of 9, 5994 of 10).
        EXPECT_EQ(r.out, "run: lattices " + c.n + " pieces " + (c.n == "11" ? "1078" : "5994") + " from " +
                             std::to_string(std::stoi(c.n) - 2) + "\ncount: " + c.count + "\n");
    }
}

TEST(Parts, SumRefusesMixedRunsAndNamesMissingParts) {
    TempDir dir;
    for (const auto& [n, p, f] : {std::tuple{"10", "0/2", "a.txt"}, {"10", "1/4", "b.txt"}, {"11", "1/2", "c.txt"}})
        ASSERT_EQ(run(latkit, {"lattices", n, "--part", p, "-o", f}, dir.path()).exitcode, 0);
    dir.write("bad.txt", latkit::sealpart("latkit part\nrun: lattices 10 pieces 222 from 8\npart: 3\ncount: 7\n"));
    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    const Case cases[] = {
        {{"a.txt", "b.txt"}, "parts missing from the sum: 3/4"},
        {{"a.txt"}, "parts missing from the sum: 1/2"},
        {{"a.txt", "c.txt"}, "c.txt is a part of another run (lattices 11 pieces 1078 from 9)"},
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

// A part file is read only whole and unchanged: cut short anywhere, edited,
// with bytes after its end or without an end line (as older latkits wrote
// them) it is refused, naming the file and what is wrong; and sum never
// writes its total over one of its parts.
TEST(Parts, SumRefusesDamagedPartFiles) {
    TempDir dir;
    for (const auto& [p, f] : {std::pair{"0/2", "a.txt"}, {"1/2", "b.txt"}})
        ASSERT_EQ(run(latkit, {"lattices", "10", "--part", p, "-o", f}, dir.path()).exitcode, 0);
    const std::string b = dir.read("b.txt");
    ASSERT_EQ(run(latkit, {"sum", "a.txt", "b.txt"}, dir.path()).out, "run: lattices 10 pieces 222 from 8\ncount: 5994\n");
    const size_t count = b.find("count: "), end = b.find("end: ");
    ASSERT_NE(end, std::string::npos);
    std::string edited = b;
    edited[count + 7] = edited[count + 7] == '9' ? '8' : '9';
    std::string resealed = latkit::sealpart(b.substr(0, count) + "count: 99999\n");
    std::string sumedited = b;
    sumedited[end + 5] = sumedited[end + 5] == 'a' ? 'b' : 'a';
    struct Case {
        std::string name, text, message;
    };
    const Case cases[] = {
        {"last two bytes cut", b.substr(0, b.size() - 2), "b.txt: the end line is cut short"},
        {"last byte of the checksum cut", b.substr(0, b.size() - 2) + "\n", "b.txt: the checksum on the end line"},
        {"line end cut", b.substr(0, b.size() - 1), "b.txt: the end line is cut short"},
        {"end line cut", b.substr(0, end), "b.txt: no end line with a checksum"},
        {"count cut", b.substr(0, count + 9), "b.txt: no end line with a checksum"},
        {"no end line (older latkit)", b.substr(0, end), "written by a latkit from before"},
        {"count edited", edited, "does not match the content: the file was changed or damaged"},
        {"checksum edited", sumedited, "does not match the content"},
        {"junk after the end", b + "7\n", "b.txt: 2 bytes after the end line"},
        {"a second end line", b + b.substr(end), "does not match the content"},
        {"empty", "", "b.txt:1: not a latkit part file"},
        {"a checkpoint", "latkit checkpoint\nrun: lattices 10\n", "b.txt:1: not a latkit part file"},
        {"a line too many, sealed", latkit::sealpart(b.substr(0, end) + "count: 5\n"), "5 lines before the end line, not 4"},
        {"count with a sign, sealed", latkit::sealpart(b.substr(0, count) + "count: +5\n"), "b.txt:4: \"+5\" is not a count"},
        // A forged count with its checksum made again is a whole part file:
        // the checksum guards against damage, not against forgery.
        {"resealed", resealed, ""},
    };
    for (const Case& c : cases) {
        dir.write("b.txt", c.text);
        const auto r = run(latkit, {"sum", "a.txt", "b.txt"}, dir.path());
        if (c.message.empty()) {
            EXPECT_EQ(r.exitcode, 0) << c.name << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.exitcode, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    // A device or an endless file is refused within the bound on a line.
    auto r = run(latkit, {"sum", "a.txt", "/dev/zero"}, dir.path());
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_NE(r.err.find("/dev/zero: a line longer than latkit reads"), std::string::npos) << r.err;
    // The total over a part: refused under any name of the part, which stays.
    dir.write("b.txt", b);
    for (const std::string& out : {std::string("b.txt"), std::string("./b.txt"), dir.path() + "/a.txt"}) {
        r = run(latkit, {"sum", "a.txt", "b.txt", "-o", out}, dir.path());
        EXPECT_EQ(r.exitcode, 1) << out;
        EXPECT_NE(r.err.find("would overwrite the part file"), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.read("b.txt"), b);
    EXPECT_EQ(run(latkit, {"sum", "a.txt", "b.txt", "-o", "total.txt"}, dir.path()).exitcode, 0);
}

// --stats with a part: the part file stays the count alone (sum reads it),
// the statistics go to standard error, a resumed part names what came from
// the checkpoint.
TEST(Parts, StatsOfAPartGoToStandardError) {
    TempDir dir;
    const std::vector<std::string> args = {"lattices", "11", "--part", "1/3", "--stats", "--checkpoint", "ck.txt",
                                           "-o", "s.txt"};
    auto r = run(latkit, args, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.err.find("pieces: 1078 in the run (of the lattices of 9 elements), 359 in part 1/3, 0 from the "
                         "checkpoint, 359 counted in this run\n"),
              std::string::npos)
        << r.err;
    ASSERT_EQ(run(latkit, {"lattices", "11", "--part", "1/3", "-o", "plain.txt"}, dir.path()).exitcode, 0);
    EXPECT_EQ(dir.read("s.txt"), dir.read("plain.txt"));
    r = run(latkit, args, dir.path());
    EXPECT_NE(r.err.find("359 from the checkpoint, 0 counted in this run"), std::string::npos) << r.err;
}

// --stats of a class count and a law count, beside a count of all
// lattices: the pieces of the run (what they cut), of the part, from the
// checkpoint and counted now; --first, no count by pieces, refuses it.
TEST(Parts, StatsOfClassAndLawCounts) {
    struct Case {
        std::vector<std::string> args;
        int exitcode;
        std::string err;
    };
    const Case cases[] = {
        {{"lattices", "11", "--part", "1/3", "--stats"}, 0,
         "pieces: 1078 in the run (of the lattices of 9 elements), 359 in part 1/3, 0 from the checkpoint, 359 "
         "counted in this run\nprocesses: 1\nseconds: "},
        {{"lattices", "12", "--class", "modular", "--min", "12", "--stats"}, 0,
         "pieces: 754 in the run (of the lattices of 2 to 11 elements grown for the class), 754 in part 0/1, 0 from "
         "the checkpoint, 754 counted in this run\nprocesses: 1\nseconds: "},
        {{"lattices", "10", "--satisfying", "x = x", "--part", "1/3", "--stats"}, 0,
         "pieces: 1078 in the run (of the lattices of 9 elements), 359 in part 1/3, 0 from the checkpoint, 359 "
         "counted in this run\nprocesses: 1\nseconds: "},
        {{"lattices", "8", "--failing", "x = y", "--first", "--stats"}, 1,
         "latkit: --stats reports a count by pieces: leave it out with --first\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        TempDir dir;
        const auto r = run(latkit, c.args, dir.path());
        EXPECT_EQ(r.exitcode, c.exitcode) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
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

// The checkpoint reader on texts: records of pieces the run does not have,
// of another part, or twice with two counts are refused with the line; a
// torn last record is dropped; a head cut short starts anew; a run line that
// differs is named where it differs.
TEST(Checkpoint, ReaderTable) {
    const std::string run = "lattices 12 pieces 65536 from 10 part 1/2";
    const std::string head = "latkit checkpoint\nrun: " + run + "\n";
    const std::string one = latkit::checkpointrecord(1, 7), three = latkit::checkpointrecord(3, 9);
    struct Case {
        std::string name, text, message;  // message empty: read
        size_t records = 0;
        bool fresh = false;
    };
    const Case cases[] = {
        {"empty", "", "", 0, true},
        {"head", head, "", 0, false},
        {"records", head + one + three, "", 2, false},
        {"the same record twice", head + one + one, "", 1, false},
        {"torn last record", head + one + three.substr(0, 8), "", 1, false},
        {"last record with a wrong checksum", head + one + three.substr(0, 10) + "x\n", "", 1, false},
        {"head cut in the run line", head.substr(0, head.size() - 1), "", 0, true},
        {"head cut in the magic", head.substr(0, 6), "", 0, true},
        {"piece 999999 with a valid checksum", head + one + latkit::checkpointrecord(999999, 5),
         "ck.txt:4: a record of piece 999999, but the run has 65536 pieces"},
        {"piece of another part", head + latkit::checkpointrecord(2, 5) + one, "ck.txt:3: a record of piece 2, which is not in part 1/2"},
        {"piece twice, two counts", head + one + latkit::checkpointrecord(1, 8), "ck.txt:4: piece 1 recorded a second time with another count"},
        {"damaged record before the last", head + three.substr(0, 10) + "\n" + one, "ck.txt:3: a damaged record before the last one"},
        {"run line with a carriage return", "latkit checkpoint\nrun: " + run + "\r\n" + one,
         "the file has byte 0x0d, this run the end of the line"},
        {"another part", "latkit checkpoint\nrun: lattices 12 pieces 65536 from 10 part 0/2\n",
         "they differ from character 44 on: the file has \"0\", this run \"1\""},
        {"another run, shorter", "latkit checkpoint\nrun: lattices 1\n", "this run \"2\""},
        {"not a checkpoint", "latkit part\n", "ck.txt: not a latkit checkpoint"},
    };
    for (const Case& c : cases) {
        try {
            const latkit::CheckpointRecords r = latkit::parsecheckpoint(c.text, "ck.txt", run);
            EXPECT_EQ(c.message, "") << c.name << ": read";
            EXPECT_EQ(r.records.size(), c.records) << c.name;
            EXPECT_EQ(r.freshhead, c.fresh) << c.name;
            // The whole records stay, a torn tail goes.
            const bool torn = c.name.find("last record") != std::string::npos;
            if (!c.fresh) {
                EXPECT_EQ(r.keep, torn ? head.size() + one.size() : c.text.size()) << c.name;
            }
        } catch (const platform::AbnormalEnd& e) {
            EXPECT_EQ(e.exitcode, 1) << c.name;
            EXPECT_NE(c.message, "") << c.name << ": " << e.message;
            EXPECT_NE(e.message.find(c.message), std::string::npos) << c.name << ": " << e.message;
        }
    }
}

// Checkpoints in a run: a record of a piece beyond the run's true number of
// pieces (within 65536, the most there can be) is refused and not counted,
// in a count of all lattices, of a class and by a law; a class or law count
// names its true number of pieces in its checkpoint and part files, and a
// checkpoint that names 65536 is of another run. A checkpoint locked by a
// run is refused to a second run; a device, a folder and the run's own
// output are refused as checkpoints.
TEST(Checkpoint, ForgedRecordsLocksDevicesAndOwnOutput) {
    TempDir dir;
    struct Forged {
        std::vector<std::string> args;
        std::string total;    // the last line of the true count
        uint64_t pieces;      // its true number of pieces
        std::string runline;  // of its checkpoint
        uint64_t named;       // the pieces its checkpoint names
    };
    const Forged forged[] = {
        // Lattices of 12 elements are cut into 5994 pieces (one a lattice of
        // 10); the checkpoint, opened before they are cut, names the most.
        {{"lattices", "12"}, "12 262776", 5994, "run: lattices 12 pieces 65536 from 10 part 0/1\n", 65536},
        // The modular lattices of 12 elements grow from 754 lattices of 2 to
        // 11 elements.
        {{"lattices", "12", "--class", "modular", "--min", "12"}, "12 766", 754,
         "run: lattices 12 class modular pieces 754 of all parents part 0/1\n", 754},
        // A law on all lattices of 10 elements: the pieces are the 1078
        // lattices of 9.
        {{"lattices", "10", "--satisfying", "x = x", "--min", "10"}, "10 5994", 1078,
         "run: lattices 10 satisfying x = x pieces 1078 from 9 part 0/1\n", 1078},
    };
    for (const Forged& f : forged) {
        SCOPED_TRACE(f.runline);
        auto args = f.args;
        args.insert(args.end(), {"--checkpoint", "first.txt", "-o", "out.txt"});
        std::filesystem::remove(dir.file("first.txt"));
        ASSERT_EQ(run(latkit, args, dir.path()).exitcode, 0);
        ASSERT_EQ(lastline(dir.read("out.txt")), f.total);
        const std::string ck = dir.read("first.txt");
        EXPECT_NE(ck.find(f.runline), std::string::npos) << ck;
        // The count of all lattices keeps its checkpoint for the cases below.
        if (f.named == 65536) dir.write("ck.txt", ck);
        for (const uint64_t piece : {f.pieces, f.named == 65536 ? uint64_t{999999} : uint64_t{60000}}) {
            dir.write("forged.txt", ck + latkit::checkpointrecord(piece, 1000));
            args = f.args;
            args.insert(args.end(), {"--checkpoint", "forged.txt"});
            const auto r = run(latkit, args, dir.path());
            EXPECT_EQ(r.exitcode, 1) << piece;
            EXPECT_EQ(r.out.find(f.total.substr(0, f.total.find(' ') + 1)), std::string::npos) << r.out;
            EXPECT_NE(r.err.find("a record of piece " + std::to_string(piece) + ", but the run has " +
                                 std::to_string(piece >= f.named ? f.named : f.pieces) + " pieces"),
                      std::string::npos)
                << r.err;
        }
        // The same record under the run line of a latkit from before, which
        // named 65536 pieces for every count.
        const std::string named = "pieces " + std::to_string(f.pieces) + " ";
        if (const size_t at = ck.find(named); at != std::string::npos) {
            std::string old = ck;
            old.replace(at, named.size(), "pieces 65536 ");
            dir.write("old.txt", old + latkit::checkpointrecord(60000, 1000));
            args = f.args;
            args.insert(args.end(), {"--checkpoint", "old.txt"});
            const auto r = run(latkit, args, dir.path());
            EXPECT_EQ(r.exitcode, 1);
            EXPECT_NE(r.err.find("the checkpoint of another run"), std::string::npos) << r.err;
            // Its part file names the true number too.
            args = f.args;
            args.insert(args.end(), {"--part", "1/2"});
            const auto p = run(latkit, args, dir.path());
            ASSERT_EQ(p.exitcode, 0) << p.err;
            EXPECT_NE(p.out.find("\n" + f.runline.substr(0, f.runline.find(" part "))), std::string::npos) << p.out;
        }
    }
    const std::string ck = dir.read("ck.txt");
    {
        // The lock is held for as long as the checkpoint is open.
        latkit::Checkpoint held(dir.path() + "/ck.txt", "lattices 12 pieces 65536 from 10 part 0/1");
        const auto r = run(latkit, {"lattices", "12", "--checkpoint", "ck.txt"}, dir.path());
        EXPECT_EQ(r.exitcode, 1);
        EXPECT_NE(r.err.find("is in use by another run"), std::string::npos) << r.err;
        // A refused opening closes its file: a thousand of them leave no
        // file open (the fuzz target ran out of file descriptors before).
        auto openfiles = [] {
            size_t n = 0;
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
            return n;
        };
        const size_t before = openfiles();
        for (int k = 0; k < 1000; ++k)
            EXPECT_THROW(latkit::Checkpoint(dir.path() + "/ck.txt", "lattices 12 pieces 65536 from 10 part 0/1"),
                         platform::AbnormalEnd);
        EXPECT_EQ(openfiles(), before);
    }
    EXPECT_EQ(dir.read("ck.txt"), ck);
    EXPECT_EQ(run(latkit, {"lattices", "12", "--checkpoint", "ck.txt"}, dir.path()).exitcode, 0);
    std::filesystem::create_directory(dir.path() + "/sub");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--checkpoint", "/dev/null"}, "--checkpoint /dev/null is a device; a checkpoint must be a regular file"},
        {{"--checkpoint", "/dev/zero"}, "/dev/zero is a device"},
        {{"--checkpoint", "sub"}, "--checkpoint sub is a folder"},
        {{"--checkpoint", "out.txt", "-o", "out.txt"}, "--checkpoint and -o name the same file"},
        {{"--checkpoint", "out.txt", "-o", "./out.txt"}, "--checkpoint and -o name the same file"},
    };
    const std::string out = dir.read("out.txt");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"lattices", "11"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(latkit, args, dir.path());
        EXPECT_EQ(r.exitcode, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.read("out.txt"), out);
}

}  // namespace
