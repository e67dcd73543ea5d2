// latkit sum: the total of the parts of a run cut into parts (--part R/M),
// each part's count in a part file (partfile.h). Parts of different runs,
// and pieces counted twice, are refused; missing parts are named.
#include <cstdio>
#include <memory>

#include "latkit/commands.h"
#include "latkit/partfile.h"
#include "platform/outputfile.h"

namespace latkit {

namespace {

struct SumOptions {
    std::vector<std::string> files;
    std::string out;
};

void runsum(const SumOptions& o) {
    // The total written over one of the parts would lose that part.
    if (!o.out.empty() && o.out != "-")
        for (const auto& f : o.files)
            if (platform::samename(o.out, f))
                platform::badinputend("sum: -o " + o.out + " would overwrite the part file " + f);
    std::vector<Part> parts;
    for (const auto& f : o.files) {
        parts.push_back(readpart(f));
        if (parts.back().run != parts.front().run)
            platform::badinputend(f + " is a part of another run (" + parts.back().run + ") than " + o.files.front() +
                                  " (" + parts.front().run + ")");
    }
    const Coverage c = coverage(parts, o.files);
    if (!c.missing.empty()) {
        std::string list;
        for (const auto& m : c.missing) list += (list.empty() ? "" : ", ") + m;
        platform::badinputend("parts missing from the sum: " + list);
    }
    lat::BigCount total = 0;
    for (const Part& p : parts) total += p.count;
    platform::OutputFile out(o.out);
    out.line("run: " + parts.front().run);
    out.line("count: " + lat::decimal(total));
    out.commit();
}

}  // namespace

void addsum(CLI::App& app) {
    auto o = std::make_shared<SumOptions>();
    CLI::App* sub = app.add_subcommand(
        "sum", "Add the counts of the parts of one run (files written with --part R/M): refuses parts of "
               "different runs and pieces counted twice, and names the parts that are missing");
    sub->add_option("FILE", o->files, "the part files")->required();
    sub->add_option("-o,--output", o->out, "write the total to FILE instead of standard output");
    sub->callback([o] { runsum(*o); });
}

}  // namespace latkit
