// latkit free, step 1: the inputs, the check of the outputs against them,
// and the fingerprint of the product.
#include <cstdio>

#include "formats/assignfile.h"
#include "formats/tablefile.h"
#include "lattice/equations/variety.h"
#include "latkit/free.h"
#include "platform/abend.h"
#include "platform/interrupt.h"
#include "platform/outputfile.h"

namespace latkit {

bool tostdout(const std::string& name) { return name.empty() || name == "-"; }

// Step 1, the inputs: two files, a folder holding them, or the variety of
// every lattice with at most --up-to elements built in memory (as latkit
// variety --up-to writes it, the factors that are images of others dropped).
FreeInputs readinputs(const FreeOptions& o, int threads) {
    FreeInputs in;
    if (o.upto > 0) {
        if (!o.inputs.empty()) platform::badinputend("free: give either --up-to N or input files, not both");
        lat::VarietyOptions vo;
        vo.generators = o.generators;
        vo.irreducible = o.irreducible;
        lat::Variety v = lat::buildvariety(lat::latticesupto(o.upto, threads), vo);
        // An enumeration cut short by an interruption is no variety to count.
        if (platform::interrupted()) platform::endinterrupted();
        in.ls = std::move(v.lattices);
        in.fs = std::move(v.factors);
        return in;
    }
    if (o.generators != 3)
        platform::badinputend("free: --generators is for --up-to N (an assignment file gives its own generators)");
    if (o.inputs.size() == 1)
        in.files = {o.inputs[0] + "/lattices.txt", o.inputs[0] + "/assign.txt"};
    else if (o.inputs.size() == 2)
        in.files = o.inputs;
    else
        platform::badinputend("free: give LATFILE ASSIGNFILE, a folder, or --up-to N");
    in.ls = lat::readtablefile(in.files[0]);
    const lat::Assignments a = lat::readassignments(in.files[1], in.ls);
    in.fs = a.factors;
    if (a.constraints > 0)
        std::fprintf(stderr, "note: %d constraint line%s ignored (the whole product is counted)\n", a.constraints,
                     a.constraints == 1 ? "" : "s");
    return in;
}

// The outputs may not overwrite an input, nor each other.
void checkoutputs(const FreeOptions& o, const FreeInputs& in) {
    struct Named {
        const char* option;
        const std::string& name;
    };
    for (const Named out : {Named{"-o", o.output}, Named{"--elements", o.elements}, Named{"--terms", o.terms}}) {
        if (tostdout(out.name)) continue;
        for (const std::string& f : in.files)
            if (platform::samename(out.name, f))
                platform::badinputend("free: " + std::string(out.option) + " " + out.name +
                                      " would overwrite the input file " + f);
    }
    if (!o.elements.empty() && (tostdout(o.output) ? tostdout(o.elements) : platform::samename(o.output, o.elements)))
        platform::badinputend("free: -o " + (o.output.empty() ? std::string("-") : o.output) + " and --elements " +
                              o.elements + " name the same output");
    if (!o.terms.empty() && (tostdout(o.terms) ? tostdout(o.output) || tostdout(o.elements)
                                                : platform::samename(o.output, o.terms) || platform::samename(o.elements, o.terms)))
        platform::badinputend("free: --terms " + o.terms + " names the same output as -o or --elements");
}

// The product's fingerprint for part files and checkpoints: FNV-1a (64
// bits) of every factor's lattice (its size and order) and the components
// of its generators, in factor order. Element and file names do not enter:
// the same product read from renamed or moved files is the same run.
std::string fingerprint(const FreeInputs& in) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint64_t v) {
        for (int k = 0; k < 8; ++k, v >>= 8) h = (h ^ (v & 0xff)) * 1099511628211ull;
    };
    mix(in.fs.size());
    for (const lat::Factor& f : in.fs) {
        const lat::Lattice& l = in.ls[f.lat];
        mix(static_cast<uint64_t>(l.n));
        for (lat::Set u : l.up) mix(u);
        mix(static_cast<uint64_t>(f.generators()));
        for (int g = 0; g < f.generators(); ++g) mix(static_cast<uint64_t>(f.generator(g)));
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace latkit
