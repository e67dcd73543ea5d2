// latkit free end to end: the counts of the shipped benchmark inputs, the
// atoms and coatoms against those of the built varnel, the element listing
// against a closure computed here, the JSON object (no size unless the count
// is complete), the note on constraint lines, the errors with their exit
// codes, outputs that stay untouched when a run fails or is interrupted.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/runner.h"
#include "formats/assignfile.h"
#include "formats/tablefile.h"
#include "platform/abend.h"
#include "platform/outputfile.h"

namespace {

using lttest::run;
using lttest::TempDir;

const std::string latkit = LATKIT_EXE;
const std::string bench = LT_BENCH_INPUTS;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The vectors listed under "atoms: N" (or "coatoms: N") of the text output,
// as "a,b,c" without brackets.
std::set<std::string> listed(const std::string& out, const std::string& what) {
    std::set<std::string> vs;
    bool in = false;
    for (const std::string& l : lines(out)) {
        if (l.rfind(what + ": ", 0) == 0) {
            in = true;
            continue;
        }
        if (in && l.rfind("  [", 0) == 0 && l.back() == ']')
            vs.insert(l.substr(3, l.size() - 4));
        else
            in = false;
    }
    return vs;
}

nlohmann::json parsed(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

struct Case {
    std::string name;
    int factors;
    long long size;
};
const std::vector<Case> cases = {{"fd3", 6, 18},        {"fm3", 7, 28},         {"fn5", 12, 99},
                                 {"fm3n5", 13, 379},    {"small6", 31, 2603},   {"small7", 45, 33959}};

TEST(Free, BenchmarkInputs) {
    TempDir dir;
    for (const Case& c : cases) {
        const std::string folder = bench + "/" + c.name;
        const auto text = run(latkit, {"free", folder}, dir.path());
        ASSERT_EQ(text.exitcode, 0) << c.name << text.err;
        EXPECT_EQ(text.err, "");
        EXPECT_NE(text.out.find("factors: " + std::to_string(c.factors) + "\n"), std::string::npos) << c.name;
        std::string size = std::to_string(c.size);
        if (size.size() > 3) size.insert(size.size() - 3, ",");
        EXPECT_NE(text.out.find("size: " + size + "\n"), std::string::npos) << c.name << text.out;
        EXPECT_NE(text.out.find("atoms: 3\n"), std::string::npos) << c.name;
        EXPECT_NE(text.out.find("coatoms: 3\n"), std::string::npos) << c.name;
        EXPECT_EQ(listed(text.out, "atoms").size(), 3u) << c.name;
        EXPECT_EQ(listed(text.out, "coatoms").size(), 3u) << c.name;

        // The same through the two file names, as JSON, on one thread.
        const auto json =
            run(latkit, {"free", folder + "/lattices.txt", folder + "/assign.txt", "--json", "--threads", "1"}, dir.path());
        ASSERT_EQ(json.exitcode, 0) << c.name << json.err;
        ASSERT_EQ(lines(json.out).size(), 1u);
        EXPECT_EQ(json.out.front(), '{');
        EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");
        const auto j = parsed(json.out);
        ASSERT_TRUE(j.is_object()) << json.out;
        EXPECT_EQ(j["factors"], c.factors);
        EXPECT_EQ(j["size"], c.size);
        EXPECT_EQ(j["counted"], c.size);
        EXPECT_EQ(j["complete"], true);
        EXPECT_TRUE(j["estimated_size"].is_null());
        EXPECT_TRUE(j["estimate_error"].is_null());
        EXPECT_EQ(j["atoms"], 3);
        EXPECT_EQ(j["coatoms"], 3);
        EXPECT_EQ(j["atom_vectors"].size(), 3u);
        EXPECT_EQ(j["coatom_vectors"][0].size(), static_cast<size_t>(c.factors));
        EXPECT_TRUE(j["seconds"].is_number());
    }
}

// The variety of every lattice with at most n elements, enumerated and
// counted in memory.
TEST(Free, UpTo) {
    TempDir dir;
    const std::pair<const char*, const char*> cases[] = {{"5", "size: 379\n"}, {"6", "size: 2,603\n"}, {"7", "size: 33,959\n"}};
    for (const auto& [n, size] : cases) {
        const auto r = run(latkit, {"free", "--up-to", n}, dir.path());
        ASSERT_EQ(r.exitcode, 0) << n << r.err;
        EXPECT_NE(r.out.find(size), std::string::npos) << n << r.out;
        EXPECT_NE(r.out.find("atoms: 3\n"), std::string::npos) << n;
    }
}

// A time limit that stops the count: no size, the count so far (a lower
// bound) and no estimate (the pieces were counted in order, not drawn at
// random); the text says the same. One by one and by parts.
TEST(Free, TimeLimitReachedGivesALowerBoundAndNoSize) {
    TempDir dir;
    const std::vector<std::vector<std::string>> ways = {
        {"free", "--up-to", "8", "--limit-seconds", "0.01", "--method", "elements"},
        {"free", "--up-to", "2", "--generators", "8", "--limit-seconds", "0.5"},
    };
    for (const auto& way : ways) {
        auto args = way;
        args.push_back("--json");
        const auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        const auto j = parsed(r.out);
        ASSERT_TRUE(j.is_object()) << r.out;
        EXPECT_EQ(j["complete"], false);
        EXPECT_TRUE(j["size"].is_null()) << r.out.substr(0, 200);
        EXPECT_TRUE(j["estimated_size"].is_null()) << r.out.substr(0, 200);
        EXPECT_TRUE(j["estimate_error"].is_null()) << r.out.substr(0, 200);
        const auto text = run(latkit, way, dir.path());
        ASSERT_EQ(text.exitcode, 0) << text.err;
        EXPECT_NE(text.out.find("size: not known (the count was stopped by the time limit"), std::string::npos)
            << text.out;
        EXPECT_NE(text.out.find("\ncounted: "), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("\nestimated size: unknown"), std::string::npos) << text.out;
    }
    // On --up-to 8 by elements the lower bound is below the truth.
    const auto j = parsed(run(latkit, {"free", "--up-to", "8", "--limit-seconds", "0.01", "--method", "elements",
                                       "--json"}, dir.path()).out);
    EXPECT_LT(j["counted"].get<double>(), 30287489);
}

// The time limit holds however short the batches of pieces are: --up-to 9
// by parts is counted in batches far shorter than the pool's tick (the
// whole count takes under a second on one thread), and a limit of 0.1 s
// stops it with the count so far. The bound on the time is generous: the
// machine may be loaded.
TEST(Free, TimeLimitHoldsBetweenShortBatches) {
    TempDir dir;
    for (const char* threads : {"1", "2"}) {
        const auto r = run(latkit, {"free", "--up-to", "9", "--limit-seconds", "0.1", "--threads", threads}, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        const std::string stopped = "size: not known (the count was stopped by the time limit after ";
        const size_t at = r.out.find(stopped);
        ASSERT_NE(at, std::string::npos) << threads << "\n" << r.out;
        EXPECT_LT(std::stod(r.out.substr(at + stopped.size())), 2.0) << r.out;
    }
}

// --sample: an estimate from pieces drawn at random, each counted exactly,
// with its standard error and the projected time; the same seed gives the
// same estimate; refused where it does not belong.
TEST(Free, SampleGivesAnEstimateWithItsError) {
    TempDir dir;
    const auto r = run(latkit, {"free", "--up-to", "8", "--sample", "200", "--seed", "3", "--json"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    const auto j = parsed(r.out);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["complete"], false);
    EXPECT_TRUE(j["size"].is_null());
    const double e = j["estimated_size"].get<double>(), err = j["estimate_error"].get<double>();
    EXPECT_GT(err, 0);
    EXPECT_LT(std::abs(e - 30287489.0), 5 * err) << r.out;
    EXPECT_EQ(j["estimate_draws"], 200);
    EXPECT_GT(j["projected_seconds"].get<double>(), 0);
    const auto again = run(latkit, {"free", "--up-to", "8", "--sample", "200", "--seed", "3", "--json"}, dir.path());
    EXPECT_EQ(parsed(again.out)["estimated_size"], j["estimated_size"]);
    const auto text = run(latkit, {"free", "--up-to", "8", "--sample", "200"}, dir.path());
    ASSERT_EQ(text.exitcode, 0) << text.err;
    EXPECT_NE(text.out.find("size: not known (a random sample of the pieces was counted"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\nestimated size: about "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nprojected time of the whole count: about "), std::string::npos) << text.out;
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"free", "--up-to", "6", "--sample", "200", "--part", "0/2"},
             {"free", "--up-to", "6", "--sample", "200", "--elements", "e.txt"},
             {"free", "--up-to", "6", "--sample", "1"},
             {"free", "--up-to", "6", "--sample", "199"},
             {"free", "--up-to", "6", "--sample", "abc"}}) {
        const auto b = run(latkit, bad, dir.path());
        EXPECT_EQ(b.exitcode, 1) << bad[4] << " " << b.out;
    }
}

// --irreducible: the same size from the subdirectly irreducible quotients
// of the factors, and the output says which factors were used; latkit
// variety --irreducible writes fewer factors and says so in assign.txt.
TEST(Free, IrreducibleFactorsGiveTheSameSize) {
    TempDir dir;
    const std::pair<std::string, std::string> rows[] = {{"6", "size: 2,603\n"}, {"7", "size: 33,959\n"}};
    for (const auto& [n, size] : rows) {
        const auto r = run(latkit, {"free", "--up-to", n, "--irreducible"}, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        EXPECT_NE(r.out.find(size), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("(subdirectly irreducible quotients"), std::string::npos) << r.out;
    }
    const auto j = parsed(run(latkit, {"free", "--up-to", "6", "--irreducible", "--json"}, dir.path()).out);
    EXPECT_EQ(j["irreducible"], true);
    EXPECT_EQ(j["size"], 2603);
    const auto v = run(latkit, {"variety", "--up-to", "6", "--irreducible", "-o", "si"}, dir.path());
    ASSERT_EQ(v.exitcode, 0) << v.err;
    EXPECT_NE(v.out.find("subdirectly irreducible quotients"), std::string::npos) << v.out;
    EXPECT_NE(dir.read("si/assign.txt").find("subdirectly irreducible quotients ("), std::string::npos);
    const auto f = run(latkit, {"free", "si"}, dir.path());
    EXPECT_NE(f.out.find("size: 2,603\n"), std::string::npos) << f.out;
    const auto plain = run(latkit, {"variety", "--up-to", "6", "-o", "all"}, dir.path());
    ASSERT_EQ(plain.exitcode, 0);
    EXPECT_EQ(dir.read("all/assign.txt").find("irreducible"), std::string::npos);
    EXPECT_EQ(run(latkit, {"free", std::string(LT_BENCH_INPUTS) + "/fn5", "--irreducible"}, dir.path()).exitcode, 1);
    EXPECT_EQ(run(latkit, {"variety", "--up-to", "4", "--irreducible", "--spectra", "-o", "x"}, dir.path()).exitcode, 1);
}

// The atoms and coatoms are the ones varnel's closure finds (its result
// file lists them as "[e1,e2,...,];").
TEST(Free, AtomsAndCoatomsAsVarnelFindsThem) {
    for (const std::string name : {"fn5", "small6"}) {
        TempDir dir;
        const std::string lat = bench + "/" + name + "/lattices.txt", asg = bench + "/" + name + "/assign.txt";
        const auto v = run(VARNEL_EXE, {lat, asg, "nnnnn", "0"}, dir.path());
        ASSERT_EQ(v.exitcode, 0) << v.out;
        const auto files = dir.list("_result");
        ASSERT_EQ(files.size(), 1u);
        std::set<std::string> atoms, coatoms;
        std::set<std::string>* into = nullptr;
        for (std::string l : lines(lttest::readfile(dir.file(files[0])))) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.find("The atoms are") != std::string::npos) into = &atoms;
            else if (l.find("The coatoms are") != std::string::npos) into = &coatoms;
            else if (into && l.size() > 4 && l[0] == '[' && l.substr(l.size() - 3) == ",];")
                into->insert(l.substr(1, l.size() - 4));
            else if (into && !l.empty() && l[0] != '[')
                into = nullptr;
        }
        ASSERT_EQ(atoms.size(), 3u) << name;
        ASSERT_EQ(coatoms.size(), 3u) << name;
        const auto f = run(latkit, {"free", lat, asg}, dir.path());
        ASSERT_EQ(f.exitcode, 0) << f.err;
        EXPECT_EQ(listed(f.out, "atoms"), atoms) << name;
        EXPECT_EQ(listed(f.out, "coatoms"), coatoms) << name;
    }
}

// --elements: every element of L once, in lexicographic order of the
// element numbers in factor order; L computed here by closing x, y, z
// under componentwise joins and meets.
TEST(Free, ElementsFile) {
    TempDir dir;
    const std::string folder = bench + "/fm3n5";
    const auto ls = lat::readtablefile(folder + "/lattices.txt");
    const auto fs = lat::readassignments(folder + "/assign.txt", ls).factors;
    using Vec = std::vector<int>;
    std::vector<Vec> all(3);
    for (const auto& f : fs) all[0].push_back(f.x), all[1].push_back(f.y), all[2].push_back(f.z);
    std::set<Vec> L(all.begin(), all.end());
    all.assign(L.begin(), L.end());
    for (size_t k = 0; k < all.size(); ++k)
        for (size_t h = 0; h < k; ++h) {
            Vec j, m;
            for (size_t i = 0; i < fs.size(); ++i) {
                j.push_back(ls[fs[i].lat].j(all[k][i], all[h][i]));
                m.push_back(ls[fs[i].lat].m(all[k][i], all[h][i]));
            }
            for (const Vec& v : {j, m})
                if (L.insert(v).second) all.push_back(v);
        }
    std::string want;
    for (const Vec& v : L) {  // std::set: lexicographic order
        for (size_t i = 0; i < v.size(); ++i) want += (i ? " " : "") + ls[fs[i].lat].names[v[i]];
        want += "\n";
    }
    const auto r = run(latkit, {"free", folder, "--elements", "elements.txt"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_NE(r.out.find("size: 379\n"), std::string::npos);
    EXPECT_EQ(dir.read("elements.txt"), want);
}

TEST(Free, ConstraintLinesAreIgnoredWithANote) {
    TempDir dir;
    std::string asg = lttest::readfile(bench + "/fn5/assign.txt");
    asg += "\\if C2 \\with x=0 y=0 z=1 \\ThenNot C2 \\with x=0 y=1 z=0\r\n";
    asg += "\\if C2 \\with x=0 y=0 z=1 \\ThenNot C2 \\with x=0 y=0 z=1\r\n";
    dir.write("assign.txt", asg);
    const auto r = run(latkit, {"free", bench + "/fn5/lattices.txt", "assign.txt", "--json"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(r.err, "note: 2 constraint lines ignored (the whole product is counted)\n");
    EXPECT_EQ(parsed(r.out)["size"], 99);
}

// A time limit that the count does not reach changes nothing.
TEST(Free, TimeLimitNotReached) {
    TempDir dir;
    const auto r = run(latkit, {"free", bench + "/small6", "--json", "--limit-seconds", "600"}, dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    EXPECT_EQ(parsed(r.out)["size"], 2603);
    EXPECT_EQ(parsed(r.out)["complete"], true);
}

TEST(Free, Errors) {
    TempDir dir;
    dir.write("badassign.txt", "\\lattice=Q7 \\with x=0 y=0 z=1\n");
    const std::string lat = bench + "/fd3/lattices.txt", asg = bench + "/fd3/assign.txt";
    const struct {
        std::vector<std::string> args;
        int code;
    } table[] = {
        {{"free"}, 1},                                            // no input
        {{"free", lat, asg, "extra"}, 1},                         // three inputs
        {{"free", lat, asg, "--threads", "0"}, 1},                // no threads
        {{"free", lat, asg, "--threads", "1025"}, 1},             // too many threads
        {{"free", lat, asg, "--limit-seconds", "-1"}, 1},         // negative limit
        {{"free", lat, asg, "--limit-seconds", "0"}, 1},          // no time
        {{"free", lat, asg, "--limit-seconds", "nan"}, 1},        // not a number
        {{"free", lat, asg, "--limit-seconds", "inf"}, 1},        // no limit
        {{"free", lat, asg, "--limit-seconds", "1e400"}, 1},      // beyond doubles
        {{"free", lat, asg, "--limit-seconds", "3s"}, 1},         // a unit
        {{"free", lat, asg, "-o", lat}, 1},                        // the result over the lattice file
        {{"free", bench + "/fd3", "-o", asg}, 1},                  // over a file of the folder
        {{"free", lat, asg, "--elements", asg}, 1},                // the listing over the assignment file
        {{"free", lat, asg, "-o", "r.txt", "--elements", "./r.txt"}, 1},  // the same new file twice
        {{"free", lat, asg, "--elements", "-"}, 1},                // standard output twice
        {{"free", lat, asg, "--up-to", "5"}, 1},                  // files and --up-to
        {{"free", lat, "badassign.txt"}, 1},                      // unknown lattice
        {{"free", "nosuchfile.txt", asg}, 2},                     // unreadable lattice file
        {{"free", lat, "nosuchfile.txt"}, 2},                     // unreadable assignment file
        {{"free", "nosuchfolder"}, 2},                            // folder without the files
        {{"free", lat, asg, "--elements", "nosuchfolder/e.txt"}, 2},  // unwritable elements file
        {{"free", lat, asg, "-o", "nosuchfolder/r.txt"}, 2},           // unwritable result file
        {{"free", lat, asg, "--part", "2/2"}, 1},                       // no such part
        {{"free", lat, asg, "--part", "0/2", "--json"}, 1},             // a part file is no JSON report
        {{"free", lat, asg, "--part", "0/2", "--elements", "e.txt"}, 1},  // a part lists no elements
        {{"free", lat, asg, "--checkpoint", "ck.txt", "--terms", "t.txt"}, 1},
        {{"free", lat, asg, "--checkpoint", "ck.txt", "--limit-seconds", "5"}, 1},
        {{"free", lat, asg, "--checkpoint", lat}, 1},                   // the checkpoint over an input
        {{"free", lat, asg, "--checkpoint", "r.txt", "-o", "r.txt"}, 1},  // and over the result
        {{"free", lat, asg, "--checkpoint", "nosuchfolder/ck.txt"}, 2},   // unwritable checkpoint
    };
    for (const auto& t : table) {
        const auto r = run(latkit, t.args, dir.path());
        std::string what;
        for (const auto& a : t.args) what += a + " ";
        EXPECT_EQ(r.exitcode, t.code) << what << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err.rfind("latkit: ", 0), 0u) << what << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << what << r.err;
    }
}

// -o writes what standard output would show; -o - is standard output.
TEST(Free, OutputFile) {
    TempDir dir;
    const auto shown = run(latkit, {"free", bench + "/fn5", "--threads", "1"}, dir.path());
    const auto written = run(latkit, {"free", bench + "/fn5", "--threads", "1", "-o", "r.txt"}, dir.path());
    const auto dash = run(latkit, {"free", bench + "/fn5", "--threads", "1", "-o", "-"}, dir.path());
    ASSERT_EQ(written.exitcode, 0) << written.err;
    ASSERT_EQ(dash.exitcode, 0) << dash.err;
    EXPECT_EQ(written.out, "");
    auto withoutseconds = [](const std::string& t) { return t.substr(0, t.find("seconds: ")); };
    EXPECT_EQ(withoutseconds(dir.read("r.txt")), withoutseconds(shown.out));
    EXPECT_EQ(withoutseconds(dash.out), withoutseconds(shown.out));
    EXPECT_FALSE(dir.exists("-"));
    EXPECT_NE(shown.out.find("size: 99\n"), std::string::npos);
}

// A run that fails leaves the files of -o and --elements as they were, and
// no temporary beside them.
TEST(Free, FailedRunLeavesOutputsUntouched) {
    TempDir dir;
    dir.write("badassign.txt", "\\lattice=Q7 \\with x=0 y=0 z=1\n");
    const std::string lat = bench + "/fd3/lattices.txt", asg = bench + "/fd3/assign.txt";
    const std::vector<std::string> failing[] = {
        {lat, "badassign.txt"},                     // bad input
        {lat, "nosuchfile.txt"},                    // unreadable input
        {lat, asg, "--elements", "nosuchfolder/e.txt"},  // the other output cannot be written
    };
    for (const auto& args : failing) {
        dir.write("r.txt", "earlier result\n");
        dir.write("e.txt", "earlier elements\n");
        std::vector<std::string> all = {"free"};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"-o", "r.txt"});
        if (args.size() < 3) all.insert(all.end(), {"--elements", "e.txt"});
        const auto r = run(latkit, all, dir.path());
        EXPECT_NE(r.exitcode, 0) << args[1];
        EXPECT_EQ(dir.read("r.txt"), "earlier result\n") << args[1];
        EXPECT_EQ(dir.read("e.txt"), "earlier elements\n") << args[1];
        EXPECT_EQ(dir.list("r.txt.tmp").size() + dir.list("e.txt.tmp").size(), 0u) << args[1];
    }
}

// A write error in the listing stops the count at once: exit code 2 and one
// line (the product of --up-to 8 would take minutes to list).
TEST(Free, ElementsToAFullDeviceEndsAtOnce) {
    // A device is written in place: were it written under a temporary name
    // and renamed, the run would replace /dev/full (run as root) instead of
    // failing. The output helper must fail on the device itself first.
    {
        bool failed = false;
        try {
            platform::OutputFile f("/dev/full");
            f.write(std::string(1 << 16, 'x'));
            f.flush();
        } catch (const platform::AbnormalEnd&) {
            failed = true;
        }
        ASSERT_TRUE(failed) << "platform::OutputFile does not write /dev/full in place";
    }
    TempDir dir;
    const auto r = run(latkit, {"free", "--up-to", "8", "--threads", "1", "--elements", "/dev/full"}, dir.path());
    EXPECT_EQ(r.exitcode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("latkit: ", 0), 0u) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
}

// SIGTERM in the middle of a count by parts of the whole L (which goes by
// pieces on the threads): the report gives the pieces' count so far as a
// lower bound, no size, and the exit code is 143.
TEST(Free, InterruptedCountByPartsReportsALowerBound) {
    TempDir dir;
    // The inputs first, so that the signal comes while the count runs (the
    // free distributive lattice on eight generators takes hours; making the
    // inputs takes seconds under a sanitizer).
    ASSERT_EQ(run(latkit, {"variety", "--up-to", "2", "--generators", "8", "-o", "fd8"}, dir.path()).exitcode, 0);
    const pid_t pid = lttest::start(latkit, {"free", "fd8", "--threads", "2", "-o", "out.txt"}, dir.path());
    std::this_thread::sleep_for(std::chrono::seconds(4));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 143);
    const std::string out = dir.read("out.txt");
    EXPECT_NE(out.find("size: not known (the count was stopped by an interruption after "), std::string::npos) << out;
    const size_t at = out.find("counted: ");
    ASSERT_NE(at, std::string::npos) << out;
    std::string digits;
    for (size_t k = at + 9; k < out.size() && out[k] != ' '; ++k)
        if (out[k] != ',') digits += out[k];
    EXPECT_LT(std::stod(digits), 56130437228687557907786.0) << out;
    EXPECT_NE(out.find("estimated size: unknown"), std::string::npos) << out;
    EXPECT_TRUE(dir.list("out.txt.").empty());
}

// SIGINT and SIGTERM while the elements are listed: the count so far is
// reported to -o (a whole JSON object, no size), the earlier listing stays
// as it was, no temporary is left, and the exit code is 128 + the signal.
TEST(Free, InterruptedRunReportsWhatItHasAndKeepsTheEarlierListing) {
    for (const auto& [sig, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        TempDir dir;
        dir.write("r.json", "earlier result\n");
        dir.write("e.txt", "earlier elements\n");
        // Listing the elements of --up-to 8 on one thread takes minutes; the
        // signal comes as soon as the outputs are open, that is when the
        // product is ready and the search about to begin.
        const std::vector<std::string> args = {latkit,      "free",           "--up-to",        "8",
                                               "--threads", "1",              "--json",         "-o",
                                               dir.file("r.json"), "--elements", dir.file("e.txt")};
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, latkit.c_str(), &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        auto exited = [&](int& status) { return waitpid(pid, &status, WNOHANG) == pid; };
        int status = 0;
        bool ended = false;
        // Generous bounds, for a loaded machine: they only keep a broken run
        // from hanging the tests.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!(ended = exited(status)) && dir.list("e.txt.tmp").empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(ended) << "ended before it was interrupted: " << dir.read("err.txt");
        kill(pid, sig);
        while (!(ended = exited(status)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "no end after the signal";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), code);
        const auto err = lines(dir.read("err.txt"));
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.back().rfind("latkit: ", 0), 0u) << err.back();
        EXPECT_EQ(dir.read("e.txt"), "earlier elements\n");
        const auto j = parsed(dir.read("r.json"));
        ASSERT_TRUE(j.is_object()) << dir.read("r.json");
        EXPECT_EQ(j["complete"], false);
        EXPECT_TRUE(j["size"].is_null());
        EXPECT_LT(j["counted"].get<double>(), 30287489);
        EXPECT_TRUE(j["estimated_size"].is_null());
        EXPECT_EQ(dir.list("r.json.tmp").size() + dir.list("e.txt.tmp").size(), 0u);
    }
}

// --terms: one shortest term a line, beside the element of the same line
// of --elements. The 18 elements of the free distributive lattice on three
// generators: the generators (length 1), three joins and three meets of two
// (3), the eight of length 5 and the median (9).
TEST(Free, TermsStandBesideTheirElements) {
    TempDir dir;
    const auto r = run(latkit, {"free", bench + "/fd3", "--terms", "t.txt", "--elements", "e.txt", "-o", "r.txt"},
                       dir.path());
    ASSERT_EQ(r.exitcode, 0) << r.err;
    const auto terms = lines(dir.read("t.txt")), elements = lines(dir.read("e.txt"));
    ASSERT_EQ(terms.size(), 18u);
    ASSERT_EQ(elements.size(), 18u);
    std::multiset<size_t> lengths;
    for (const std::string& t : terms) {
        size_t n = 0;
        // Variables and operators: a letter, "∨" or "∧" (three bytes each).
        for (size_t k = 0; k < t.size(); ++k)
            if (std::isalpha(static_cast<unsigned char>(t[k])) || t.compare(k, 3, "∨") == 0 || t.compare(k, 3, "∧") == 0)
                ++n;
        lengths.insert(n);
    }
    EXPECT_EQ(lengths, (std::multiset<size_t>{1, 1, 1, 3, 3, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5, 5, 5, 9}));
    // The generators' lines are their own vectors in fd3's factors.
    const auto fs = lat::readassignments(bench + "/fd3/assign.txt", lat::readtablefile(bench + "/fd3/lattices.txt"));
    for (size_t k = 0; k < terms.size(); ++k)
        if (terms[k] == "x" || terms[k] == "y" || terms[k] == "z") {
            std::string v;
            for (const auto& f : fs.factors) {
                const int g = terms[k] == "x" ? f.x : terms[k] == "y" ? f.y : f.z;
                v += (v.empty() ? "" : " ") + std::to_string(g);
            }
            EXPECT_EQ(elements[k], v) << terms[k];
        }
}

}  // namespace

// The methods of counting: by parts and one by one give the same count and
// JSON (seconds aside); --up-to with four generators; --generators belongs
// to --up-to.
TEST(Free, MethodsAndGenerators) {
    TempDir dir;
    for (const char* name : {"fn5", "small7"}) {
        std::vector<nlohmann::json> js;
        for (const char* method : {"parts", "elements", "auto"}) {
            const auto r = run(latkit, {"free", bench + "/" + name, "--json", "--method", method}, dir.path());
            ASSERT_EQ(r.exitcode, 0) << name << method << r.err;
            js.push_back(parsed(r.out));
            js.back().erase("seconds");
        }
        EXPECT_EQ(js[0], js[1]) << name;
        EXPECT_EQ(js[0], js[2]) << name;
    }
    struct Case {
        std::vector<std::string> args;
        std::string want;
    };
    const Case cases[] = {
        {{"--up-to", "5", "--generators", "4", "--stats"}, "size: 824,356,943,788\n"},
        {{"--up-to", "5", "--generators", "4", "--stats"}, "method: parts\n"},
        {{"--up-to", "2", "--generators", "5", "--method", "elements", "--stats"}, "method: elements"},
        {{"--up-to", "5", "--generators", "4", "--memory", "1"}, "size: 824,356,943,788\n"},
        {{"--up-to", "2", "--generators", "6"}, "size: 7,828,352\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"free"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(latkit, args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << r.err;
        EXPECT_NE(r.out.find(c.want), std::string::npos) << c.args[3] << r.out;
    }
    // The count by parts stopped by the time limit: a lower bound, no size.
    const auto stopped =
        run(latkit, {"free", "--up-to", "2", "--generators", "8", "--limit-seconds", "0.2", "--json"}, dir.path());
    ASSERT_EQ(stopped.exitcode, 0) << stopped.err;
    EXPECT_EQ(parsed(stopped.out)["complete"], false) << stopped.out.substr(0, 200);
    EXPECT_TRUE(parsed(stopped.out)["size"].is_null());
    EXPECT_LT(parsed(stopped.out)["counted"].get<double>(), 5.6e22);
    const auto j = run(latkit, {"free", "--up-to", "5", "--generators", "4", "--json"}, dir.path());
    EXPECT_EQ(parsed(j.out)["size"], 824356943788LL) << j.out;
    const auto bad = run(latkit, {"free", bench + "/fn5", "--generators", "4"}, dir.path());
    EXPECT_EQ(bad.exitcode, 1);
    EXPECT_NE(bad.err.find("--generators is for --up-to"), std::string::npos) << bad.err;
    const auto both = run(latkit, {"free", bench + "/fn5", "--method", "parts", "--elements", "e.txt"}, dir.path());
    EXPECT_EQ(both.exitcode, 1);
}
