// latkit lattices: every lattice with M to N elements, each once up to
// isomorphism, in latkit's order (lattice/enumerate/enumerate.h), as counts, as a
// poset file for Ordanik, as the lattice table file Ordanik writes for
// that poset file, or as JSON, one object a line.
//
// Only the sizes being worked on are held: the lattices of size n - 1 as
// parents and those of size n as they are written out; the counts of the
// last size are not even stored. Big files are written in pieces of a
// thousand lattices.
//
// A part (--part R/M) is the work on the pieces k with k mod M = R of the
// last size (lattice/enumerate/enumerate.h): a count of its lattices, written as a
// part file for latkit sum, or a listing of them in any of the formats,
// under the names they have in the whole listing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>

#include "lattice/enumerate/classes.h"
#include "lattice/enumerate/distributive.h"
#include "lattice/enumerate/enumerate.h"
#include "lattice/equations/identity.h"
#include "lattice/properties/properties.h"
#include "formats/latticejson.h"
#include "formats/posetfile.h"
#include "formats/tablefile.h"
#include "lattice/core/workerpool.h"
#include "latkit/commands.h"
#include "latkit/checkpoint.h"
#include "latkit/distributed.h"
#include "latkit/partfile.h"
#include "latkit/progressline.h"
#include "platform/interrupt.h"
#include "platform/outputfile.h"

namespace latkit {

namespace {

// The progress line of a count by pieces of parents: the lattices counted,
// the share of the parents done, the time left at the rate so far.
void showcount(ProgressLine& progress, int n, uint64_t count, uint64_t parentsdone, uint64_t parentstodo,
               std::chrono::steady_clock::time_point t0) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (parentsdone > 0 && parentstodo > 0)
        progress.show(plural(static_cast<uint64_t>(n), "element") + ": " + plural(count, "lattice"),
                      static_cast<double>(parentsdone) / parentstodo, 0, t * (parentstodo - parentsdone) / parentsdone);
}

// The largest sizes: a count of 17 elements holds the 152 million lattices
// of 15 (some 9 GB, twice that while they are made); 18 would hold the 1.5
// billion of 16 (about 95 GB); a poset or table file of 14 elements would
// hold 16.9 million lattices (tens of gigabytes).
constexpr int maxcount = 18;
constexpr int maxfiles = 13;
// Counts of all lattices in which identities hold build every lattice of
// N elements: 15 elements are 152 million of them.
constexpr int maxidentities = 15;
// Lattices handed to the file writers at a time.
constexpr size_t piece = 1000;

struct LatticesOptions {
    int n = 0;
    int min = 0;
    std::string format = "count";
    int perfile = 0;
    std::string out;
    int threads = 1;
    std::string part;        // "R/M"
    std::string checkpoint;  // the checkpoint file
    // A selection: lattices of classes (all must hold), in which identities
    // hold or fail; the first one only.
    std::vector<std::string> classes, satisfying, failing;
    bool first = false;
    bool stats = false;      // how a count by pieces went, on standard error
    // Which of them were given.
    bool hasmin = false, hasperfile = false;
    bool selecting() const { return !classes.empty() || !satisfying.empty() || !failing.empty() || first; }
};

// The poset or table files: one file, or files of K lattices each.
class LatticeWriter {
public:
    LatticeWriter(const LatticesOptions& o, const std::vector<std::string>& comments)
        : o_(o), comments_(comments) {
        if (o_.perfile > 0) {
            base_ = o_.out;
            ext_ = o_.format == "json" ? ".json" : ".txt";
            if (base_.size() > ext_.size() && base_.compare(base_.size() - ext_.size(), ext_.size(), ext_) == 0)
                base_.resize(base_.size() - ext_.size());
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

    // Ends the last file; the number of lattices written. With --per-file,
    // the pieces of an earlier listing under the same name past the last
    // one written (FILE-K.txt or .json with a greater K) are then removed,
    // so that FILE-*.txt holds this listing alone; a listing that fails or
    // is stopped never gets here.
    uint64_t finish() {
        finishfile();
        if (o_.perfile > 0) removeearlier();
        return total_;
    }
    int files() const { return files_; }

private:
    void open() {
        ++files_;
        const std::string path = o_.perfile > 0 ? base_ + "-" + std::to_string(files_) + ext_ : o_.out;
        out_ = std::make_unique<platform::OutputFile>(path);
        if (o_.format == "posets") write(lat::posetfilehead(comments_));
        if (o_.format == "table") write(lat::tablefilehead());
        infile_ = 0;
        written_ = 0;
    }

    void write(const std::vector<std::string>& lines) {
        for (const auto& s : lines) out_->line(s, "\r\n");
    }

    // The pending lattices as blocks, numbered on through the file.
    void writepending() {
        if (o_.format == "json")
            for (const lat::Lattice& l : pending_) out_->line(lat::latticejson(l).dump());
        else
            write(o_.format == "posets" ? lat::posetblocks(pending_)
                                        : lat::tableblocks(pending_, static_cast<int>(written_) + 1));
        out_->flush();
        written_ += pending_.size();
        pending_.clear();
    }

    // The files named exactly as pieces of this listing (base-K.ext, K a
    // number without leading zeros) with K past this listing's last.
    void removeearlier() const {
        namespace fs = std::filesystem;
        const fs::path base(base_);
        const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
        const std::string stem = base.filename().string() + "-", last = std::to_string(files_);
        std::vector<fs::path> earlier;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() <= stem.size() + ext_.size() || name.compare(0, stem.size(), stem) != 0 ||
                name.compare(name.size() - ext_.size(), ext_.size(), ext_) != 0)
                continue;
            const std::string k = name.substr(stem.size(), name.size() - stem.size() - ext_.size());
            if (k[0] == '0' || k.find_first_not_of("0123456789") != std::string::npos) continue;
            // Past the last one: more digits, or as many and greater.
            if (k.size() < last.size() || (k.size() == last.size() && k <= last)) continue;
            std::error_code sec;
            if (it->symlink_status(sec).type() == fs::file_type::directory) continue;
            earlier.push_back(it->path());
        }
        // All of them or, after a second signal, as many as were removed.
        platform::HoldSignals hold;
        for (const fs::path& f : earlier)
            if (!fs::remove(f, ec) && ec)
                platform::fileend("cannot remove " + f.string() + ", a piece of an earlier listing under that name: " +
                                  ec.message());
    }

    void finishfile() {
        if (!out_) return;
        writepending();
        if (o_.format == "posets") out_->line(lat::posetfileend, "\r\n");
        out_->commit();
        out_.reset();
    }

    const LatticesOptions& o_;
    std::vector<std::string> comments_;
    std::string base_, ext_;
    std::unique_ptr<platform::OutputFile> out_;
    std::vector<lat::Lattice> pending_;
    uint64_t infile_ = 0, written_ = 0, total_ = 0;
    int files_ = 0;
};

// The progress of the enumeration of one size on the progress line.
lat::ProgressFn progressof(ProgressLine& line) {
    if (!line.on()) return {};
    return [&line](const lat::EnumProgress& p) {
        if (p.done) return line.clear();
        const double t = p.seconds;
        const double share = p.parentstotal > 0 ? static_cast<double>(p.parentsdone) / p.parentstotal : -1;
        const double left = p.parentsdone > 0 && t > 0 ? t * (p.parentstotal - p.parentsdone) / p.parentsdone : -1;
        line.show(plural(static_cast<uint64_t>(p.level), "element") + ": " + plural(p.found, "lattice"), share,
                  t > 0 ? p.found / t : 0, left);
    };
}

// A property asked of every lattice of a selection (--class P or not-P for
// a property that is no class grown by levels, or for the negation of one).
struct PropertyFilter {
    std::string name;
    int property = -1;  // its place in lat::propertynames()
    bool want = true;   // false for not-P
};

// A name given to --class: a class grown by levels (cut: its bit), or a
// property filtered lattice by lattice. Unknown names end the run.
void classorproperty(const std::string& given, lat::ClassSet& cls, std::vector<PropertyFilter>& filters) {
    const bool negated = given.rfind("not-", 0) == 0;
    const std::string name = negated ? given.substr(4) : given;
    if (!negated && lat::classofname(name)) {
        cls |= lat::classofname(name);
        return;
    }
    const int p = lat::propertyindex(name);
    if (p < 0) {
        std::string known;
        for (const std::string& k : lat::propertynames()) known += (known.empty() ? "" : ", ") + k;
        throw platform::AbnormalEnd(1, "--class " + given + ": the classes are " + known +
                                           ", each also as not-NAME (the lattices without it)");
    }
    filters.push_back({name, p, !negated});
}

// True when a --class list holds a class that is grown by levels (the
// others are tested on every lattice of the listing of all lattices).
bool growsbyclass(const std::vector<std::string>& classes) {
    for (const std::string& c : classes)
        if (c.rfind("not-", 0) != 0 && lat::classofname(c)) return true;
    return false;
}

void check(const LatticesOptions& o) {
    const bool files = o.format != "count";
    int r = 0, m = 1;
    if (!o.part.empty() && !parsepart(o.part, r, m))
        throw platform::AbnormalEnd(1, "--part must be R/M with 0 <= R < M <= 1048576, not \"" + o.part + "\"");
    if (files && !o.checkpoint.empty()) throw platform::AbnormalEnd(1, "--checkpoint is for --format count");
    if (o.first && (!o.part.empty() || !o.checkpoint.empty()))
        throw platform::AbnormalEnd(1, "--first looks for one lattice: leave out --part and --checkpoint");
    if (o.first && o.stats) throw platform::AbnormalEnd(1, "--stats reports a count by pieces: leave it out with --first");
    if (files && o.stats) throw platform::AbnormalEnd(1, "--stats is for --format count");
    if (!o.checkpoint.empty() && !o.out.empty() && o.out != "-" && platform::samename(o.checkpoint, o.out))
        throw platform::AbnormalEnd(1, "--checkpoint and -o name the same file");
    if (!o.part.empty() && o.hasmin && o.min != o.n)
        throw platform::AbnormalEnd(1, std::string("--part ") + (files ? "lists" : "counts") +
                                           " the lattices of N elements only: leave out --min");
    // One or two elements are one lattice, not pieces to share out.
    if (!o.part.empty() && o.n < 3) throw platform::AbnormalEnd(1, "--part is for N of 3 or more");
    // A class listing holds the class's lattices of up to N - 1 elements,
    // far fewer than all; identities are tested on every lattice listed.
    const int most = o.selecting() ? (growsbyclass(o.classes) ? lat::maxenumerate : files ? maxfiles : maxidentities)
                     : files        ? maxfiles
                                    : maxcount;
    if (o.n < 1 || o.n > most)
        throw platform::AbnormalEnd(1, "N must be from 1 to " + std::to_string(most) + " for --format " + o.format + ", not " +
                          std::to_string(o.n));
    const bool ordanikfile = o.format == "posets" || o.format == "table";
    if (ordanikfile && o.hasmin && o.min == 1)
        throw platform::AbnormalEnd(1, "Ordanik reads posets of 2 to 60 elements: --min must be 2 or more for --format " + o.format);
    if (ordanikfile && o.n < 2) throw platform::AbnormalEnd(1, "Ordanik reads posets of 2 to 60 elements: N must be 2 or more");
    if (o.hasmin && (o.min < 1 || o.min > o.n))
        throw platform::AbnormalEnd(1, "--min must be from 1 to N (" + std::to_string(o.n) + "), not " + std::to_string(o.min));
    // A format that the file's own extension contradicts is a slip.
    const bool jsonname = o.out.size() > 5 && o.out.compare(o.out.size() - 5, 5, ".json") == 0;
    const bool txtname = o.out.size() > 4 && o.out.compare(o.out.size() - 4, 4, ".txt") == 0;
    if ((jsonname && o.format != "json") || (txtname && o.format == "json"))
        throw platform::AbnormalEnd(1, "--format " + o.format + " and the file name " + o.out + " disagree");
    if (o.hasperfile) {
        if (!files) throw platform::AbnormalEnd(1, "--per-file is for --format posets, table or json");
        if (o.out.empty()) throw platform::AbnormalEnd(1, "--per-file needs -o FILE (it writes FILE-1.txt, FILE-2.txt, ...)");
        if (o.perfile < 1) throw platform::AbnormalEnd(1, "--per-file must be 1 or more, not " + std::to_string(o.perfile));
        if (o.format == "posets" && o.perfile > lat::ordanikposets)
            throw platform::AbnormalEnd(1, "--per-file must be at most " + std::to_string(lat::ordanikposets) +
                              " for posets: Ordanik reads at most that many from one file");
    }
}

// A count by pieces cuts the lattices of N - 2 elements into pieces (of N - 1
// for N = 3): each piece makes the lattices of N - 1 elements that grow from
// it and counts their children, so that no process holds or makes all
// lattices of N - 1 elements.
int piecedepth(int n) { return n >= 4 ? 2 : 1; }

// The description of a count by pieces, the same for every part and every
// resumption: what a checkpoint and a part file name as their run. A part
// file names the true number of pieces; a checkpoint, opened before the
// pieces are cut, names the most there can be (and its records are checked
// against the true number once it is known).
std::string runline(int n, uint64_t pieces = lat::maxlevelpieces) {
    return "lattices " + std::to_string(n) + " pieces " + std::to_string(pieces) + " from " +
           std::to_string(n - piecedepth(n));
}

// A piece's count as a checkpoint records it and a distributed run passes
// it on: the lattices of N elements, plus 2^64 times those of N - 1 made on
// the way (depth 2).
lat::Count128 packpiece(uint64_t last, uint64_t middle) { return static_cast<lat::Count128>(middle) << 64 | last; }

// A checkpoint of the run described by run (its inputs and pieces, with
// the part), and the note that it resumes a count.
std::unique_ptr<Checkpoint> opencheckpoint(const LatticesOptions& o, const std::string& run) {
    auto checkpoint = std::make_unique<Checkpoint>(o.checkpoint, run);
    if (checkpoint->earlierpieces() > 0)
        std::fprintf(stderr, "latkit: resuming from %s: %s done before\n", o.checkpoint.c_str(),
                     plural(checkpoint->earlierpieces(), "piece").c_str());
    return checkpoint;
}

// Counts a batch of pieces of the last size, calling tick from the calling
// thread every interval seconds meanwhile: a count a piece (packpiece for
// a count of all lattices by grandparents).
using PieceCounter = std::function<std::vector<lat::Count128>(const std::vector<uint64_t>& batch,
                                                             const std::function<void()>& tick, double interval)>;

// What the pieces of a count gave: the lattices of N elements (and of N - 1
// counted on the way, depth 2), those of the checkpoint's pieces included.
struct PiecesCounted {
    uint64_t count = 0, middle = 0;
    uint64_t inpart = 0, counted = 0;  // the part's pieces, those counted in this run
    double seconds = 0;
};

// The pieces of the part (all of them without --part) that the checkpoint
// does not hold, counted alone or shared among the processes of an MPI job
// (which first agree on run, the line that names the run and its true
// number of pieces), each finished piece recorded in the checkpoint, whose
// records are first compared with those pieces. A stop (a signal, an
// error) syncs the checkpoint's finished pieces and ends the run.
PiecesCounted countpieces(const LatticesOptions& o, const std::string& run, uint64_t pieces,
                          const std::function<uint64_t(uint64_t)>& parentsof, Checkpoint* checkpoint,
                          const PieceCounter& countbatch, ProgressLine& progress) {
    int part = 0, parts = 1;
    if (!o.part.empty()) parsepart(o.part, part, parts);
    if (checkpoint) checkpoint->checkpieces(pieces);
    // Every process of a job cut the same pieces of the same run.
    distributed::agree("runs", run);
    PiecesCounted c;
    std::vector<uint64_t> todo;
    uint64_t parentstodo = 0, parentsdone = 0;
    for (uint64_t k = static_cast<uint64_t>(part); k < pieces; k += static_cast<uint64_t>(parts)) {
        ++c.inpart;
        if (!checkpoint || !checkpoint->finished(k)) {
            todo.push_back(k);
            parentstodo += parentsof(k);
        }
    }
    c.counted = todo.size();
    if (checkpoint)
        for (const auto& [piece, n] : checkpoint->earlier()) {
            c.count += static_cast<uint64_t>(n);
            c.middle += static_cast<uint64_t>(n >> 64);
        }
    const auto t0 = std::chrono::steady_clock::now();
    // A signal between two batches (a piece recorded, the progress shown)
    // only asks for the stop, as one during a batch does: the next batch
    // stops at once, or the check after the last, and the finished pieces
    // are synced. Not in an MPI job, whose processes wait for each other.
    std::optional<platform::Cooperative> cooperative;
    if (!distributed::active()) cooperative.emplace();
    try {
        distributed::sharepieces(
            todo,
            [&](const std::vector<uint64_t>& batch, const std::function<void()>& tick) {
                return countbatch(batch, tick, distributed::active() ? 0.05 : 0.25);
            },
            [&](uint64_t piece, lat::Count128 lattices) {
                c.count += static_cast<uint64_t>(lattices);
                c.middle += static_cast<uint64_t>(lattices >> 64);
                parentsdone += parentsof(piece);
                if (checkpoint) checkpoint->record(piece, lattices);
            },
            [&] {
                if (checkpoint) checkpoint->tick();
                showcount(progress, o.n, c.count, parentsdone, parentstodo, t0);
            });
        cooperative.reset();
        if (platform::interrupted()) platform::endinterrupted();
    } catch (const platform::AbnormalEnd&) {
        // The pieces finished before a stop stay recorded.
        progress.clear();
        if (checkpoint) checkpoint->stopped();
        throw;
    }
    progress.clear();
    if (checkpoint) checkpoint->sync();
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return c;
}

// --stats: how a count by pieces went, on standard error (a part file holds
// the count alone). of: what the pieces cut ("of the lattices of 10
// elements").
void reportpieces(const LatticesOptions& o, const PiecesCounted& c, uint64_t pieces, const std::string& of) {
    if (!o.stats) return;
    int part = 0, parts = 1;
    if (!o.part.empty()) parsepart(o.part, part, parts);
    std::fprintf(stderr,
                 "pieces: %llu in the run (%s), %llu in part %d/%d, %llu from the checkpoint, %llu counted in this "
                 "run\nprocesses: %d\nseconds: %.2f\n",
                 static_cast<unsigned long long>(pieces), of.c_str(), static_cast<unsigned long long>(c.inpart), part,
                 parts, static_cast<unsigned long long>(c.inpart - c.counted),
                 static_cast<unsigned long long>(c.counted), distributed::size(), c.seconds);
}

// A count whose last size is done by pieces: a part of it (--part R/M,
// written as a part file for latkit sum), resumable (--checkpoint), shared
// among the processes of an MPI job, or all of these. Only rank 0 reads
// the checkpoint, hands out pieces and writes.
void countbypieces(const LatticesOptions& o, int min, ProgressLine& progress) {
    int part = 0, parts = 1;
    if (!o.part.empty()) parsepart(o.part, part, parts);
    const std::string ofpart = " part " + std::to_string(part) + "/" + std::to_string(parts);
    const bool writer = distributed::rank() == 0;
    // Opened before the pieces are cut (a checkpoint of another run is
    // refused at once), with the most pieces there can be.
    std::unique_ptr<Checkpoint> checkpoint;
    if (writer && !o.checkpoint.empty()) checkpoint = opencheckpoint(o, runline(o.n) + ofpart);
    std::unique_ptr<platform::OutputFile> out;
    if (writer) out = std::make_unique<platform::OutputFile>(o.out);
    const int depth = piecedepth(o.n);
    lat::LastLevel level(o.n, o.threads, [&](const lat::Level& l) {
        if (writer && o.part.empty() && l.n >= min) {
            progress.clear();
            out->line(std::to_string(l.n) + " " + std::to_string(l.count));
            out->flush();
        }
    }, writer ? progressof(progress) : lat::ProgressFn{}, depth);
    const PiecesCounted c = countpieces(
        o, runline(o.n, level.pieces()) + ofpart, level.pieces(), [&](uint64_t k) { return level.parents(k); },
        checkpoint.get(),
        [&](const std::vector<uint64_t>& batch, const std::function<void()>& tick, double interval) {
            std::vector<uint64_t> middles;
            const std::vector<uint64_t> counts = level.count(batch, tick, interval, &middles);
            std::vector<lat::Count128> packed(counts.size());
            for (size_t k = 0; k < counts.size(); ++k)
                packed[k] = packpiece(counts[k], middles.empty() ? 0 : middles[k]);
            return packed;
        },
        progress);
    if (!writer) return;
    reportpieces(o, c, level.pieces(), "of the lattices of " + std::to_string(o.n - depth) + " elements");
    if (o.part.empty()) {
        if (depth == 2 && o.n - 1 >= min) out->line(std::to_string(o.n - 1) + " " + std::to_string(c.middle));
        out->line(std::to_string(o.n) + " " + std::to_string(c.count));
    } else {
        Part p;
        p.run = runline(o.n, level.pieces());
        p.part = part;
        p.parts = parts;
        p.count = c.count;
        out->write(parttext(p));
    }
    out->commit();
}

// The note on a poset file too long for Ordanik to read whole.
void notelongposetfile(const LatticesOptions& o, uint64_t total) {
    if (o.format == "posets" && o.perfile == 0 && total > static_cast<uint64_t>(lat::ordanikposets))
        std::fprintf(stderr,
                     "latkit: note: %llu posets in one file; Ordanik reads at most %d from a file "
                     "(--per-file %d -o FILE writes files it reads whole)\n",
                     static_cast<unsigned long long>(total), lat::ordanikposets, lat::ordanikposets);
}

// Pieces handed to the threads at a time by a listing by pieces: the
// progress line is shown between them, and the lattices of one batch are
// all that is held besides the parents.
constexpr size_t piecebatch = 1024;

// A part of the listing of the lattices of N elements: the lattices of the
// part's pieces, piece by piece, each named as in the whole listing. The
// name of the first lattice of a piece is the number of lattices in the
// pieces before it, so the pieces up to the part's last one are counted
// first (as they are listed, LastLevel::countaslisted). With one parent or
// none (N <= 2) the one lattice belongs to part 0.
void listbypieces(const LatticesOptions& o, ProgressLine& progress) {
    int part = 0, parts = 1;
    parsepart(o.part, part, parts);
    const std::string n = std::to_string(o.n);
    const std::vector<std::string> comments = {
        "The lattices of " + n + " elements of part " + std::to_string(part) + " of " + std::to_string(parts) +
            ", each once up to isomorphism, in latkit's order and named as in the whole listing: the children of "
            "the parents of the pieces k with k mod " + std::to_string(parts) + " = " + std::to_string(part) + ".",
        std::string("Written by latkit ") + version + "."};
    LatticeWriter writer(o, comments);
    if (o.n <= 2) {
        if (part == 0)
            lat::enumeratelevels(o.n, 1, true, [&](const lat::Level& level) {
                if (level.n == o.n) writer.add(level.lattice(0));
            });
        notelongposetfile(o, writer.finish());
        return;
    }
    lat::LastLevel level(o.n, o.threads, {}, progressof(progress));
    std::vector<uint64_t> todo;
    for (uint64_t k = static_cast<uint64_t>(part); k < level.pieces(); k += static_cast<uint64_t>(parts))
        todo.push_back(k);
    const uint64_t counted = todo.empty() ? 0 : todo.back();
    const auto t0 = std::chrono::steady_clock::now();
    auto show = [&](const std::string& what, uint64_t done, uint64_t all) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (done > 0 && all > 0)
            progress.show(n + " elements: " + what, static_cast<double>(done) / all, 0, t * (all - done) / done);
    };
    // first[k]: the lattices of the pieces before k.
    std::vector<uint64_t> first(counted + 1, 0);
    for (uint64_t from = 0; from < counted; from += piecebatch) {
        std::vector<uint64_t> batch;
        for (uint64_t k = from; k < std::min<uint64_t>(counted, from + piecebatch); ++k) batch.push_back(k);
        const std::vector<uint64_t> counts = level.countaslisted(batch);
        for (size_t i = 0; i < batch.size(); ++i) first[batch[i] + 1] = first[batch[i]] + counts[i];
        show("numbering, " + withcommas(first[batch.back() + 1]) + " lattices", batch.back() + 1, counted);
    }
    progress.clear();
    uint64_t listed = 0;
    for (size_t from = 0; from < todo.size(); from += piecebatch) {
        const size_t to = std::min(todo.size(), from + piecebatch);
        const std::vector<uint64_t> batch(todo.begin() + static_cast<std::ptrdiff_t>(from),
                                          todo.begin() + static_cast<std::ptrdiff_t>(to));
        std::vector<uint64_t> firsts;
        for (uint64_t k : batch) firsts.push_back(first[k]);
        for (const lat::Level& l : level.list(batch, firsts)) {
            for (uint64_t i = 0; i < l.count; ++i) writer.add(l.lattice(i));
            listed += l.count;
        }
        show(plural(listed, "lattice"), from + batch.size(), todo.size());
    }
    progress.clear();
    notelongposetfile(o, writer.finish());
}

// A selection of the lattices: those of some classes (a class listing,
// lattice/enumerate/classes.h, names <class><n>_<i>), or of all lattices
// (names L<n>_<i> as in the full listing), in which the given identities
// hold and the --failing ones fail.
struct Selection {
    lat::ClassSet cls = 0;
    std::vector<PropertyFilter> properties;
    std::vector<lat::Equation> holds, fails;

    explicit Selection(const LatticesOptions& o) {
        for (const std::string& name : o.classes) classorproperty(name, cls, properties);
        for (const std::string& t : o.satisfying) holds.push_back(lat::parseequation(t));
        for (const std::string& t : o.failing) fails.push_back(lat::parseequation(t));
    }
    bool identities() const { return !holds.empty() || !fails.empty(); }
    // Lattices are tested one by one (else a class listing is counted
    // without building them).
    bool filters() const { return identities() || !properties.empty(); }
    bool pass(const lat::Lattice& l) const {
        for (const PropertyFilter& p : properties)
            if (lat::holds(l, p.property) != p.want) return false;
        for (const lat::Equation& e : holds)
            if (!lat::checkidentity(e, l).holds) return false;
        for (const lat::Equation& e : fails)
            if (lat::checkidentity(e, l).holds) return false;
        return true;
    }
    // Lattice i of a level under its name in the listing.
    lat::Lattice lattice(const lat::Level& level, uint64_t i) const {
        lat::Lattice l = level.lattice(i);
        if (cls) l.name = lat::classprefix(cls) + std::to_string(level.n) + "_" + std::to_string(level.first + i + 1);
        return l;
    }
    // The lattices of a level that pass. A stop is looked at between two
    // lattices; tick, when given, is called at the start and about every
    // quarter of a second with the lattices checked so far (the progress
    // line).
    uint64_t countlevel(const lat::Level& level, const std::function<void(uint64_t)>& tick = {}) const {
        if (!filters()) return level.count;
        uint64_t k = 0;
        auto last = std::chrono::steady_clock::now();
        if (tick) tick(0);
        for (uint64_t i = 0; i < level.count; ++i) {
            if (platform::interrupted()) platform::endinterrupted();
            k += pass(level.lattice(i));
            if (tick && std::chrono::steady_clock::now() - last >= std::chrono::milliseconds(250)) {
                last = std::chrono::steady_clock::now();
                tick(i + 1);
            }
        }
        return k;
    }
    // The assignments the laws try on one lattice of n elements: n^k for
    // each law of k variables (UINT64_MAX when that does not fit).
    uint64_t assignments(int n) const {
        uint64_t all = 0;
        for (const auto* laws : {&holds, &fails})
            for (const lat::Equation& e : *laws) {
                uint64_t one = 1;
                for (size_t v = 0; v < e.vars.size(); ++v) one = satmul(one, static_cast<uint64_t>(n));
                all = satadd(all, one);
            }
        return all;
    }
    // The laws' variables, for a message.
    std::string variables() const {
        size_t most = 0;
        for (const auto* laws : {&holds, &fails})
            for (const lat::Equation& e : *laws) most = std::max(most, e.vars.size());
        const size_t laws = holds.size() + fails.size();
        return laws == 1 ? plural(most, "variable") : plural(laws, "law") + " of up to " + plural(most, "variable");
    }
    static uint64_t satadd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
    static uint64_t satmul(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }
    // What a checkpoint and a part file name as the run, with its true
    // number of pieces.
    std::string run(int n, uint64_t pieces) const {
        std::string s = "lattices " + std::to_string(n);
        if (cls) s += " class " + lat::classprefix(cls);
        for (const PropertyFilter& p : properties) s += std::string(" property ") + (p.want ? "" : "not-") + p.name;
        for (const lat::Equation& e : holds) s += " satisfying " + lat::print(e, lat::TermStyle::ascii);
        for (const lat::Equation& e : fails) s += " failing " + lat::print(e, lat::TermStyle::ascii);
        return s + " pieces " + std::to_string(pieces) + (cls ? " of all parents" : " from " + std::to_string(n - 1));
    }
    // What the pieces cut, for --stats.
    std::string piecesof(int n) const {
        return cls ? "of the lattices of 2 to " + std::to_string(n - 1) + " elements grown for the class"
                   : "of the lattices of " + std::to_string(n - 1) + " elements";
    }
    std::string what() const {
        std::string s = cls ? "the " + lat::classprefix(cls) + " lattices" : "the lattices";
        for (size_t i = 0; i < properties.size(); ++i)
            s += std::string(i == 0 ? " that are " : " and ") + (properties[i].want ? "" : "not ") + properties[i].name;
        for (size_t i = 0; i < holds.size(); ++i) s += (i ? " and " : " in which ") + lat::print(holds[i]) + (i + 1 == holds.size() ? " holds" : "");
        for (size_t i = 0; i < fails.size(); ++i)
            s += std::string(i == 0 ? (holds.empty() ? " in which " : " and ") : " and ") + lat::print(fails[i]) + (i + 1 == fails.size() ? " fails" : "");
        return s;
    }
};

// The lattices of a selection by pieces of its last size: a class listing's
// pieces, or the full listing's pieces of parents. Levels below N are given
// to each as they are made (stored, every lattice of the size). The
// distributive class (alone or with others) is made whole from posets, its
// last size one piece (lattice/enumerate/distributive.h).
class SelectionSource {
public:
    SelectionSource(const LatticesOptions& o, const Selection& s, const std::function<void(const lat::Level&)>& each,
                    const lat::ProgressFn& progress)
        : n_(o.n) {
        if (s.cls & lat::classdistributive) {
            distributive_ = std::make_unique<lat::DistributiveLevels>(o.n, s.cls, o.threads, each, progress);
        } else if (s.cls) {
            classes_ = std::make_unique<lat::ClassLevels>(o.n, s.cls, o.threads, each, progress);
        } else if (o.n >= 3) {
            all_ = std::make_unique<lat::LastLevel>(o.n, o.threads, each, progress, 1);
        } else {
            lat::enumeratelevels(o.n, 1, true, [&](const lat::Level& l) {
                if (l.n < o.n) each(l);
                else small_ = l;
            });
        }
    }
    uint64_t pieces() const {
        return distributive_ ? distributive_->pieces() : classes_ ? classes_->pieces() : all_ ? all_->pieces() : 1;
    }
    uint64_t parents(uint64_t k) const {
        return distributive_ ? distributive_->parents(k) : classes_ ? classes_->parents(k) : all_ ? all_->parents(k) : 1;
    }
    // Every lattice of each piece, as listed (not filtered).
    std::vector<uint64_t> countaslisted(const std::vector<uint64_t>& batch) {
        if (distributive_) return distributive_->count(batch);
        if (classes_) return classes_->count(batch);
        if (all_) return all_->countaslisted(batch);
        std::vector<uint64_t> c;
        for (uint64_t k : batch) c.push_back(k == 0 ? 1 : 0);
        return c;
    }
    std::vector<lat::Level> list(const std::vector<uint64_t>& batch, const std::vector<uint64_t>& first,
                                 const std::function<void()>& tick = {}, double interval = 0.25) {
        if (distributive_) return distributive_->list(batch, first, tick, interval);
        if (classes_) return classes_->list(batch, first, tick, interval);
        if (all_) return all_->list(batch, first, tick, interval);
        std::vector<lat::Level> out;
        for (size_t i = 0; i < batch.size(); ++i) {
            lat::Level l = batch[i] == 0 ? small_ : lat::Level{n_, 0, true, {}, 0};
            l.first = first[i];
            out.push_back(std::move(l));
        }
        return out;
    }
    // The selected lattices of each piece: counted without building them
    // when only classes are asked for.
    std::vector<uint64_t> count(const Selection& s, const std::vector<uint64_t>& batch,
                                const std::function<void()>& tick, double interval) {
        if (!s.filters() && distributive_) return distributive_->count(batch, tick, interval);
        if (!s.filters() && classes_) return classes_->count(batch, tick, interval);
        std::vector<uint64_t> out;
        for (const lat::Level& l : list(batch, std::vector<uint64_t>(batch.size(), 0), tick, interval))
            out.push_back(s.countlevel(l, [&](uint64_t) {
                if (tick) tick();
            }));
        return out;
    }

private:
    int n_;
    std::unique_ptr<lat::DistributiveLevels> distributive_;
    std::unique_ptr<lat::ClassLevels> classes_;
    std::unique_ptr<lat::LastLevel> all_;
    lat::Level small_;
};

// The numbers of all lattices of 0 to 15 elements (this command's counts):
// the lattices a count or listing by laws without a class checks.
constexpr uint64_t latticesof[] = {0,     1,      1,      1,       2,        5,        15,       53,
                                   222,   1078,   5994,   37622,   262776,   2018305,  16873364, 152233518};
static_assert(std::size(latticesof) == maxidentities + 1);

// The laws' checks on the lattices of each size (size, number of
// lattices), counted before they start: refused or announced as latkit
// identity does.
void boundlaws(const Selection& s, const std::vector<std::pair<int, uint64_t>>& sizes) {
    if (!s.identities() || sizes.empty()) return;
    uint64_t needed = 0, lattices = 0;
    int lo = sizes.front().first, hi = lo;
    for (const auto& [n, k] : sizes) {
        needed = Selection::satadd(needed, Selection::satmul(k, s.assignments(n)));
        lattices += k;
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    const std::string of = lo == hi ? std::to_string(hi) : std::to_string(lo) + " to " + std::to_string(hi);
    boundassignments("lattices", needed,
                     assignmentswork(needed, s.variables() + " over " + plural(lattices, "lattice") + " of " + of +
                                                 " elements"));
}

// The sizes a run without a class checks: from min to N, or N alone (a
// part); the whole size N even for a part.
std::vector<std::pair<int, uint64_t>> allsizes(const LatticesOptions& o, int min) {
    std::vector<std::pair<int, uint64_t>> sizes;
    for (int n = o.part.empty() ? min : o.n; n <= o.n; ++n) sizes.emplace_back(n, latticesof[n]);
    return sizes;
}

// The sizes a class run checks, once the sizes below N are made: those held
// (the sizes below N from min on), and the class's lattices of N elements in
// the pieces of the part, counted first (a class count builds no lattice).
std::vector<std::pair<int, uint64_t>> classsizes(const LatticesOptions& o, const std::vector<lat::Level>& held,
                                                 SelectionSource& source, ProgressLine& progress) {
    std::vector<std::pair<int, uint64_t>> sizes;
    for (const lat::Level& l : held) sizes.emplace_back(l.n, l.count);
    int part = 0, parts = 1;
    if (!o.part.empty()) parsepart(o.part, part, parts);
    std::vector<uint64_t> todo;
    for (uint64_t k = static_cast<uint64_t>(part); k < source.pieces(); k += static_cast<uint64_t>(parts)) todo.push_back(k);
    uint64_t last = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t from = 0; from < todo.size(); from += piecebatch) {
        const std::vector<uint64_t> batch(todo.begin() + static_cast<std::ptrdiff_t>(from),
                                          todo.begin() + static_cast<std::ptrdiff_t>(std::min(todo.size(), from + piecebatch)));
        for (uint64_t c : source.countaslisted(batch)) last += c;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double done = static_cast<double>(from + batch.size()) / static_cast<double>(todo.size());
        progress.show(std::to_string(o.n) + " elements: " + plural(last, "lattice") + " to check the laws on", done, 0,
                      t * (1 - done) / done);
    }
    progress.clear();
    sizes.emplace_back(o.n, last);
    return sizes;
}

// The progress line of the laws checked on a size below N.
void showlaws(ProgressLine& progress, const Selection& s, const lat::Level& l, uint64_t checked) {
    progress.show(std::to_string(l.n) + " elements: the " + (s.identities() ? "laws" : "properties") + " checked on " +
                      withcommas(checked) + " of " +
                      plural(l.count, "lattice"),
                  static_cast<double>(checked) / static_cast<double>(l.count), 0, -1);
}

// The count of a selection, in parts, resumable and over MPI as the count
// of all lattices is, by the same pieces and checkpoint. The checkpoint is
// opened once the pieces are cut (the sizes below N made), under a run
// line that names their true number.
void countselected(const LatticesOptions& o, const Selection& s, int min, ProgressLine& progress) {
    int part = 0, parts = 1;
    if (!o.part.empty()) parsepart(o.part, part, parts);
    const bool writer = distributed::rank() == 0;
    if (!s.cls) boundlaws(s, allsizes(o, min));
    std::unique_ptr<platform::OutputFile> out;
    if (writer) out = std::make_unique<platform::OutputFile>(o.out);
    auto countlevel = [&](const lat::Level& l) {
        const uint64_t k = s.countlevel(l, [&](uint64_t checked) { showlaws(progress, s, l, checked); });
        progress.clear();
        out->line(std::to_string(l.n) + " " + std::to_string(k));
        out->flush();
    };
    // The laws on a class are checked once the assignments are counted,
    // when the class's lattices of every size are known.
    const bool later = s.cls && s.identities();
    std::vector<lat::Level> held;
    SelectionSource source(o, s, [&](const lat::Level& l) {
        if (writer && o.part.empty() && l.n >= min) {
            if (later) return held.push_back(l);
            progress.clear();
            countlevel(l);
        }
    }, writer ? progressof(progress) : lat::ProgressFn{});
    if (later && writer) {
        boundlaws(s, classsizes(o, held, source, progress));
        for (const lat::Level& l : held) countlevel(l);
        held.clear();
    }
    const std::string run = s.run(o.n, source.pieces()) + " part " + std::to_string(part) + "/" + std::to_string(parts);
    std::unique_ptr<Checkpoint> checkpoint;
    if (writer && !o.checkpoint.empty()) checkpoint = opencheckpoint(o, run);
    const PiecesCounted c = countpieces(
        o, run, source.pieces(), [&](uint64_t k) { return source.parents(k); }, checkpoint.get(),
        [&](const std::vector<uint64_t>& batch, const std::function<void()>& tick, double interval) {
            const std::vector<uint64_t> counts = source.count(s, batch, tick, interval);
            return std::vector<lat::Count128>(counts.begin(), counts.end());
        },
        progress);
    if (!writer) return;
    reportpieces(o, c, source.pieces(), s.piecesof(o.n));
    if (o.part.empty()) {
        out->line(std::to_string(o.n) + " " + std::to_string(c.count));
    } else {
        Part p;
        p.run = s.run(o.n, source.pieces());
        p.part = part;
        p.parts = parts;
        p.count = c.count;
        out->write(parttext(p));
    }
    out->commit();
}

// The listing of a selection (posets, table, json), whole or a part of the
// last size under the names of the whole listing.
void listselected(const LatticesOptions& o, const Selection& s, int min, ProgressLine& progress) {
    int part = 0, parts = 1;
    if (!o.part.empty()) parsepart(o.part, part, parts);
    std::vector<std::string> comments = {
        "Every one of " + s.what() + " with " + std::to_string(o.part.empty() ? min : o.n) + " to " + std::to_string(o.n) +
            " elements, each once up to isomorphism, in latkit's order" +
            (s.cls ? " of the class listing (" + lat::classprefix(s.cls) + "<n>_<i>)." : "."),
        std::string("Written by latkit ") + version + "."};
    if (!o.part.empty())
        comments.insert(comments.begin() + 1, "Part " + std::to_string(part) + " of " + std::to_string(parts) +
                                                  " of the last size: the pieces k with k mod " + std::to_string(parts) +
                                                  " = " + std::to_string(part) + ", named as in the whole listing.");
    if (!s.cls) boundlaws(s, allsizes(o, min));
    LatticeWriter writer(o, comments);
    auto add = [&](const lat::Level& l) {
        for (uint64_t i = 0; i < l.count; ++i) {
            if (platform::interrupted()) platform::endinterrupted();
            lat::Lattice x = s.lattice(l, i);
            if (s.pass(x)) writer.add(std::move(x));
        }
    };
    // The laws on a class are checked once the assignments are counted.
    const bool later = s.cls && s.identities();
    std::vector<lat::Level> held;
    SelectionSource source(o, s, [&](const lat::Level& l) {
        if (o.part.empty() && l.n >= min) {
            if (later) return held.push_back(l);
            progress.clear();
            add(l);
        }
    }, progressof(progress));
    if (later) {
        boundlaws(s, classsizes(o, held, source, progress));
        for (const lat::Level& l : held) add(l);
        held.clear();
    }
    std::vector<uint64_t> todo;
    for (uint64_t k = static_cast<uint64_t>(part); k < source.pieces(); k += static_cast<uint64_t>(parts)) todo.push_back(k);
    // The names of a part's lattices: the lattices listed in the pieces before.
    std::vector<uint64_t> first;
    if (!o.part.empty()) {
        const uint64_t counted = todo.empty() ? 0 : todo.back();
        first.assign(counted + 1, 0);
        for (uint64_t from = 0; from < counted; from += piecebatch) {
            std::vector<uint64_t> batch;
            for (uint64_t k = from; k < std::min<uint64_t>(counted, from + piecebatch); ++k) batch.push_back(k);
            const std::vector<uint64_t> counts = source.countaslisted(batch);
            for (size_t i = 0; i < batch.size(); ++i) first[batch[i] + 1] = first[batch[i]] + counts[i];
        }
    }
    uint64_t listed = 0;
    for (size_t from = 0; from < todo.size(); from += piecebatch) {
        const size_t to = std::min(todo.size(), from + piecebatch);
        const std::vector<uint64_t> batch(todo.begin() + static_cast<std::ptrdiff_t>(from),
                                          todo.begin() + static_cast<std::ptrdiff_t>(to));
        std::vector<uint64_t> firsts;
        for (uint64_t k : batch) firsts.push_back(o.part.empty() ? 0 : first[k]);
        for (lat::Level& l : source.list(batch, firsts)) {
            if (o.part.empty()) l.first = listed;
            listed += l.count;
            add(l);
        }
    }
    progress.clear();
    notelongposetfile(o, writer.finish());
}

// --first: the smallest lattice of the selection (by size, then in listing
// order), with the values of the variables where each --failing law fails.
struct Found {
    lat::Lattice l;
};

void firstselected(const LatticesOptions& o, const Selection& s, int min, ProgressLine& progress) {
    if (!s.cls) boundlaws(s, allsizes(o, min));
    std::optional<lat::Lattice> found;
    auto look = [&](const lat::Level& l) {
        if (l.n < min) return;
        for (uint64_t i = 0; i < l.count; ++i) {
            lat::Lattice x = s.lattice(l, i);
            if (s.pass(x)) throw Found{std::move(x)};
        }
    };
    try {
        SelectionSource source(o, s, look, progressof(progress));
        uint64_t listed = 0;
        for (uint64_t from = 0; from < source.pieces(); from += piecebatch) {
            std::vector<uint64_t> batch;
            for (uint64_t k = from; k < std::min<uint64_t>(source.pieces(), from + piecebatch); ++k) batch.push_back(k);
            for (lat::Level& l : source.list(batch, std::vector<uint64_t>(batch.size(), 0))) {
                l.first = listed;
                listed += l.count;
                look(l);
            }
        }
    } catch (Found& f) {
        found = std::move(f.l);
    }
    progress.clear();
    std::vector<std::string> report;
    if (!found) {
        report.push_back("none: no lattice with " + std::to_string(min) + " to " + std::to_string(o.n) + " elements is one of " + s.what());
    } else {
        const lat::Lattice& l = *found;
        report.push_back("first: " + l.name + ", " + std::to_string(l.n) + " elements, the smallest of " + s.what());
        std::string covers;
        for (const auto& [a, b] : lat::coveringpairs(l.up)) covers += (covers.empty() ? "" : " ") + l.names[a] + "-" + l.names[b];
        report.push_back("  covers: " + covers);
        for (const lat::Equation& e : s.fails) {
            const lat::IdentityResult r = lat::checkidentity(e, l);
            std::string values;
            for (size_t v = 0; v < e.vars.size(); ++v) values += (v ? ", " : "") + e.vars[v] + " = " + l.names[r.values[v]];
            report.push_back("  fails: " + lat::print(e) + " at " + values + " (left side " + l.names[r.left] +
                             ", right side " + l.names[r.right] + ")");
        }
        for (const lat::Equation& e : s.holds) report.push_back("  holds: " + lat::print(e));
        // Each property asked for, with the witness of each one it lacks.
        if (!s.properties.empty()) {
            const lat::AnyLattice any = lat::anylattice(l);
            for (const PropertyFilter& p : s.properties) {
                const lat::PropertyAnswer a = lat::decide(any, p.name);
                std::string line = std::string(p.want ? "  is: " : "  is not: ") + p.name;
                if (a.witness) line += " (" + lat::witnesstext(*a.witness, l.names) + ")";
                report.push_back(line);
            }
        }
    }
    if (o.format == "count") {
        platform::OutputFile out(o.out);
        for (const std::string& line : report) out.line(line);
        out.commit();
        return;
    }
    // The other formats: the lattice in the format, the report on standard error.
    LatticeWriter writer(o, {"The smallest of " + s.what() + " with " + std::to_string(min) + " to " + std::to_string(o.n) + " elements.",
                             std::string("Written by latkit ") + version + "."});
    if (found) writer.add(lat::Lattice(*found));
    writer.finish();
    for (const std::string& line : report) std::fprintf(stderr, "%s\n", line.c_str());
}

void runselected(const LatticesOptions& o, int min, ProgressLine& progress) {
    const Selection s(o);
    // The distributive class is made whole, one piece: nothing to share out or resume.
    if ((s.cls & lat::classdistributive) && (!o.part.empty() || !o.checkpoint.empty()))
        throw platform::AbnormalEnd(1, "--part and --checkpoint are not for --class distributive: its lattices are made "
                                       "whole from the posets of their join-irreducibles, in a minute for 24 elements");
    if (o.first) {
        if (distributed::active() && distributed::rank() != 0) return;
        return firstselected(o, s, min, progress);
    }
    if (o.format == "count") return countselected(o, s, min, progress);
    if (distributed::active() && distributed::rank() != 0) return;
    listselected(o, s, min, progress);
}

void run(LatticesOptions o) {
    check(o);
    const bool files = o.format != "count";
    const int min = o.hasmin ? o.min : o.format == "posets" || o.format == "table" ? 2 : 1;
    if (!o.hasperfile) o.perfile = 0;
    const int threads = o.threads;
    if (!files && o.n > 14 && !growsbyclass(o.classes))
        std::fprintf(stderr,
                     "latkit: counting the lattices of %d elements takes a while (15: about a minute of processor "
                     "time; 16: ten minutes; 17: an hour and a half and 20 GB of memory for the lattices of 15; 18: "
                     "about 20 hours and 100 GB)\n",
                     o.n);

    ProgressLine progress;
    if (o.selecting()) return runselected(o, min, progress);
    // From 4 elements on, the last size is counted by pieces of the
    // lattices two elements smaller, alone or shared (parts, checkpoints,
    // MPI): that holds the lattices of N - 2 elements in memory, not those
    // of N - 1, and is no slower.
    const bool shared = !o.part.empty() || !o.checkpoint.empty() || distributed::active();
    if (!files && (o.n >= 4 || (shared && o.n >= 3))) return countbypieces(o, min, progress);
    if (o.stats && (!distributed::active() || distributed::rank() == 0))
        std::fprintf(stderr, "pieces: none (the lattices of %d elements are counted whole)\n", o.n);
    if (distributed::active() && distributed::rank() != 0) return;
    if (files && !o.part.empty()) return listbypieces(o, progress);
    if (!files) {
        // Counts: a line per size as soon as it is known.
        platform::OutputFile out(o.out);
        lat::enumeratelevels(
            o.n, threads, false,
            [&](const lat::Level& level) {
                if (level.n < min) return;
                progress.clear();
                out.line(std::to_string(level.n) + " " + std::to_string(level.count));
                out.flush();
            },
            progressof(progress));
        progress.clear();
        out.commit();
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
        progressof(progress));
    progress.clear();
    notelongposetfile(o, writer.finish());
}

}  // namespace

void addlattices(CLI::App& app) {
    auto o = std::make_shared<LatticesOptions>();
    CLI::App* sub = app.add_subcommand(
        "lattices",
        "every lattice with M to N elements, each once up to isomorphism, named L<n>_<i> in latkit's order");
    sub->add_option("N", o->n, "the largest size (count: 1 to 18; posets, table: 2 to 13; json: 1 to 13; with --class: up to 32; with identities and no class: counts up to 15)")->required();
    CLI::Option* min = sub->add_option("--min", o->min, "the smallest size (default 1 for count, 2 for posets and table)");
    sub->add_option("--format", o->format,
                    "count (a line \"size number\" per size), posets (a poset file for Ordanik) or table "
                    "(the lattice table file Ordanik writes for it), or json (one JSON object a line per lattice: name, size, "
                    "elements, covers, join, meet)")
        ->check(CLI::IsMember({"count", "posets", "table", "json"}));
    CLI::Option* perfile = sub->add_option("--per-file", o->perfile,
                    "posets, table, json: files FILE-1.txt, FILE-2.txt, ... (.json for json) of K lattices each "
                    "(posets: K <= 20); a listing that ends well then removes the files FILE-K of an earlier "
                    "listing past its own last K");
    sub->add_option("-o,--output", o->out, "the output file (default: standard output)");
    addthreads(sub, o->threads);
    sub->add_option("--part", o->part,
                    "list or count only part R of M of the lattices of N elements (0 <= R < M): the parents (the "
                    "lattices of N - 1 elements; with --class, the lattices of 2 to N - 1 elements grown for the class) "
                    "are cut into 65536 pieces of consecutive parents (fewer when there are fewer parents: a class "
                    "or law count names the true number in its part files and checkpoint), and part R/M does the pieces k with k mod M = R; part R of M is "
                    "parts R and R + M of 2M. A count is written as a part file for latkit sum; a listing "
                    "(posets, table, json) has the lattices of its pieces in latkit's order, named as in the "
                    "whole listing");
    sub->add_option("--checkpoint", o->checkpoint,
                    "record each finished piece of the count of N elements in FILE (synced to disk); the same "
                    "command with the same FILE skips the pieces done and gives the total of an uninterrupted run");
    sub->add_option("--class", o->classes,
                    "only the lattices of a class (given more than once: of every class given): graded, "
                    "semimodular, lower-semimodular, modular, distributive or geometric are grown by levels, each "
                    "lattice from the one without its coatoms, so that branches outside the class end early, and "
                    "named <class><n>_<i> in the class listing's order; every other property of latkit describe "
                    "(complemented, join-semidistributive, bounded, planar, ...) and not-P for any property P "
                    "(the lattices without it) are tested on each lattice of the listing, which keeps its names");
    sub->add_option("--satisfying", o->satisfying,
                    "only the lattices in which the identity holds (terms as for latkit identity; more than once: all)");
    sub->add_option("--failing", o->failing, "only the lattices in which the identity fails (more than once: all fail)");
    sub->add_flag("--first", o->first,
                  "only the first lattice of the selection, the smallest (by size, then in the listing's order), "
                  "with the values of the variables where each --failing law fails");
    sub->add_flag("--stats", o->stats,
                  "a count by pieces (N of 4 or more, --part, --checkpoint or MPI; every count of a class or by "
                  "laws): also report on standard error its pieces, those of the part, those from the checkpoint, "
                  "its parents and its time");
    sub->callback([o, min, perfile] {
        o->hasmin = min->count() > 0;
        o->hasperfile = perfile->count() > 0;
        run(*o);
    });
}

}  // namespace latkit
