// SIGINT or SIGTERM at a random moment of a run that replaces an existing
// output: the run ends promptly with 130 or 143 (or, when the signal came
// after its end, 0), the earlier output is either exactly as it was or
// wholly replaced, and no temporary is left beside it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/runner.h"

namespace {

using lttest::TempDir;

const std::string latkit = LATKIT_EXE;

// Runs latkit with args in dir, signals it after the given milliseconds,
// and returns its exit code (128 + the signal when a signal ended it).
int interrupted(const TempDir& dir, const std::vector<std::string>& args, int sig, int afterms) {
    const pid_t pid = lttest::start(latkit, args, dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(afterms));
    kill(pid, sig);
    int status = 0;
    // A broken run is not left hanging: after a minute it is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "no end after the signal";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

TEST(Interruption, EarlierOutputsAreKeptOrWhollyReplaced) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> outputs;  // files the run replaces
        std::string lastline;               // how a whole new output ends
    };
    const Case cases[] = {
        {{"lattices", "11", "--format", "posets", "-o", "out.txt"}, {"out.txt"}, "\\enddata\r\n"},
        {{"lattices", "10", "--format", "table", "-o", "out.txt"}, {"out.txt"}, ""},
        {{"lattices", "12", "-o", "out.txt"}, {"out.txt"}, "12 262776\n"},
        {{"lattices", "10", "--format", "json", "-o", "out.json"}, {"out.json"}, ""},
        {{"variety", "--up-to", "6", "-o", "dir"}, {"dir/posets.txt", "dir/lattices.txt", "dir/assign.txt"}, ""},
        {{"hasse", std::string(LT_BENCH_INPUTS) + "/fn5", "--free", "-o", "out.png"}, {"out.png"}, ""},
        {{"free", "--up-to", "7", "--elements", "out.txt"}, {"out.txt"}, ""},
    };
    std::mt19937 rng(20261212);
    for (const Case& c : cases)
        for (int sig : {SIGINT, SIGTERM}) {
            TempDir dir;
            ASSERT_EQ(std::system(("mkdir -p " + dir.file("dir")).c_str()), 0);
            for (const auto& o : c.outputs) dir.write(o, "earlier\n");
            const int after = static_cast<int>(rng() % 400);
            const int code = interrupted(dir, c.args, sig, after);
            const std::string shown = c.args[0] + " " + c.args[1] + " after " + std::to_string(after) + " ms";
            EXPECT_TRUE(code == 128 + sig || code == 0) << shown << ": exit code " << code;
            // All the outputs earlier, or all new.
            bool allold = true, allnew = true;
            for (const auto& o : c.outputs) {
                const std::string text = dir.read(o);
                allold = allold && text == "earlier\n";
                allnew = allnew && text != "earlier\n";
                if (text != "earlier\n" && !c.lastline.empty()) {
                    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.lastline.size())), c.lastline) << shown;
                }
            }
            EXPECT_TRUE(allold || allnew) << shown;
            // A run that ends well has written everything; one that kept the
            // earlier outputs did not end well. (A signal that comes after
            // the outputs took their names still gives 130 or 143.)
            if (code == 0) {
                EXPECT_TRUE(allnew) << shown;
            }
            if (allold) {
                EXPECT_NE(code, 0) << shown;
            }
            for (const auto& o : c.outputs) {
                const std::string folder = o.find('/') == std::string::npos ? "" : o.substr(0, o.find('/') + 1);
                const std::string name = o.substr(folder.size());
                if (folder.empty()) {
                    EXPECT_TRUE(dir.list(name + ".tmp").empty()) << shown;
                } else {
                    EXPECT_NE(std::system(("ls " + dir.file(folder) + " | grep -q tmp").c_str()), 0) << shown;
                }
            }
        }
}

}  // namespace

namespace {

std::pair<int, std::string> interruptedonce(const TempDir& dir, const std::vector<std::string>& args, int sig,
                                           int afterms, bool& beforestart) {
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" > out.json 2> err.txt"};
    shell.push_back(latkit);
    shell.insert(shell.end(), args.begin(), args.end());
    const pid_t pid = lttest::start("/bin/sh", shell, dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(afterms));
    kill(pid, sig);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "no end after the signal";
            return {-1, ""};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    // Stopped so early, not even the shell may have made out.json.
    if (WIFSIGNALED(status) && WTERMSIG(status) == sig) {
        beforestart = true;
        return {code, ""};
    }
    const std::string out = dir.read("out.json");
    // Stopped while latkit read its command line, before the command began:
    // the one line that says so, and nothing on standard output.
    beforestart = code == 128 + sig && out.empty() && dir.read("err.txt") == "latkit: stopped by a signal\n";
    return {code, out};
}

// Runs latkit with args in dir and signals it after the given milliseconds;
// its exit code and standard output. A process that the signal reached
// before the command began (the signal's default action ended it before
// latkit's main had installed its handler, or latkit stopped at once while
// it read its command line: a loaded machine or the sanitizers' start can
// put that past any fixed moment) is run again with the signal 100 ms
// later.
std::pair<int, std::string> interruptedoutput(const TempDir& dir, const std::vector<std::string>& args, int sig,
                                              int afterms) {
    for (int attempt = 0;; ++attempt, afterms += 100) {
        bool beforestart = false;
        auto result = interruptedonce(dir, args, sig, afterms, beforestart);
        if (!beforestart || attempt == 20) return result;
    }
}

}  // namespace

// A command with --json that a signal stops, early (while K is made) or
// late, ends with what it has: one JSON object that says the answer is not
// complete, then exit code 130 or 143; a run that ended first has its whole
// answer and exit code 0.
TEST(Interruption, JsonEndsWithWhatItHas) {
    struct Case {
        std::vector<std::string> args;
        std::string answer;  // the key of the answer, null when stopped
    };
    const Case cases[] = {
        {{"identity", "x1*(x2+x3+x4+x5+x6+x7+x8+x9+x10) >= x1*x2+x1*x3+x1*x4+x1*x5+x1*x6+x1*x7+x1*x8+x1*x9+x1*x10",
          "--up-to", "7", "--json"},
         "holds"},
        {{"member", std::string(LT_BENCH_INPUTS) + "/fm3/lattices.txt", "M3", "--up-to", "9", "--json"}, "member"},
    };
    std::mt19937 rng(20261213);
    for (const Case& c : cases)
        for (int sig : {SIGINT, SIGTERM})
            // Early: once the process is surely past its start (loading
            // its libraries takes tens of milliseconds on a busy machine,
            // and a signal before the command begins ends it at once, with
            // nothing to say); late: while it works.
            for (int after : {150 + static_cast<int>(rng() % 50), 250 + static_cast<int>(rng() % 300)}) {
                TempDir dir;
                const auto [code, out] = interruptedoutput(dir, c.args, sig, after);
                const std::string shown = c.args[0] + " after " + std::to_string(after) + " ms";
                ASSERT_TRUE(code == 128 + sig || code == 0) << shown << ": exit code " << code;
                ASSERT_FALSE(out.empty()) << shown;
                const auto j = nlohmann::json::parse(out);
                EXPECT_EQ(j["complete"].get<bool>(), code == 0) << shown << out;
                if (code != 0) {
                    EXPECT_TRUE(j[c.answer].is_null()) << shown << out;
                }
            }
}

// The search for shortest terms (free --terms) looks at the first signal:
// the run ends with its exit code at once, not after the search, and the
// terms file is not written. The signal comes a moment after the run has
// opened its outputs (the count of small7 takes milliseconds, its term
// search about two seconds on a quiet machine), so that it falls in the
// search however long the process took to start.
TEST(Interruption, TermSearchStopsAtTheFirstSignal) {
    TempDir dir;
    dir.write("terms.txt", "earlier\n");
    const pid_t pid = lttest::start(
        latkit, {"free", std::string(LT_BENCH_INPUTS) + "/small7", "--terms", "terms.txt"}, dir.path());
    const auto opened = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dir.list("terms.txt.tmp").empty() && std::chrono::steady_clock::now() < opened)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), 130);
    EXPECT_EQ(dir.read("terms.txt"), "earlier\n");
    EXPECT_TRUE(dir.list("terms.txt.tmp").empty());
}

// A class count ends within a moment of the signal also while the children
// of one parent are grown (the modular lattices of up to 32 elements on one
// thread spend minutes on single parents). The signal comes once the run
// has shown sizes up to 4 and a moment more, however long the process took
// to start; the run ends with
// 130 or 143 within a few seconds (the sanitizers' ending included), where
// the growing of one parent's children held the stop for minutes before.
TEST(Interruption, ClassCountStopsWithinAMoment) {
    const std::vector<std::string> args = {"lattices", "32", "--class", "modular", "--threads", "1"};
    for (int sig : {SIGINT, SIGTERM}) {
        TempDir dir;
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" > out.txt 2> err.txt"};
        shell.push_back(latkit);
        shell.insert(shell.end(), args.begin(), args.end());
        const pid_t pid = lttest::start("/bin/sh", shell, dir.path());
        const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((!dir.exists("out.txt") || dir.read("out.txt").find("\n4 ") == std::string::npos) &&
               std::chrono::steady_clock::now() < shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto sent = std::chrono::steady_clock::now();
        kill(pid, sig);
        int status = 0;
        // A run that holds the stop (six minutes on a busy machine before)
        // is killed after a minute.
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() - sent > std::chrono::minutes(1)) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_EQ(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), 128 + sig) << dir.read("err.txt");
        EXPECT_LT(seconds, 5.0) << dir.read("out.txt");
        EXPECT_EQ(dir.read("out.txt").find("32 "), std::string::npos);
    }
}
