// Fuzz target: latkit's part file reader (latkit::parsepartfile), what
// `latkit sum` reads. The input is the whole file. When it reads, the part
// written again (latkit::parttext) must read back the same, every shorter
// prefix of the input (a file cut short) must be refused, and the coverage
// of the part alone must end in order and name the other parts as missing.
// A bad file is an orderly end (platform::AbnormalEnd); anything else is a
// finding.
#include <cstdlib>
#include <string>
#include <vector>

#include "latkit/partfile.h"
#include "platform/abend.h"

namespace {

bool readable(const std::string& text) {
    try {
        latkit::parsepartfile(text, "part.txt");
        return true;
    } catch (const platform::AbnormalEnd& e) {
        if (e.exitcode != 1 || e.message.empty()) std::abort();
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    latkit::Part p;
    try {
        p = latkit::parsepartfile(text, "part.txt");
    } catch (const platform::AbnormalEnd& e) {
        if (e.exitcode != 1 || e.message.empty()) std::abort();
        return 0;
    }
    if (p.parts < 1 || p.part < 0 || p.part >= p.parts || p.count < 0) std::abort();
    // Written again, the same part.
    const latkit::Part q = latkit::parsepartfile(latkit::parttext(p), "again.txt");
    if (q.run != p.run || q.part != p.part || q.parts != p.parts || q.count != p.count) std::abort();
    // A file cut short anywhere is refused.
    for (size_t k = 0; k < text.size(); ++k)
        if (readable(text.substr(0, k))) std::abort();
    // The part alone: its missing parts are the others (none for 0/1).
    try {
        const latkit::Coverage c = latkit::coverage({p}, {"part.txt"});
        if ((p.parts == 1) != c.missing.empty()) std::abort();
        // Together with itself it counts every one of its pieces twice.
        latkit::coverage({p, p}, {"a.txt", "b.txt"});
        std::abort();
    } catch (const platform::AbnormalEnd& e) {
        if (e.message.find("count some pieces both") == std::string::npos) std::abort();
    }
    return 0;
}
