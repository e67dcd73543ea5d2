// Fuzz target: latkit's checkpoint reader. The first byte of the input picks
// the run (a whole count, a part of one, the free lattice's run line); the
// rest is the checkpoint's text, read by latkit::parsecheckpoint. When it
// reads: every record is of a piece the run has and of its part; the bytes
// kept read again give the same records and keep them all; the records
// written again read back the same. Then the text as a file goes through
// latkit::Checkpoint (which reads it under its lock, cuts a torn tail and
// appends): a record added and synced is there when the file is opened
// again, and a second opening while the first holds the lock is refused.
// A bad checkpoint is an orderly end (platform::AbnormalEnd); anything else
// is a finding.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzcommon.h"
#include "latkit/checkpoint.h"
#include "platform/abend.h"

namespace {

struct Run {
    const char* line;
    uint64_t pieces, part, parts;
};
const Run runs[] = {
    {"lattices 12 pieces 65536 from 10 part 0/1", 65536, 0, 1},
    {"lattices 9 pieces 65536 from 7 part 2/3", 65536, 2, 3},
    {"free factors 2 generators 3 fingerprint 0123abcd pieces 40 part 1/4", 40, 1, 4},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Run& run = runs[data[0] % 3];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    latkit::CheckpointRecords r;
    try {
        r = latkit::parsecheckpoint(text, "ck.txt", run.line);
    } catch (const platform::AbnormalEnd& e) {
        if (e.exitcode != 1 || e.message.empty()) std::abort();
        return 0;
    }
    if (r.keep > text.size() || (r.freshhead && (r.keep != 0 || !r.records.empty()))) std::abort();
    for (const auto& [piece, count] : r.records)
        if (piece >= run.pieces || piece % run.parts != run.part) std::abort();
    const std::string head = std::string("latkit checkpoint\nrun: ") + run.line + "\n";
    if (!r.freshhead) {
        // What is kept reads again as the same records, all of it kept.
        const latkit::CheckpointRecords k = latkit::parsecheckpoint(text.substr(0, r.keep), "ck.txt", run.line);
        if (k.records != r.records || k.keep != r.keep || k.freshhead) std::abort();
        // The records written again, in order of pieces.
        std::vector<uint64_t> pieces;
        for (const auto& rec : r.records) pieces.push_back(rec.first);
        std::sort(pieces.begin(), pieces.end());
        std::string again = head;
        for (uint64_t p : pieces) again += latkit::checkpointrecord(p, r.records.at(p));
        const latkit::CheckpointRecords a = latkit::parsecheckpoint(again, "again.txt", run.line);
        if (a.records != r.records || a.keep != again.size()) std::abort();
    }
    // The same text as a file, through the checkpoint itself.
    const std::string path = ltfuzz::scratchpath("checkpoint");
    ltfuzz::writefile(path, text);
    try {
        uint64_t added = run.part;
        while (r.records.count(added) > 0) added += run.parts;
        {
            latkit::Checkpoint c(path, run.line);
            if (c.earlier() != r.records) std::abort();
            try {
                latkit::Checkpoint second(path, run.line);
                std::abort();
            } catch (const platform::AbnormalEnd& e) {
                if (e.message.find("in use by another run") == std::string::npos) std::abort();
            }
            if (added < run.pieces) {
                c.record(added, 12345);
                c.sync();
            }
        }
        latkit::Checkpoint again(path, run.line);
        if (again.earlierpieces() != r.records.size() + (added < run.pieces ? 1 : 0)) std::abort();
        if (added < run.pieces && (!again.finished(added) || again.earlier().at(added) != 12345)) std::abort();
    } catch (const platform::AbnormalEnd& e) {
        std::abort();  // what parsecheckpoint reads, the checkpoint opens
    }
    return 0;
}
