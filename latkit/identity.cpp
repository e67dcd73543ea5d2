// latkit identity: whether a lattice identity s = t (or an inequality
// s <= t, s >= t) holds in every lattice of K, and so in the variety K
// generates; when it fails, the first lattice of K where it does and the
// values of the variables there.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "formats/tablefile.h"
#include "lattice/equations/identity.h"
#include "formats/latticejson.h"
#include "lattice/equations/term.h"
#include "lattice/equations/variety.h"
#include "latkit/commands.h"
#include "latkit/distributed.h"
#include "latkit/progressline.h"
#include "platform/interrupt.h"

namespace latkit {

namespace {

struct IdentityArgs {
    std::string equation;
    std::vector<std::string> files;
    int upto = 0;
    bool json = false;
    int threads = 0;
};

// The most assignments a check may need: 10^11, an hour or so at some
// 3 * 10^7 assignments a second (two cores, terms of twenty operators). A
// larger check is refused before it starts.
constexpr uint64_t maxassignments = 100'000'000'000;
// A check of more assignments than this says how many before it starts.
constexpr uint64_t announced = 100'000'000;

}  // namespace

std::string assignmentswork(uint64_t needed, const std::string& over) {
    return (needed == UINT64_MAX ? "more than 18 \u00b7 10^18" : withcommas(needed)) + " " +
           (needed == 1 ? "assignment" : "assignments") + " (" + over + ")";
}

void boundassignments(const std::string& command, uint64_t needed, const std::string& work) {
    if (needed > maxassignments)
        platform::badinputend(command + ": the check needs " + work + ", more than the " + withcommas(maxassignments) +
                              " it may take; use fewer variables or smaller lattices");
    if (needed > announced) std::fprintf(stderr, "latkit: %s: %s to try\n", command.c_str(), work.c_str());
}

namespace {

void runidentity(const IdentityArgs& a) {
    // An MPI job runs the check once, on rank 0: the others have nothing to
    // share and end at once.
    if (distributed::rank() != 0) return;
    // The equation first: a bad term is reported before any file is read.
    const lat::Equation e = lat::parseequation(a.equation);
    // A signal only asks the check to stop: it ends with what it has.
    platform::Cooperative cooperative;
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<lat::Lattice> K = latticeset(a.files, a.upto, a.threads);
    const bool gotK = !platform::interrupted();
    const std::string what = a.upto > 0 ? latticesetname(K, a.upto) : plural(K.size(), "lattice");
    const uint64_t needed = gotK ? lat::assignmentsneeded(e, K) : 0;
    const std::string text = lat::print(e);
    boundassignments("identity", needed,
                     assignmentswork(needed, plural(e.vars.size(), "variable") + " over " + plural(K.size(), "lattice")));

    std::atomic<uint64_t> done{0};
    ProgressLine progress;
    auto tick = [&] {
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double d = static_cast<double>(done.load());
        const double share = needed > 0 ? d / static_cast<double>(needed) : -1;
        progress.show("identity: " + withcommas(done.load()) + " of " + withcommas(needed) + " assignments", share,
                      secs > 0 ? d / secs : 0, d > 0 ? secs * (static_cast<double>(needed) - d) / d : -1);
        return true;
    };
    lat::ParallelIdentity pr;
    if (gotK) pr = lat::checkidentity(e, K, a.threads, &done, tick);
    progress.clear();
    const bool complete = gotK && pr.complete;
    const lat::IdentityResult& r = pr.result;
    const bool failed = !r.holds;
    const uint64_t tried = complete || failed ? r.assignments : done.load();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    if (a.json) {
        nlohmann::ordered_json j;
        j["equation"] = text;
        j["holds"] = complete || failed ? nlohmann::ordered_json(r.holds) : nlohmann::ordered_json(nullptr);
        j["complete"] = complete || failed;
        j["lattices"] = K.size();
        j["assignments"] = tried;
        j["assignments_needed"] = needed;
        if (!failed) {
            j["lattice"] = nullptr;
            j["values"] = nullptr;
            j["left"] = nullptr;
            j["right"] = nullptr;
        } else {
            const lat::Lattice& l = K[r.lattice];
            j["lattice"] = lat::utf8name(l.name);
            nlohmann::ordered_json values = nlohmann::ordered_json::object();
            for (size_t v = 0; v < e.vars.size(); ++v) values[e.vars[v]] = lat::utf8name(l.names[r.values[v]]);
            j["values"] = values;
            j["left"] = lat::utf8name(l.names[r.left]);
            j["right"] = lat::utf8name(l.names[r.right]);
        }
        j["seconds"] = seconds;
        std::printf("%s\n", j.dump().c_str());
    } else if (failed) {
        const lat::Lattice& l = K[r.lattice];
        // Names as every output shows them (lat::utf8name), as in the JSON.
        auto name = [&](int e) { return lat::utf8name(l.names[e]); };
        std::printf("fails: %s in %s (lattice %d of K, %s)\n", text.c_str(), lat::utf8name(l.name).c_str(),
                    r.lattice + 1, what.c_str());
        std::string values;
        for (size_t v = 0; v < e.vars.size(); ++v)
            values += (v ? ", " : "") + e.vars[v] + " = " + name(r.values[v]);
        std::printf("  at %s\n", values.c_str());
        std::printf("  left side %s = %s\n", lat::print(e.left, e.vars).c_str(), name(r.left).c_str());
        std::printf("  right side %s = %s\n", lat::print(e.right, e.vars).c_str(), name(r.right).c_str());
    } else if (complete) {
        std::printf("holds: %s in every lattice of K (%s), so in the variety K generates\n", text.c_str(), what.c_str());
    } else {
        std::printf("not decided: %s (the check was stopped %s; no failure among the assignments tried)\n",
                    text.c_str(), gotK ? "by an interruption" : "while K was being made");
    }
    if (!a.json)
        std::printf("assignments tried: %llu of %llu; seconds: %.3f\n", static_cast<unsigned long long>(tried),
                    static_cast<unsigned long long>(needed), seconds);
    if (!complete && !failed) {
        std::fflush(stdout);
        platform::endinterrupted();
    }
}

}  // namespace

void addidentity(CLI::App& app) {
    auto a = std::make_shared<IdentityArgs>();
    CLI::App* sub = app.add_subcommand(
        "identity",
        "Decide whether an identity s = t (or s <= t, s >= t) holds in every lattice of K, and so in the variety K "
        "generates. Terms: join as +, v or \u2228; meet as *, ^ or \u2227 (meet binds tighter than join); "
        "parentheses; variables are names of letters and digits other than v (write x v y with blanks). "
        "Names that are numbers (0, 1, 12) are refused: a term has no constants. Exit code 0 whether it holds or "
        "fails; a bad term is exit code 1 with the position of the fault. The check tries every assignment of the "
        "variables in every lattice of K, on the threads; one of more than 10^11 assignments is refused before it "
        "starts, one of more than 10^8 says how many first. An interruption (SIGINT, SIGTERM) ends it with what "
        "it has (not decided unless a failure was found) and exit code 130 or 143. Under MPI it runs on rank 0 "
        "alone");
    sub->add_option("EQUATION", a->equation, "the identity, e.g. \"x*(y+z) = x*y + x*z\"")->required();
    auto* files = sub->add_option("LATFILE", a->files, "lattice table files whose lattices are K");
    auto* upto = sub->add_option("--up-to", a->upto, "K: every lattice with at most N elements")->check(CLI::Range(1, 10));
    files->excludes(upto);
    sub->add_flag("--json", a->json,
                  "print one JSON object: equation, holds (true or false; null when an interruption stopped the "
                  "check before it was decided), complete, lattices, assignments (tried), assignments_needed, and when "
                  "it fails lattice, values (variable to element name), left, right (the sides' values); seconds");
    addthreads(sub, a->threads);
    sub->callback([a, files, upto] {
        if (files->count() == 0 && upto->count() == 0) throw CLI::ValidationError("give lattice table files or --up-to N");
        runidentity(*a);
    });
}

}  // namespace latkit
