#include "platform/outputfile.h"

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/abend.h"

namespace platform {

namespace {

// The temporaries of the outputs not yet committed, by name, for removal
// from a signal handler: a fixed table, each slot taken with an atomic flag.
constexpr int maxlive = 64;
constexpr size_t maxname = 4096;
struct Live {
    std::atomic<bool> used{false};
    char name[maxname];
};
Live live[maxlive];

int enlist(const std::string& temp) {
    if (temp.size() >= maxname) return -1;
    for (int k = 0; k < maxlive; ++k) {
        bool expected = false;
        if (live[k].used.load() || !live[k].used.compare_exchange_strong(expected, true)) continue;
        std::memcpy(live[k].name, temp.c_str(), temp.size() + 1);
        return k;
    }
    return -1;
}

void delist(int slot) {
    if (slot >= 0) live[slot].used.store(false);
}

}  // namespace

int removetemporaries() {
    int removed = 0;
    for (auto& l : live)
        if (l.used.load() && ::unlink(l.name) == 0) ++removed;
    return removed;
}

bool samefile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool samename(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto normal = [](const std::string& name, std::error_code& e) {
        const auto absolute = std::filesystem::absolute(name, e);
        return e ? absolute : std::filesystem::weakly_canonical(absolute, e);
    };
    std::error_code ea, eb;
    const auto ca = normal(a, ea), cb = normal(b, eb);
    if (!ea && !eb && ca == cb) return true;
    return platform::samefile(a, b);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (path_.empty() || path_ == "-") {
        tostdout_ = true;
        shown_ = "standard output";
        f_ = stdout;
        return;
    }
    shown_ = path_;
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fileend("cannot write " + path_ + ": it is a folder");
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe is written as it is: no temporary beside it,
        // nothing renamed onto it.
        direct_ = true;
        f_ = std::fopen(path_.c_str(), "wb");
        if (!f_) fail(errno);
        return;
    }
    std::string pattern = path_ + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail(errno);
    temp_ = pattern;
    slot_ = enlist(temp_);
    // mkstemp makes the file readable by its owner only; give it the mode a
    // file created the ordinary way would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    f_ = ::fdopen(fd, "wb");
    if (!f_) {
        const int err = errno;
        ::close(fd);
        discard();
        fail(err);
    }
}

OutputFile::~OutputFile() {
    if (direct_) {
        if (f_) std::fclose(f_);
        return;
    }
    if (!tostdout_ && !committed_) discard();
}

void OutputFile::fail(int err) const {
    fileend("cannot write " + shown_ + ": " + std::strerror(err));
}

void OutputFile::write(std::string_view text) {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) fail(errno);
}

void OutputFile::line(std::string_view text, std::string_view end) {
    write(text);
    write(end);
}

void OutputFile::flush() {
    if (std::fflush(f_) != 0 || std::ferror(f_)) fail(errno ? errno : EIO);
}

void OutputFile::finishwriting() {
    flush();
    if (tostdout_) return;
    if (direct_) {
        std::FILE* f = f_;
        f_ = nullptr;
        if (std::fclose(f) != 0) fail(errno);
        return;
    }
    if (::fsync(::fileno(f_)) != 0 && errno != EINVAL) fail(errno);
    std::FILE* f = f_;
    f_ = nullptr;
    if (std::fclose(f) != 0) fail(errno);
}

void OutputFile::rename() {
    if (tostdout_ || direct_) {
        committed_ = true;
        return;
    }
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        discard();
        fail(err);
    }
    committed_ = true;
    delist(slot_);
    slot_ = -1;
}

void OutputFile::discard() {
    if (f_ && f_ != stdout) std::fclose(f_);
    f_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    delist(slot_);
    slot_ = -1;
    committed_ = true;
}

void OutputFile::commit() {
    finishwriting();
    rename();
}

void OutputFile::commitall(const std::vector<OutputFile*>& outputs) {
    for (OutputFile* o : outputs) o->finishwriting();
    for (OutputFile* o : outputs) o->rename();
}

}  // namespace platform
