// The closing report of the all-subsets run, on the console and in the
// result file: the statistics line with the warning on how to read the
// spectra, the largest numbers of atoms and coatoms with where they first
// occurred and the spectra, the largest |L|, and the pairs (atoms, coatoms).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/checked.h"
#include "subsets.h"

namespace varnel {

namespace {

// Each value gets a leading space and values are comma-separated, so {2, 5} gives " 2, 5". An
// empty spectrum gives "", and the line then reads "{}".
std::string spectrumtext(const std::vector<int32_t>& values) {
    std::string s;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) s += ',';
        s += ' ' + std::to_string(values[i]);
    }
    return s;
}

void writestatistics(Report& r, const Tally& t) {
    // The statistics line is built once and shared by both outputs.
    const std::string stats = statisticsline(t.step, t.disregarded, t.elaborated);
    const char* const warning[5] = {
        "!!!!Warning: the information below about ATOMS is complete iff the variety is",
        " nontrivial and, up to automorphisms, the input contains ALL x*z=y*z=0",
        " assigments. Similarly for COATOMS: all x+z=y+z=1 are needed. For DOUBLE",
        " spectra, all assignments are needed up to automorphisms. For all spectra,",
        " 2- and 1-valued assignments can (and should) be omitted, except for C_2.",
    };
    // The generic lambda takes the line writer, so the console and the result file receive the
    // same blank lines, statistics line and five warning lines in the same order.
    auto block = [&](auto line) {
        line("");
        line(stats);
        line("");
        for (const char* w : warning) line(w);
        line("");
    };
    block([&](const std::string& s) { r.conline(s); });
    block([&](const std::string& s) { r.fileline(s); });
}

// The atom heading and atom spectrum go to the file and then to the console, each followed by a
// blank line, before the coatom lines do the same. The largest |L| line comes last, on the console
// first.
void writelargest(Report& r, const Tally& t) {
    const std::string atomsline = ">>:: Largest |{atoms}|=" + std::to_string(t.maxatoms) + "; occured at, say, [" +
                                  t.maxatomssel + "]";
    const std::string atomspec = ">>:: Atom spectrum = {" + spectrumtext(t.spectra.atomspec) + "}";
    const std::string coatomsline = ">>:: Largest |{coatoms}|=" + std::to_string(t.maxcoatoms) +
                                    "; occured at, say, [" + t.maxcoatomssel + "]";
    const std::string coatomspec = ">>:: Coatom spectrum = {" + spectrumtext(t.spectra.coatomspec) + "}";
    for (const std::string& s : {atomsline, std::string(), atomspec, std::string()}) r.fileline(s);
    for (const std::string& s : {atomsline, std::string(), atomspec, std::string()}) r.conline(s);
    for (const std::string& s : {coatomsline, std::string(), coatomspec, std::string()}) r.fileline(s);
    for (const std::string& s : {coatomsline, std::string(), coatomspec, std::string()}) r.conline(s);
    const std::string sizeline =
        ">>:: Largest |L| = " + std::to_string(t.maxsize) + "; occurred at, say, [" + t.maxsizesel + "]";
    r.conline(sizeline);
    r.conline("");
    r.fileline(sizeline);
    r.fileline("");
}

// The pairs are written in the order held in acpairs. Every pair appears as " (a,c)", and pairs
// are comma-separated on a single line.
void writepairs(Report& r, const Tally& t) {
    const std::string head1 = "The number of pairs (|{atoms}|,|{atoms}|) (including those obtained by";
    const std::string head2 = "theoretical considerations) is " + std::to_string(t.spectra.acpairs.size()) +
                              "; these pairs are:";
    r.fileline(head1);
    r.fileline(head2);
    r.conline(head1);
    r.conline(head2);
    std::string pairs;
    for (size_t i = 0; i < t.spectra.acpairs.size(); ++i) {
        if (i > 0) pairs += ',';
        pairs += " (" + std::to_string(t.spectra.acpairs[i].first) + "," + std::to_string(t.spectra.acpairs[i].second) + ")";
    }
    r.fileline(pairs);
    r.fileline("");
    r.conline(pairs);
    r.conline("");
}

}  // namespace

// The percentage is 100 * disregarded / steps. The hundredfold count is formed with mul32 before
// the division, and zero steps gives 0.00 rather than a division by zero. For example, 8 steps, 3
// disregarded and 5 elaborated gives ":: 8 steps: 3 ( 37.50%) disregarded, 5 elaborated", since
// "%6.2f" pads 37.50 to six characters.
std::string statisticsline(int32_t steps, int32_t disregarded, int32_t elaborated) {
    const int32_t hundredfold = platform::mul32(100, disregarded);
    char pct[64];
    std::snprintf(pct, sizeof pct, "%6.2f", steps == 0 ? 0.0 : static_cast<double>(hundredfold) / steps);
    return ":: " + std::to_string(steps) + " steps: " + std::to_string(disregarded) + " (" + pct + "%) disregarded, " +
           std::to_string(elaborated) + " elaborated";
}

// The report goes in this order: statistics with the warning, then the largest counts with the
// spectra, then the pairs.
void writeclosingreport(Report& r, const Tally& t) {
    writestatistics(r, t);
    writelargest(r, t);
    writepairs(r, t);
}

}  // namespace varnel
