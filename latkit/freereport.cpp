// latkit free, step 4: the report, as text or as one JSON object, with
// the statistics of the count on request.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "formats/latticejson.h"
#include "latkit/free.h"
#include "platform/abend.h"
#include "latkit/progressline.h"

namespace latkit {

namespace {

// A number rounded to the given significant digits, for figures that are
// estimates.
double significant(double v, int digits) {
    // Values that are not positive, including NaN (for which v > 0 is false), and infinities come
    // back unchanged, so a zero or missing estimate is not printed through snprintf.
    if (!(v > 0) || !std::isfinite(v)) return v;
    char text[64];
    // Printing with %.*g and reading the text back rounds to the given significant digits: 123456
    // with 4 digits prints as 1.235e+05 and returns 123500.
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return std::strtod(text, nullptr);
}


// --stats: how the count went.
nlohmann::ordered_json statsjson(const FreeCount& c) {
    nlohmann::ordered_json j;
    j["method"] = c.byparts ? "parts" : "elements";
    // A count of the elements one by one has no figures of parts, so only the method is written.
    if (!c.byparts) return j;
    const auto& p = c.parts;
    j["groups_counted"] = p.nodes;
    j["cache_hits"] = p.hits;
    j["splits"] = p.splits;
    j["cache_entries"] = p.cacheentries;
    j["cache_bytes"] = p.cachebytes;
    j["cache_clears"] = p.clears;
    j["beyond_128_bits"] = p.wide;
    j["groups_by_depth"] = p.groupsbydepth;
    // The keys on pieces appear only when the count went by pieces, that is when c.pieces was set.
    if (c.pieces > 0) {
        j["pieces"] = c.pieces;
        j["pieces_counted"] = c.piecescounted;
    }
    return j;
}

std::string statstext(const FreeCount& c) {
    if (!c.byparts) return "method: elements (one by one)\n";
    const auto& p = c.parts;
    std::string t = "method: parts\n";
    t += "groups counted: " + withcommas(p.nodes) + "\ncache hits: " + withcommas(p.hits) +
         "\nsplits: " + withcommas(p.splits) + "\ncache: " + withcommas(p.cacheentries) + " entries, " +
         withcommas(p.cachebytes / (1024 * 1024)) + " MB at most, emptied " + plural(p.clears, "time") + "\n";
    t += std::string("arithmetic: ") + (p.wide ? "arbitrary precision" : "128 bits") + "\ngroups by depth:";
    for (uint64_t g : p.groupsbydepth) t += " " + std::to_string(g);
    t += "\n";
    if (c.pieces > 0)
        t += "pieces: " + withcommas(c.pieces) + ", " + withcommas(c.piecescounted) +
             " of them counted in this run (the groups and the cache above are this process's)\n";
    return t;
}

}  // namespace

// The text form only; the JSON form of the same figures goes inside the report's object.
std::string statsreport(const FreeCount& c) { return statstext(c); }

// Step 4, the report, as text or as one JSON object (the keys are listed in
// --help).
std::string report(const FreeOptions& o, const FreeInputs& in, const FreeCount& c,
                   const std::vector<std::vector<int>>& atoms, const std::vector<std::vector<int>>& coatoms,
                   double seconds) {
    const auto& r = c.result;
    const int nf = static_cast<int>(in.fs.size());
    // Element e of factor i is named through the lattice that the factor refers to in in.ls.
    auto name = [&](int i, int e) -> const std::string& { return in.ls[in.fs[i].lat].names[e]; };
    // The count sets interrupted only when the stop was not by the time limit, so the two cases
    // are exclusive.
    const char* stoppedby = c.interrupted ? "an interruption" : "the time limit";
    if (o.json) {
        auto vectors = [&](const std::vector<std::vector<int>>& vs) {
            // With more than shownmost vectors the list is null, while the atoms and coatoms keys
            // still give how many there are.
            if (vs.size() > shownmost) return nlohmann::ordered_json(nullptr);
            auto list = nlohmann::ordered_json::array();
            for (const auto& v : vs) {
                auto names = nlohmann::ordered_json::array();
                for (int i = 0; i < nf; ++i) names.push_back(lat::utf8name(name(i, v[i])));
                list.push_back(std::move(names));
            }
            return list;
        };
        // Counts are JSON numbers with all their digits, also past 2^64:
        // nlohmann writes them from placeholders replaced below.
        nlohmann::ordered_json j;
        j["factors"] = nf;
        if (o.irreducible) j["irreducible"] = true;
        // The placeholder keeps the count out of nlohmann's number types; size is null unless
        // complete, while counted always holds what was counted, a lower bound after a stop.
        j["size"] = r.complete ? nlohmann::ordered_json("@size@") : nlohmann::ordered_json(nullptr);
        j["complete"] = r.complete;
        j["counted"] = "@size@";
        // Estimates carry 4 significant digits and their errors 2, and both are null when no
        // estimate was made.
        j["estimated_size"] = c.estimated ? nlohmann::ordered_json(significant(c.estimate.mean, 4)) : nlohmann::ordered_json(nullptr);
        j["estimate_error"] = c.estimated ? nlohmann::ordered_json(significant(c.estimate.error, 2)) : nlohmann::ordered_json(nullptr);
        if (c.estimated) {
            j["estimate_draws"] = c.estimate.draws;
            j["estimate_pieces"] = c.sampled;
            j["projected_seconds"] = significant(c.projected.mean, 3);
            j["projected_seconds_error"] = significant(c.projected.error, 2);
        }
        j["atoms"] = atoms.size();
        j["coatoms"] = coatoms.size();
        j["atom_vectors"] = vectors(atoms);
        j["coatom_vectors"] = vectors(coatoms);
        // Rounded to milliseconds: 1.23456 s gives round(1234.56) / 1000 = 1.235.
        j["seconds"] = std::round(seconds * 1000) / 1000;
        if (o.stats) j["stats"] = statsjson(c);
        // Compact output with non-ASCII characters escaped, so the object stays on one line.
        std::string text = j.dump(-1, ' ', true);
        // The 8 characters replaced are @size@ with its quotes; the search restarts from the
        // start, and the decimal digits never contain the placeholder, so the loop ends after both
        // keys.
        for (size_t at; (at = text.find("\"@size@\"")) != std::string::npos;) text.replace(at, 8, lat::decimal(c.size));
        return text + "\n";
    }
    std::string t = "factors: " + std::to_string(nf) +
                    (o.irreducible ? " (subdirectly irreducible quotients of the variety's factors; the atoms and "
                                     "coatoms below are vectors over them)"
                                   : "") +
                    "\n";
    char buf[512];
    // Three cases: a complete count; a sample, whether it gave an estimate or ran to its time
    // limit; otherwise a stopped count, whose share of 0.25 prints as 25.00%.
    if (r.complete) {
        t += "size: " + lat::decimalcommas(c.size) + "\n";
    } else if (c.estimated || (o.sample > 0 && !c.interrupted)) {
        t += "size: not known (a random sample of the pieces was counted, not the whole)\n";
    } else {
        std::snprintf(buf, sizeof buf,
                      "size: not known (the count was stopped by %s after %.1f s)\n"
                      "counted: %s (a lower bound; %.2f%% of the pieces of the search done)\n",
                      stoppedby, r.seconds, lat::decimalcommas(c.size).c_str(), 100 * r.share);
        t += buf;
    }
    if (c.estimated) {
        std::snprintf(buf, sizeof buf,
                      "estimated size: about %.4g, standard error %.2g (from %zu pieces drawn at random of %zu, "
                      "%zu draws, each piece counted exactly; seed %llu)\n"
                      "projected time of the whole count: about %.3g s of one thread, standard error %.2g "
                      "(from the same draws)\n",
                      c.estimate.mean, c.estimate.error, c.sampled, c.pieces, c.estimate.draws,
                      static_cast<unsigned long long>(o.seed), c.projected.mean, c.projected.error);
        t += buf;
    } else if (!r.complete && o.sample > 0) {
        t += "estimated size: unknown (" + std::to_string(c.estimate.draws) + " of the " + std::to_string(o.sample) +
             " draws counted by then; an estimate needs " + std::to_string(lat::sampleleast) +
             " at least, for an error that holds)\n";
    } else if (!r.complete) {
        t += "estimated size: unknown (latkit free --sample N counts N pieces drawn at random for an estimate)\n";
    }
    // Each vector is one line of its factors' element names joined by commas; past shownmost only
    // the count is written.
    auto list = [&](const char* what, const std::vector<std::vector<int>>& vs) {
        t += std::string(what) + ": " + std::to_string(vs.size()) + "\n";
        if (vs.size() > shownmost) return;
        for (const auto& v : vs) {
            t += "  [";
            for (int i = 0; i < nf; ++i) t += (i ? "," : "") + lat::utf8name(name(i, v[i]));
            t += "]\n";
        }
    };
    list("atoms", atoms);
    list("coatoms", coatoms);
    std::snprintf(buf, sizeof buf, "seconds: %.3f\n", seconds);
    t += buf;
    if (o.stats) t += statstext(c);
    return t;
}

}  // namespace latkit
