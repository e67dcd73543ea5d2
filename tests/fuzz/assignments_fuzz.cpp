// Fuzz target: varnel's assignment file reader (factor lines and constraint
// lines) over a fixed lattice store holding the chain C2, the diamond M3 and
// the pentagon N5. The input is the whole assignment file; after it is read,
// the assignments are echoed as a run with the first option letter would.
// An error stop or an abnormal end is an orderly end.
#include <memory>

#include "fuzzcommon.h"
#include "platform/abend.h"
#include "varnel/varnel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string latpath = ltfuzz::scratchpath("store");
    static const std::string asgpath = ltfuzz::scratchpath("assign");
    static const bool written = (ltfuzz::writefile(latpath, std::string(ltfuzz::c2m3n5) + "\n"), true);
    (void)written;
    ltfuzz::writefile(asgpath, data, size);
    auto v = std::make_unique<varnel::Varnel>(ltfuzz::nullconsole());
    v->files.latfilename = "lat.txt";
    v->files.asgfilename = "asg.txt";
    if (!v->files.latfile.open(latpath) || !v->files.asgfile.open(asgpath)) std::abort();
    try {
        varnel::readlattices(*v);
        varnel::readassignments(*v);
        varnel::prntinput(*v);
    } catch (const varnel::ErrorStop&) {
    } catch (const platform::AbnormalEnd&) {
    }
    return 0;
}
