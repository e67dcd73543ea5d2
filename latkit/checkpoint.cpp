#include "latkit/checkpoint.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/abend.h"
#include "platform/interrupt.h"

namespace latkit {

namespace {

const char* const magic = "latkit checkpoint";

uint32_t checksum(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

std::string recordline(uint64_t piece, lat::Count128 count) {
    const std::string text = std::to_string(piece) + " " + lat::decimal(count);
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08" PRIx32, checksum(text));
    return "piece " + text + " " + sum + "\n";
}

// A record line's piece and count; false when it is not a whole, correct one.
bool parserecord(const std::string& line, uint64_t& piece, lat::Count128& count) {
    const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
    if (line.compare(0, a, "piece") != 0) return false;
    lat::Count128 p = 0;
    if (!lat::parsedecimal(line.substr(a + 1, b - a - 1), p) || p > UINT64_MAX) return false;
    if (!lat::parsedecimal(line.substr(b + 1, c - b - 1), count)) return false;
    piece = static_cast<uint64_t>(p);
    return line + "\n" == recordline(piece, count);
}

}  // namespace

Checkpoint::Checkpoint(const std::string& path, const std::string& run) : path_(path) {
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            text = s.str();
        }
    }
    const std::string head = std::string(magic) + "\nrun: " + run + "\n";
    size_t keep = 0;  // the bytes of the file that stay: the head and the whole records
    if (text.empty()) {
        text = head;
        keep = head.size();
        f_ = std::fopen(path.c_str(), "wb");
        if (!f_) platform::fileend("cannot write the checkpoint " + path + ": " + std::strerror(errno));
        if (std::fputs(head.c_str(), f_) < 0 || std::fflush(f_) != 0 || ::fsync(::fileno(f_)) != 0)
            platform::fileend("cannot write the checkpoint " + path + ": " + std::strerror(errno));
        return;
    }
    if (text.compare(0, std::strlen(magic) + 1, std::string(magic) + "\n") != 0)
        platform::badinputend(path + ": not a latkit checkpoint");
    const size_t runend = text.find('\n', std::strlen(magic) + 1);
    const std::string theirs = text.substr(std::strlen(magic) + 1, runend == std::string::npos ? std::string::npos
                                                                                               : runend - std::strlen(magic) - 1);
    if (runend == std::string::npos || theirs != "run: " + run)
        platform::badinputend(path + ": the checkpoint of another run (" + theirs + "), not of this one (run: " + run +
                              ")");
    keep = runend + 1;
    for (size_t at = keep; at < text.size();) {
        const size_t end = text.find('\n', at);
        uint64_t piece = 0;
        lat::Count128 count = 0;
        const bool whole = end != std::string::npos && parserecord(text.substr(at, end - at), piece, count);
        if (!whole) {
            // Only the last record may be torn.
            if (end != std::string::npos && end + 1 < text.size())
                platform::badinputend(path + ": a damaged record before the last one: \"" + text.substr(at, end - at) +
                                      "\"");
            break;
        }
        if (earlier_.emplace(piece, count).second) earliersum_ += lat::big(count);
        at = end + 1;
        keep = at;
    }
    // Reopen for appending after the whole records (a torn tail is cut off).
    if (::truncate(path.c_str(), static_cast<off_t>(keep)) != 0)
        platform::fileend("cannot write the checkpoint " + path + ": " + std::strerror(errno));
    f_ = std::fopen(path.c_str(), "ab");
    if (!f_) platform::fileend("cannot write the checkpoint " + path + ": " + std::strerror(errno));
}

Checkpoint::~Checkpoint() {
    if (f_) std::fclose(f_);
}

void Checkpoint::record(uint64_t piece, lat::Count128 count) {
    std::lock_guard lock(mu_);
    pending_ += recordline(piece, count);
}

void Checkpoint::tick() {
    if (std::chrono::steady_clock::now() - lastsync_ >= std::chrono::milliseconds(250)) sync();
}

void Checkpoint::stopped() {
    sync();
    if (platform::interrupted())
        std::fprintf(stderr, "latkit: the finished pieces are in %s; the same command resumes the count\n",
                     path_.c_str());
}

void Checkpoint::sync() {
    lastsync_ = std::chrono::steady_clock::now();
    std::string text;
    {
        std::lock_guard lock(mu_);
        text.swap(pending_);
    }
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() || std::fflush(f_) != 0 ||
        ::fsync(::fileno(f_)) != 0)
        platform::fileend("cannot write the checkpoint " + path_ + ": " + std::strerror(errno));
}

}  // namespace latkit
