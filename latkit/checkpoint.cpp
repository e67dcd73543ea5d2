/*
 * Keeps the finished pieces of a counting run in a file so that a stopped run can resume: a head
 * naming the run, then one line per piece with its count and a hash of the line. The constructor
 * opens or creates the file, takes an exclusive lock held until the object closes it, checks the
 * head and every record through parsecheckpoint, loads the earlier records and cuts off a torn
 * last line. During the run, record queues lines in memory under a mutex, tick writes them at most
 * every 250 ms and stopped writes what is left, each write followed by fsync. checkpieces checks
 * the loaded records once the real number of pieces is known.
 */
#include "latkit/checkpoint.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "platform/abend.h"
#include "platform/interrupt.h"
#include "platform/readbound.h"

namespace latkit {

namespace {

const char* const magic = "latkit checkpoint";

// Folds each byte into a 32-bit value by one xor and one multiply, so a changed or cut record line
// is very unlikely to keep its sum.
uint32_t checksum(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

// A record reads "piece P C S": the piece, the count in decimal and the hash of "P C" as eight
// lowercase hex digits, then a line end; parserecord accepts only lines of exactly this form.
std::string checkpointrecord(uint64_t piece, lat::Count128 count) {
    const std::string text = std::to_string(piece) + " " + lat::decimal(count);
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08" PRIx32, checksum(text));
    return "piece " + text + " " + sum + "\n";
}

namespace {

// A record line's piece and count; false when it is not a whole, correct one.
bool parserecord(const std::string& line, uint64_t& piece, lat::Count128& count) {
    // The first three blanks split the line into the word piece, the piece, the count and the sum;
    // the sum is not parsed on its own.
    const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
    if (line.compare(0, a, "piece") != 0) return false;
    lat::Count128 p = 0;
    if (!lat::parsedecimal(line.substr(a + 1, b - a - 1), p) || p > UINT64_MAX) return false;
    if (!lat::parsedecimal(line.substr(b + 1, c - b - 1), count)) return false;
    piece = static_cast<uint64_t>(p);
    // Rebuilding the record and comparing whole lines checks the sum and also refuses any other
    // spelling, such as an extra field or blank.
    return line + "\n" == checkpointrecord(piece, count);
}

// The number after " pieces " in a run line, and the part at its end; the
// most and none when the line does not say.
void runbounds(const std::string& run, uint64_t& pieces, uint64_t& part, uint64_t& parts) {
    // With no " pieces " the bound stays UINT64_MAX, and with no valid " part r/m" the part stays
    // 0 of 1; under these defaults every piece passes both checks in parsecheckpoint.
    pieces = UINT64_MAX;
    part = 0;
    parts = 1;
    const size_t at = run.find(" pieces ");
    if (at != std::string::npos) {
        lat::Count128 p = 0;
        const size_t from = at + 8, to = run.find(' ', from);
        if (lat::parsedecimal(run.substr(from, to == std::string::npos ? std::string::npos : to - from), p) &&
            p <= UINT64_MAX)
            pieces = static_cast<uint64_t>(p);
    }
    // The last " part " is taken and everything after its slash must be the number m, so "... part
    // 2/4" gives part 2 of 4; r must be below m.
    const size_t pt = run.rfind(" part ");
    const size_t slash = pt == std::string::npos ? std::string::npos : run.find('/', pt);
    if (slash != std::string::npos) {
        lat::Count128 r = 0, m = 0;
        if (lat::parsedecimal(run.substr(pt + 6, slash - pt - 6), r) && lat::parsedecimal(run.substr(slash + 1), m) &&
            m >= 1 && r < m && m <= UINT64_MAX) {
            part = static_cast<uint64_t>(r);
            parts = static_cast<uint64_t>(m);
        }
    }
}

// A byte as it reads in a message: itself when printable, else its code.
std::string shown(int c) {
    // -1 means one line ended before the other; a blank (32) is shown by its code, since it would
    // not show between quotes.
    if (c < 0) return "the end of the line";
    if (c > 32 && c < 127) return std::string("\"") + static_cast<char>(c) + "\"";
    char b[8];
    std::snprintf(b, sizeof b, "0x%02x", c);
    return std::string("byte ") + b;
}

// A line as it reads in a message: bytes below 32 and 127 as \xNN.
std::string printable(const std::string& line) {
    std::string t;
    for (unsigned char c : line)
        if (c < 32 || c == 127) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            t += b;
        } else {
            t += static_cast<char>(c);
        }
    return t;
}

// Where two run lines differ, for the message that refuses a checkpoint.
std::string difference(const std::string& theirs, const std::string& ours) {
    // k is the first index where the lines differ, or the shorter length; the message counts
    // characters from 1.
    size_t k = 0;
    while (k < theirs.size() && k < ours.size() && theirs[k] == ours[k]) ++k;
    const int t = k < theirs.size() ? static_cast<unsigned char>(theirs[k]) : -1;
    const int o = k < ours.size() ? static_cast<unsigned char>(ours[k]) : -1;
    return "they differ from character " + std::to_string(k + 1) + " on: the file has " + shown(t) +
           ", this run " + shown(o);
}

std::string errnotext() { return std::strerror(errno); }

void writeall(int fd, const std::string& text, const std::string& path) {
    for (size_t at = 0; at < text.size();) {
        // write may take only part of the text, so the loop resumes at the first unwritten byte;
        // an interrupted call is retried, and an error or a write of nothing goes to fileend.
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) platform::fileend("cannot write the checkpoint " + path + ": " + errnotext());
        at += static_cast<size_t>(n);
    }
}

}  // namespace

CheckpointRecords parsecheckpoint(const std::string& text, const std::string& path, const std::string& run) {
    CheckpointRecords r;
    const std::string head = std::string(magic) + "\nrun: " + run + "\n";
    // Nothing yet, or a head cut short while the file was made: no record
    // was written after it, so the file starts anew.
    if (text.size() < head.size() && head.compare(0, text.size(), text) == 0) {
        r.freshhead = true;
        return r;
    }
    if (text.compare(0, std::strlen(magic) + 1, std::string(magic) + "\n") != 0)
        platform::badinputend(path + ": not a latkit checkpoint");
    const size_t runat = std::strlen(magic) + 1;
    const size_t runend = text.find('\n', runat);
    const std::string theirs = text.substr(runat, runend == std::string::npos ? std::string::npos : runend - runat);
    const std::string ours = "run: " + run;
    // The run lines must match exactly; the file's line is cut to 300 characters and made
    // printable for the message, and difference names the first character that differs.
    if (theirs != ours)
        platform::badinputend(path + ": the checkpoint of another run: its run line is \"" + printable(theirs.substr(0, 300)) +
                              "\", this run's is \"" + ours + "\"; " + difference(theirs, ours));
    if (runend == std::string::npos)  // only a run line that is all of the file can be equal without its line end
        platform::badinputend(path + ": its run line has no line end");
    uint64_t pieces = 0, part = 0, parts = 1;
    runbounds(run, pieces, part, parts);
    // keep is the length of the file's good part: the end of the head at first, then the end of
    // each whole record; openlocked truncates the file there.
    r.keep = runend + 1;
    size_t line = 2;
    for (size_t at = r.keep; at < text.size(); ++line) {
        const size_t end = text.find('\n', at);
        uint64_t piece = 0;
        lat::Count128 count = 0;
        const bool whole = end != std::string::npos && parserecord(text.substr(at, end - at), piece, count);
        if (!whole) {
            // Only the last record may be torn.
            if (end != std::string::npos && end + 1 < text.size())
                platform::badinputend(path + ":" + std::to_string(line + 1) + ": a damaged record before the last one: \"" +
                                      text.substr(at, std::min<size_t>(end - at, 200)) + "\"");
            // A torn last line, with or without its line end, ends the loop without moving keep,
            // so it is cut off.
            break;
        }
        const std::string where = path + ":" + std::to_string(line + 1) + ": ";
        if (piece >= pieces)
            platform::badinputend(where + "a record of piece " + std::to_string(piece) + ", but the run has " +
                                  std::to_string(pieces) + " pieces (0 to " + std::to_string(pieces - 1) + ")");
        // When the run is part r of m, only pieces with piece % m == r belong to it: for part 1/4,
        // pieces 1, 5 and 9 pass and 2 fails.
        if (piece % parts != part)
            platform::badinputend(where + "a record of piece " + std::to_string(piece) + ", which is not in part " +
                                  std::to_string(part) + "/" + std::to_string(parts));
        // The same piece twice with the same count is kept once; with different counts the file is
        // refused.
        const auto [it, added] = r.records.emplace(piece, count);
        if (!added && it->second != count)
            platform::badinputend(where + "piece " + std::to_string(piece) + " recorded a second time with another count");
        at = end + 1;
        r.keep = at;
    }
    return r;
}

Checkpoint::Checkpoint(const std::string& path, const std::string& run) : path_(path) {
    // A device, a pipe or a folder is no place for records that must stay.
    struct stat st {};
    auto notafile = [&](const struct stat& s) {
        if (!S_ISREG(s.st_mode))
            platform::badinputend("--checkpoint " + path + " is " +
                                  (S_ISDIR(s.st_mode)   ? "a folder"
                                   : S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode) ? "a device"
                                   : S_ISFIFO(s.st_mode) ? "a pipe"
                                                         : "not a regular file") +
                                  "; a checkpoint must be a regular file");
    };
    // The path is checked before open so a folder, device or pipe is refused with its kind named;
    // openlocked checks again on the descriptor actually opened.
    if (::stat(path.c_str(), &st) == 0) notafile(st);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) platform::fileend("cannot write the checkpoint " + path + ": " + errnotext());
    try {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here, which also lets go of the lock.
        openlocked(run);
    } catch (...) {
        // A refused checkpoint is closed (and its lock let go) at once.
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

void Checkpoint::openlocked(const std::string& run) {
    const std::string& path = path_;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) platform::fileend("cannot read the checkpoint " + path + ": " + errnotext());
    if (!S_ISREG(st.st_mode)) platform::badinputend("--checkpoint " + path + " is not a regular file; a checkpoint must be one");
    // Held until the run ends (the file is closed), also across a stop.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for
        // it.
        if (errno == EWOULDBLOCK)
            platform::badinputend("the checkpoint " + path +
                                  " is in use by another run (it holds the file's lock); one checkpoint serves one "
                                  "run at a time");
        platform::fileend("cannot lock the checkpoint " + path + ": " + errnotext());
    }
    const std::string text = platform::readbounded(fd_, path);
    const CheckpointRecords r = parsecheckpoint(text, path, run);
    for (const auto& [piece, count] : r.records) {
        earlier_.emplace(piece, count);
        earliersum_ += lat::big(count);
    }
    // Append after the whole records (a torn tail is cut off).
    if (::ftruncate(fd_, static_cast<off_t>(r.keep)) != 0 || ::lseek(fd_, 0, SEEK_END) < 0)
        platform::fileend("cannot write the checkpoint " + path + ": " + errnotext());
    if (r.freshhead) {
        // The head is written and synced before any record, so records never reach the file ahead
        // of their run line.
        writeall(fd_, std::string(magic) + "\nrun: " + run + "\n", path);
        if (::fsync(fd_) != 0) platform::fileend("cannot write the checkpoint " + path + ": " + errnotext());
    }
}

Checkpoint::~Checkpoint() {
    if (fd_ >= 0) ::close(fd_);
}

// parsecheckpoint can only check against the count written in the run line; this repeats the check
// with the run's real piece count, which the caller passes once it knows it.
void Checkpoint::checkpieces(uint64_t pieces) const {
    for (const auto& [piece, count] : earlier_)
        if (piece >= pieces)
            platform::badinputend(path_ + ": a record of piece " + std::to_string(piece) + ", but the run has " +
                                  std::to_string(pieces) + " pieces (0 to " + std::to_string(pieces - 1) + ")");
}

void Checkpoint::record(uint64_t piece, lat::Count128 count) {
    std::lock_guard lock(mu_);
    // Only builds the line in memory, under mu_ so that several threads may record at once;
    // nothing reaches the file before sync.
    pending_ += checkpointrecord(piece, count);
}

void Checkpoint::tick() {
    // Writes at most about four times a second, however often it is called.
    if (std::chrono::steady_clock::now() - lastsync_ >= std::chrono::milliseconds(250)) sync();
}

void Checkpoint::stopped() {
    sync();
    // The pending lines are written first; the hint about resuming appears only when the run was
    // interrupted.
    if (platform::interrupted())
        std::fprintf(stderr, "latkit: the finished pieces are in %s; the same command resumes the count\n",
                     path_.c_str());
}

void Checkpoint::sync() {
    // The time is taken before the empty check, so a tick with nothing to write still restarts the
    // 250 ms wait.
    lastsync_ = std::chrono::steady_clock::now();
    std::string text;
    {
        std::lock_guard lock(mu_);
        // Swapping the text out under the lock and writing it outside keeps recording threads from
        // waiting on the disk; lines recorded meanwhile go into the next sync.
        text.swap(pending_);
    }
    if (text.empty()) return;
    writeall(fd_, text, path_);
    if (::fsync(fd_) != 0) platform::fileend("cannot write the checkpoint " + path_ + ": " + errnotext());
}

}  // namespace latkit
