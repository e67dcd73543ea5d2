// Checkpoints: a long count that records each finished piece of its work
// in a file, so that a run that is stopped (a signal, a scheduler's time
// limit, a lost node) can be started again and skip what was done.
//
// The file is text:
//
//     latkit checkpoint
//     run: lattices 16 pieces 65536 part 0/1
//     piece 17 93512 8c1f02aa
//     ...
//
// A record names a piece, its count (in decimal, up to 2^128 - 1) and a
// checksum of the two (FNV-1a, 32 bits, of "piece count"). Records are written in groups and synced to disk
// (fsync) a few times a second; a piece counts as done only once its record
// is on disk, so a crash loses at most the pieces of the last group, which
// the next run does again. A last record cut short or with a wrong checksum
// (a write torn by a crash) is dropped, and so is a head cut short (a crash
// while the file was made); a wrong record before the last, or a file of
// another run, is refused (the message says where the run lines differ).
//
// The run line names the number of pieces ("pieces P": the true number, or
// the most there can be for a checkpoint opened before the pieces are cut)
// and ends with the part (" part R/M"): a record of a piece from P on, or of
// a piece outside the part, is refused, and so is a piece recorded twice
// with two counts. checkpieces() narrows P once the true number is known.
//
// The checkpoint is a regular file (a device or a pipe is refused) held under
// an advisory lock (flock) for the whole run: a second run given the same
// file while the first runs is refused, so that the two never write their
// records into one file. The file is read within latkit's bounds
// (platform/readbound.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "lattice/free/bigcount.h"

namespace latkit {

// The records of a checkpoint's text: parsecheckpoint() reads the text of
// the checkpoint path of run, and refuses (code 1) what the head comment
// describes.
struct CheckpointRecords {
    std::unordered_map<uint64_t, lat::Count128> records;
    size_t keep = 0;           // the bytes that stay: the head and the whole records
    bool freshhead = false;    // no head, or one cut short: the file starts anew
};
// The record line of a piece, with its line end.
std::string checkpointrecord(uint64_t piece, lat::Count128 count);
CheckpointRecords parsecheckpoint(const std::string& text, const std::string& path, const std::string& run);

class Checkpoint {
public:
    // Opens or creates the checkpoint of the run described by run (one
    // line, the command's inputs); an existing file of another run is
    // refused (exit code 1), one that cannot be written is exit code 2.
    Checkpoint(const std::string& path, const std::string& run);
    ~Checkpoint();
    Checkpoint(const Checkpoint&) = delete;
    Checkpoint& operator=(const Checkpoint&) = delete;

    // Refuses (code 1) the file when a record names a piece from pieces on.
    void checkpieces(uint64_t pieces) const;

    // Pieces finished by earlier runs, and the sum of their counts.
    bool finished(uint64_t piece) const { return earlier_.count(piece) > 0; }
    const lat::BigCount& earliercount() const { return earliersum_; }
    size_t earlierpieces() const { return earlier_.size(); }
    const std::unordered_map<uint64_t, lat::Count128>& earlier() const { return earlier_; }

    // A piece finished in this run (from any thread).
    void record(uint64_t piece, lat::Count128 count);
    // Writes the recorded pieces and syncs them to disk (the calling
    // thread: at a stop and at the end).
    void sync();
    // The same, when the last sync is a quarter of a second ago or more
    // (the calling thread's tick: a sync costs a disk flush).
    void tick();
    // At a stop of the count (an error or a signal on its way out): syncs
    // the pieces finished so far and, after a signal, says on standard error
    // where they are and that the same command resumes the count.
    void stopped();

private:
    // The rest of the opening, on the open file fd_ (which the caller
    // closes when this throws).
    void openlocked(const std::string& run);

    std::string path_;
    int fd_ = -1;  // open, locked
    std::unordered_map<uint64_t, lat::Count128> earlier_;
    lat::BigCount earliersum_ = 0;
    std::mutex mu_;
    std::string pending_;
    std::chrono::steady_clock::time_point lastsync_ = std::chrono::steady_clock::now();
};

}  // namespace latkit
