/*
 * Writes each output under a temporary name beside its target and puts it in place only on commit,
 * so a failed or stopped run leaves the old file as it was. A fixed table of live temporaries,
 * filled by enlist and emptied by delist, lets removetemporaries unlink them from a signal handler
 * without allocating. An OutputFile is constructed, written with write or line, then committed,
 * which runs finishwriting (flush, fsync, close) and then rename; the destructor discards anything
 * not committed. FolderSwap stages several files in a fresh folder and either exchanges it with
 * the target folder in one step or moves the files over one by one with signals held.
 */
#include "platform/outputfile.h"

#include <filesystem>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/abend.h"
#include "platform/interrupt.h"

namespace platform {

namespace {

// The temporaries of the outputs not yet committed, by name, for removal
// from a signal handler: a fixed table, each slot taken with an atomic flag.
constexpr int maxlive = 64;
constexpr size_t maxname = 4096;
// One slot of the table: used is claimed by compare-and-swap so that two threads never take the
// same slot, and name is a fixed array the handler can read.
struct Live {
    std::atomic<bool> used{false};
    bool folder = false;  // removed (rmdir) after the files
    char name[maxname];
};
Live live[maxlive];

int enlist(const std::string& temp, bool folder = false) {
    // A name that does not fit, or a full table of 64 slots, gives -1; the output still works but
    // is not listed, and delist ignores -1.
    if (temp.size() >= maxname) return -1;
    for (int k = 0; k < maxlive; ++k) {
        bool expected = false;
        if (live[k].used.load() || !live[k].used.compare_exchange_strong(expected, true)) continue;
        live[k].folder = folder;
        std::memcpy(live[k].name, temp.c_str(), temp.size() + 1);
        return k;
    }
    return -1;
}

void delist(int slot) {
    if (slot >= 0) live[slot].used.store(false);
}

}  // namespace

// Files are unlinked in a first pass and folders in a second, because rmdir only succeeds on an
// empty folder and staged files sit inside the fresh folder.
int removetemporaries() {
    int removed = 0;
    for (auto& l : live)
        if (l.used.load() && !l.folder && ::unlink(l.name) == 0) ++removed;
    for (auto& l : live)
        if (l.used.load() && l.folder) ::rmdir(l.name);
    return removed;
}

bool samefile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool samename(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // weakly_canonical resolves the existing part of the path and normalises the rest, so names of
    // files not yet created still compare; when absolute fails, e is set and the comparison is
    // skipped.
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
    int fd = -1, err = 0;
    {
        // A signal between the making of the temporary and its listing
        // would leave it behind: it waits until the file is listed.
        HoldSignals hold;
        fd = ::mkstemp(pattern.data());
        if (fd < 0)
            err = errno;
        else
            slot_ = enlist(pattern);
    }
    if (fd < 0) fail(err);
    temp_ = pattern;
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
    // An output never committed removes its temporary, so an exception between construction and
    // commit leaves no file behind.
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
    // ferror can be set while errno is 0, so EIO is reported then.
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
    // fsync gives EINVAL for a file that cannot be synced, which does not count as a write
    // failure.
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
    // A failed rename discards the temporary before ending the run, so the destructor finds
    // nothing left to remove.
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
    // Every output is finished before any rename, so a flush or sync failure ends the run while
    // every target still holds its old content.
    for (OutputFile* o : outputs) o->finishwriting();
    for (OutputFile* o : outputs) o->rename();
}

}  // namespace platform

namespace platform {

FolderSwap::FolderSwap(std::string dir) : dir_(std::move(dir)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) fileend("cannot create the folder " + dir_ + ": " + ec.message());
    std::string pattern = dir_ + ".new-XXXXXX";
    if (!::mkdtemp(pattern.data())) fileend("cannot create a folder beside " + dir_ + ": " + std::strerror(errno));
    fresh_ = pattern;
    ::chmod(fresh_.c_str(), 0777 & ~[] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }());
    slots_.push_back(enlist(fresh_, true));
}

FolderSwap::~FolderSwap() {
    if (!done_) cleanup(fresh_, names_);
    for (int s : slots_) delist(s);
}

std::string FolderSwap::staged(const std::string& name) {
    names_.push_back(name);
    const std::string path = fresh_ + "/" + name;
    slots_.push_back(enlist(path));
    return path;
}

void FolderSwap::cleanup(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& n : names) ::unlink((folder + "/" + n).c_str());
    ::rmdir(folder.c_str());
}

bool FolderSwap::commit() {
    done_ = true;
    // Every other entry of the folder, linked into the fresh one.
    std::vector<std::string> linked;
    bool exchange = true;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
        const std::string name = e.path().filename().string();
        if (std::find(names_.begin(), names_.end(), name) != names_.end()) continue;
        // A subfolder cannot be hard-linked, so its presence forces the one-by-one path.
        if (e.is_directory(ec) && !e.is_symlink(ec)) {
            exchange = false;
            break;
        }
        if (::link((dir_ + "/" + name).c_str(), (fresh_ + "/" + name).c_str()) != 0) {
            exchange = false;
            break;
        }
        linked.push_back(name);
    }
    if (ec) exchange = false;
    // A folder given as a link stays a link: its target's files are renamed.
    struct stat st {};
    // lstat does not report a symbolic link as a folder, so a linked folder keeps its link and its
    // target's files are renamed; otherwise the fresh folder takes the old folder's permissions.
    if (::lstat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) exchange = false;
    else ::chmod(fresh_.c_str(), st.st_mode & 07777);
    std::vector<std::string> both = names_;
    both.insert(both.end(), linked.begin(), linked.end());
    if (exchange &&
        ::renameat2(AT_FDCWD, fresh_.c_str(), AT_FDCWD, dir_.c_str(), RENAME_EXCHANGE) == 0) {
        // The fresh name now holds the old files.
        for (int s : slots_) delist(s);
        slots_.clear();
        // Removes the old versions of the new files and the links; rmdir only succeeds when
        // nothing else was added meanwhile, and the access check below reports that case.
        cleanup(fresh_, both);
        if (::access(fresh_.c_str(), F_OK) == 0)
            std::fprintf(stderr, "note: %s holds the old files of %s and some that came while the new were written; "
                                 "it is left as it is\n", fresh_.c_str(), dir_.c_str());
        return true;
    }
    // One by one, with the stop signals held until all are in place.
    for (const std::string& n : linked) ::unlink((fresh_ + "/" + n).c_str());
    {
        HoldSignals hold;
        for (const std::string& n : names_)
            if (::rename((fresh_ + "/" + n).c_str(), (dir_ + "/" + n).c_str()) != 0) {
                const int err = errno;
                cleanup(fresh_, names_);
                fileend("cannot write " + dir_ + "/" + n + ": " + std::strerror(err));
            }
    }
    cleanup(fresh_, {});
    return false;
}

}  // namespace platform
