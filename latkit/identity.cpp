// latkit identity: whether a lattice identity s = t (or an inequality
// s <= t, s >= t) holds in every lattice of K, and so in the variety K
// generates; when it fails, the first lattice of K where it does and the
// values of the variables there.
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

namespace latkit {

namespace {

struct IdentityArgs {
    std::string equation;
    std::vector<std::string> files;
    int upto = 0;
    bool json = false;
    int threads = 0;
};

void runidentity(const IdentityArgs& a) {
    // The equation first: a bad term is reported before any file is read.
    const lat::Equation e = lat::parseequation(a.equation);
    const std::vector<lat::Lattice> K = latticeset(a.files, a.upto, a.threads);
    const std::string what = a.upto > 0 ? latticesetname(K, a.upto)
                                        : std::to_string(K.size()) + (K.size() == 1 ? " lattice" : " lattices");
    const auto t0 = std::chrono::steady_clock::now();
    const lat::IdentityResult r = lat::checkidentity(e, K);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string text = lat::print(e);

    if (a.json) {
        nlohmann::ordered_json j;
        j["equation"] = text;
        j["holds"] = r.holds;
        j["lattices"] = K.size();
        j["assignments"] = r.assignments;
        if (r.holds) {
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
        return;
    }
    if (r.holds) {
        std::printf("holds: %s in every lattice of K (%s), so in the variety K generates\n", text.c_str(), what.c_str());
    } else {
        const lat::Lattice& l = K[r.lattice];
        std::printf("fails: %s in %s (lattice %d of K, %s)\n", text.c_str(), l.name.c_str(), r.lattice + 1, what.c_str());
        std::string values;
        for (size_t v = 0; v < e.vars.size(); ++v)
            values += (v ? ", " : "") + e.vars[v] + " = " + l.names[r.values[v]];
        std::printf("  at %s\n", values.c_str());
        std::printf("  left side %s = %s\n", lat::print(e.left, e.vars).c_str(), l.names[r.left].c_str());
        std::printf("  right side %s = %s\n", lat::print(e.right, e.vars).c_str(), l.names[r.right].c_str());
    }
    std::printf("assignments tried: %llu; seconds: %.3f\n", static_cast<unsigned long long>(r.assignments), seconds);
}

}  // namespace

void addidentity(CLI::App& app) {
    auto a = std::make_shared<IdentityArgs>();
    CLI::App* sub = app.add_subcommand(
        "identity",
        "Decide whether an identity s = t (or s <= t, s >= t) holds in every lattice of K, and so in the variety K "
        "generates. Terms: join as +, v or \u2228; meet as *, ^ or \u2227 (meet binds tighter than join); "
        "parentheses; variables are names of letters and digits other than v (write x v y with blanks). "
        "Exit code 0 whether it holds or fails; a bad term is exit code 1 with the position of the fault");
    sub->add_option("EQUATION", a->equation, "the identity, e.g. \"x*(y+z) = x*y + x*z\"")->required();
    auto* files = sub->add_option("LATFILE", a->files, "lattice table files whose lattices are K");
    auto* upto = sub->add_option("--up-to", a->upto, "K: every lattice with at most N elements")->check(CLI::Range(1, 10));
    files->excludes(upto);
    sub->add_flag("--json", a->json,
                  "print one JSON object: equation, holds (true or false), lattices, assignments, and when it fails "
                  "lattice, values (variable to element name), left, right (the sides' values); seconds");
    addthreads(sub, a->threads);
    sub->callback([a, files, upto] {
        if (files->count() == 0 && upto->count() == 0) throw CLI::ValidationError("give lattice table files or --up-to N");
        runidentity(*a);
    });
}

}  // namespace latkit
