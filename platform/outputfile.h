// The one way the lattice tools' companion writes an output file.
//
// An output is standard output (no name, or "-") or a file. A file is
// written under a temporary name in its own folder (NAME.tmp-XXXXXX) and
// renamed onto NAME only by commit(), after everything is written, flushed
// and synced: until then an existing NAME stays exactly as it was, and an
// output that is destroyed without commit (a failure, an interruption)
// removes its temporary, so no half-written file is ever left under NAME.
// A name that is a device or a pipe (not a regular file) is written in
// place. Every write error ends the run at once: AbnormalEnd with code 2
// and the reason. Temporaries still open when the process is stopped by a signal are
// removed by removetemporaries(), which is safe to call from a signal
// handler.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class OutputFile {
public:
    // Opens the output; a file's temporary is created at once, so that an
    // output that cannot be written fails before the work begins.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool isstdout() const { return tostdout_; }
    // The name as given ("standard output" for standard output).
    const std::string& name() const { return shown_; }
    std::FILE* stream() const { return f_; }

    void write(std::string_view text);
    // text and the line end.
    void line(std::string_view text, std::string_view end = "\n");
    // Writes what is buffered; a write error ends the run.
    void flush();
    // Completes the output: flushes it, and renames a file's temporary onto
    // its name. Nothing may be written after.
    void commit();

    // Commits several files together: all are flushed and synced before the
    // first is renamed, so that a failure leaves every earlier file as it was.
    static void commitall(const std::vector<OutputFile*>& outputs);

private:
    [[noreturn]] void fail(int err) const;
    void finishwriting();
    void rename();
    void discard();

    std::string path_, temp_, shown_;
    std::FILE* f_ = nullptr;
    bool tostdout_ = false;
    bool direct_ = false;  // a device or pipe, written in place
    bool committed_ = false;
    int slot_ = -1;  // in the table of live temporaries
};

// The files of a folder replaced together (latkit variety's posets.txt,
// lattices.txt and assign.txt, which are only right as a set). The new files
// are written into a fresh folder beside the folder (DIR.new-XXXXXX, each
// as an OutputFile at staged(NAME), committed there); commit() then links
// every other file of the folder into it (hard links: the same files) and
// exchanges the two folders in one step (renameat2 RENAME_EXCHANGE), so
// that whatever stops the process, even SIGKILL or a crash, the folder
// holds either all old files or all new ones. The old folder, now under the
// fresh name, is then removed (what it holds besides the files known to be
// in both is kept: it stays with a note on standard error). Where the
// exchange cannot be made (a subfolder in the folder, a file system without
// hard links or without the exchange) the new files are renamed into the
// folder one by one with SIGINT and SIGTERM held (HoldSignals) meanwhile.
// Without commit() the fresh folder and its files are removed, also by
// removetemporaries() after a signal.
class FolderSwap {
public:
    // Creates dir when missing (code 2 when it cannot) and the fresh folder.
    explicit FolderSwap(std::string dir);
    ~FolderSwap();
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;

    // Where the new file name is to be written (name: no slash).
    std::string staged(const std::string& name);
    // Puts the staged files (all committed by then) in place; true when it
    // was by the exchange of the folders, false by renames with signals held.
    bool commit();

private:
    void cleanup(const std::string& folder, const std::vector<std::string>& names);

    std::string dir_, fresh_;
    std::vector<std::string> names_;
    std::vector<int> slots_;
    bool done_ = false;
};

// True when the two names are one file that exists (same device and inode).
bool samefile(const std::string& a, const std::string& b);

// True when a and b name one file: the same name, the same name once made
// absolute and normalised (before the files exist), or one existing file.
bool samename(const std::string& a, const std::string& b);

// Removes every temporary not yet committed, and the fresh folders of
// FolderSwaps not yet committed (async-signal-safe); the number of
// temporary files removed.
int removetemporaries();

}  // namespace platform
