// latkit lattices: every lattice with M to N elements, each once up to
// isomorphism, in latkit's order (lattice/enumerate.h), as counts, as a
// poset file for Ordanik, or as the lattice table file Ordanik writes for
// that poset file.
//
// Only the sizes being worked on are held: the lattices of size n - 1 as
// parents and those of size n as they are written out; the counts of the
// last size are not even stored. Big files are written in pieces of a
// thousand lattices.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "lattice/enumerate.h"
#include "lattice/files.h"
#include "latkit/commands.h"

namespace latkit {

namespace {

// The largest sizes: a count of 16 elements would have to hold the 152
// million lattices of 15 (some 9 GB); a poset or table file of 14 elements
// would hold 16.9 million lattices (tens of gigabytes).
constexpr int maxcount = 15;
constexpr int maxfiles = 13;
// Ordanik reads at most this many posets from one file.
constexpr int ordanikposets = 20;
// Lattices handed to the file writers at a time.
constexpr size_t piece = 1000;

struct LatticesOptions {
    int n = 0;
    int min = 0;
    std::string format = "count";
    int perfile = 0;
    std::string out;
    int threads = 0;
    // Which of them were given.
    bool hasmin = false, hasperfile = false, hasthreads = false;
};

// Lines to standard output or a file; the file is created at once, so that
// an unwritable one fails before the work starts.
class Sink {
public:
    explicit Sink(const std::string& path) : path_(path) {
        if (path.empty()) {
            f_ = stdout;
        } else {
            f_ = std::fopen(path.c_str(), "wb");
            if (!f_) throw lat::FileError("cannot write " + path + ": " + std::strerror(errno), 2);
        }
    }
    ~Sink() {
        if (f_ && f_ != stdout) std::fclose(f_);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void line(const std::string& s, const char* end) {
        std::fputs(s.c_str(), f_);
        std::fputs(end, f_);
    }
    void flush() {
        if (std::fflush(f_) != 0 || std::ferror(f_)) fail();
    }
    void close() {
        flush();
        if (f_ != stdout) {
            FILE* f = f_;
            f_ = nullptr;
            if (std::fclose(f) != 0) fail();
        }
    }

private:
    [[noreturn]] void fail() const {
        throw lat::FileError("cannot write " + (path_.empty() ? std::string("standard output") : path_) + ": " +
                                 std::strerror(errno),
                             2);
    }
    std::string path_;
    FILE* f_ = nullptr;
};

// The poset or table files: one file, or files of K lattices each.
class LatticeWriter {
public:
    LatticeWriter(const LatticesOptions& o, const std::vector<std::string>& comments)
        : o_(o), comments_(comments) {
        if (o_.perfile > 0) {
            base_ = o_.out;
            if (base_.size() > 4 && base_.compare(base_.size() - 4, 4, ".txt") == 0) base_.resize(base_.size() - 4);
        }
        open();
    }

    void add(lat::Lattice&& l) {
        if (o_.perfile > 0 && infile_ == static_cast<uint64_t>(o_.perfile)) {
            finishfile();
            open();
        }
        pending_.push_back(std::move(l));
        ++infile_;
        ++total_;
        if (pending_.size() == piece) writepending();
    }

    // Ends the last file; the number of lattices written.
    uint64_t finish() {
        finishfile();
        return total_;
    }
    int files() const { return files_; }

private:
    void open() {
        ++files_;
        const std::string path = o_.perfile > 0 ? base_ + "-" + std::to_string(files_) + ".txt" : o_.out;
        sink_ = std::make_unique<Sink>(path);
        infile_ = 0;
        written_ = 0;
    }

    void writepending() {
        if (pending_.empty() && written_ > 0) return;
        std::vector<std::string> lines;
        if (o_.format == "posets") {
            lines = lat::posetfilelines(pending_, written_ == 0 ? comments_ : std::vector<std::string>{});
            lines.pop_back();  // "\enddata", written once at the end of the file
        } else {
            lines = lat::tablefilelines(pending_);
            // The head (three comment lines, the two stamps, an empty line)
            // once per file; the blocks numbered on through the file.
            if (written_ > 0) lines.erase(lines.begin(), lines.begin() + 6);
            if (written_ > 0) renumber(lines, written_);
        }
        for (const auto& s : lines) sink_->line(s, "\r\n");
        sink_->flush();
        written_ += pending_.size();
        pending_.clear();
    }

    // Adds offset to the poset numbers of the block heads
    // ("\Poset=NAME, i.e., the K-st/-nd/-rd/-th poset").
    static void renumber(std::vector<std::string>& lines, uint64_t offset) {
        static const std::string mark = ", i.e., the ";
        for (auto& s : lines) {
            if (s.rfind("\\Poset=", 0) != 0) continue;
            const size_t at = s.find(mark);
            if (at == std::string::npos) continue;
            const size_t from = at + mark.size(), to = s.find('-', from);
            const uint64_t k = std::stoull(s.substr(from, to - from)) + offset;
            s.replace(from, to - from, std::to_string(k));
        }
    }

    void finishfile() {
        if (!sink_) return;
        writepending();
        if (o_.format == "posets") sink_->line("\\enddata", "\r\n");
        sink_->close();
        sink_.reset();
    }

    const LatticesOptions& o_;
    std::vector<std::string> comments_;
    std::string base_;
    std::unique_ptr<Sink> sink_;
    std::vector<lat::Lattice> pending_;
    uint64_t infile_ = 0, written_ = 0, total_ = 0;
    int files_ = 0;
};

// The progress line on a terminal: size, parents done, lattices found,
// rate and the time left, on one line rewritten in place.
class ProgressLine {
public:
    ProgressLine() : on_(isatty(STDERR_FILENO) != 0) {}
    lat::ProgressFn fn() {
        if (!on_) return {};
        return [this](const lat::EnumProgress& p) { show(p); };
    }
    void clear() {
        if (on_ && shown_) std::fputs("\r\033[K", stderr), std::fflush(stderr), shown_ = false;
    }

private:
    void show(const lat::EnumProgress& p) {
        if (p.done) return clear();
        const double t = p.seconds;
        std::string left = "?";
        if (p.parentsdone > 0 && t > 0) left = duration(t * static_cast<double>(p.parentstotal - p.parentsdone) / p.parentsdone);
        std::fprintf(stderr, "\r\033[K%d elements: parents %llu/%llu, %llu lattices, %.0f/s, about %s left", p.level,
                     static_cast<unsigned long long>(p.parentsdone), static_cast<unsigned long long>(p.parentstotal),
                     static_cast<unsigned long long>(p.found), t > 0 ? static_cast<double>(p.found) / t : 0.0,
                     left.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    static std::string duration(double s) {
        char text[48];
        const long k = static_cast<long>(s + 0.5);
        if (k < 60)
            std::snprintf(text, sizeof text, "%ld s", k);
        else if (k < 3600)
            std::snprintf(text, sizeof text, "%ld min %02ld s", k / 60, k % 60);
        else
            std::snprintf(text, sizeof text, "%ld h %02ld min", k / 3600, k / 60 % 60);
        return text;
    }
    bool on_;
    bool shown_ = false;
};

void check(const LatticesOptions& o) {
    const bool files = o.format != "count";
    if (o.format != "count" && o.format != "posets" && o.format != "table")
        throw Failure("--format must be count, posets or table, not \"" + o.format + "\"", 1);
    const int most = files ? maxfiles : maxcount;
    if (o.n < 1 || o.n > most)
        throw Failure("N must be from 1 to " + std::to_string(most) + " for --format " + o.format + ", not " +
                          std::to_string(o.n),
                      1);
    if (files && o.hasmin && o.min == 1)
        throw Failure("Ordanik reads posets of 2 to 60 elements: --min must be 2 or more for --format " + o.format, 1);
    if (files && o.n < 2) throw Failure("Ordanik reads posets of 2 to 60 elements: N must be 2 or more", 1);
    if (o.hasmin && (o.min < 1 || o.min > o.n))
        throw Failure("--min must be from 1 to N (" + std::to_string(o.n) + "), not " + std::to_string(o.min), 1);
    if (o.hasperfile) {
        if (!files) throw Failure("--per-file is for --format posets or table", 1);
        if (o.out.empty()) throw Failure("--per-file needs -o FILE (it writes FILE-1.txt, FILE-2.txt, ...)", 1);
        if (o.perfile < 1) throw Failure("--per-file must be 1 or more, not " + std::to_string(o.perfile), 1);
        if (o.format == "posets" && o.perfile > ordanikposets)
            throw Failure("--per-file must be at most " + std::to_string(ordanikposets) +
                              " for posets: Ordanik reads at most that many from one file",
                          1);
    }
    if (o.hasthreads && (o.threads < 1 || o.threads > 256))
        throw Failure("--threads must be from 1 to 256, not " + std::to_string(o.threads), 1);
}

void run(LatticesOptions o) {
    check(o);
    const bool files = o.format != "count";
    const int min = o.hasmin ? o.min : files ? 2 : 1;
    if (!o.hasperfile) o.perfile = 0;
    const int threads = o.hasthreads ? o.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!files && o.n > 13)
        std::fprintf(stderr,
                     "latkit: counting the lattices of %d elements takes a while (14: about ten processor-seconds; "
                     "15: about a hundred, and 2 GB of memory for the lattices of 14)\n",
                     o.n);

    ProgressLine progress;
    if (!files) {
        // Counts: a line per size as soon as it is known.
        Sink sink(o.out);
        lat::enumeratelevels(
            o.n, threads, false,
            [&](const lat::Level& level) {
                if (level.n < min) return;
                progress.clear();
                sink.line(std::to_string(level.n) + " " + std::to_string(level.count), "\n");
                sink.flush();
            },
            progress.fn());
        progress.clear();
        sink.close();
        return;
    }

    const std::vector<std::string> comments = {
        "Every lattice with " + std::to_string(min) + " to " + std::to_string(o.n) +
            " elements, each once up to isomorphism, in latkit's order.",
        std::string("Written by latkit ") + version + "."};
    LatticeWriter writer(o, comments);
    lat::enumeratelevels(
        o.n, threads, true,
        [&](const lat::Level& level) {
            if (level.n < min) return;
            progress.clear();
            for (uint64_t i = 0; i < level.count; ++i) writer.add(level.lattice(i));
        },
        progress.fn());
    progress.clear();
    const uint64_t total = writer.finish();
    if (o.format == "posets" && o.perfile == 0 && total > ordanikposets)
        std::fprintf(stderr,
                     "latkit: note: %llu posets in one file; Ordanik reads at most %d from a file "
                     "(--per-file %d -o FILE writes files it reads whole)\n",
                     static_cast<unsigned long long>(total), ordanikposets, ordanikposets);
}

}  // namespace

void addlattices(CLI::App& app) {
    auto o = std::make_shared<LatticesOptions>();
    CLI::App* sub = app.add_subcommand(
        "lattices",
        "every lattice with M to N elements, each once up to isomorphism, named L<n>_<i> in latkit's order");
    sub->add_option("N", o->n, "the largest size (count: 1 to 15; posets, table: 2 to 13)")->required();
    CLI::Option* min = sub->add_option("--min", o->min, "the smallest size (default 1 for count, 2 for posets and table)");
    sub->add_option("--format", o->format,
                    "count (a line \"size number\" per size), posets (a poset file for Ordanik) or table "
                    "(the lattice table file Ordanik writes for it)");
    CLI::Option* perfile = sub->add_option("--per-file", o->perfile,
                    "posets, table: files FILE-1.txt, FILE-2.txt, ... of K lattices each (posets: K <= 20)");
    sub->add_option("-o,--output", o->out, "the output file (default: standard output)");
    CLI::Option* threads = sub->add_option("--threads", o->threads, "threads to work with (default: one per core)");
    sub->callback([o, min, perfile, threads] {
        o->hasmin = min->count() > 0;
        o->hasperfile = perfile->count() > 0;
        o->hasthreads = threads->count() > 0;
        run(*o);
    });
}

}  // namespace latkit
