#include "latkit/distributed.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/abend.h"
#include "platform/interrupt.h"

#ifdef LATKIT_MPI
#include <mpi.h>
#endif

namespace latkit::distributed {


#ifdef LATKIT_MPI

namespace {

bool joined = false;
int myrank = 0, mysize = 1;
bool together = false;  // agree() found a mismatch: the processes end together

// The work of a job in runs: process r begins at the front of run r, a
// stretch of neighbouring pieces (they share most of their groups, which
// every process remembers in its own memory), and takes its batches from
// there in order. A process whose run is done takes over the back half of
// the longest run left, so that all end together while each still counts
// pieces that lie together.
class Runs {
public:
    Runs(size_t n, int processes) {
        for (int r = 0; r < processes; ++r)
            runs_.push_back({n * static_cast<size_t>(r) / static_cast<size_t>(processes),
                             n * static_cast<size_t>(r + 1) / static_cast<size_t>(processes)});
    }

    std::vector<uint64_t> take(const std::vector<uint64_t>& todo, int who, size_t most) {
        auto& mine = runs_[static_cast<size_t>(who)];
        if (mine.first >= mine.second) {
            size_t longest = 0;
            for (size_t r = 1; r < runs_.size(); ++r)
                if (runs_[r].second - runs_[r].first > runs_[longest].second - runs_[longest].first) longest = r;
            auto& other = runs_[longest];
            const size_t left = other.second - other.first;
            if (left == 0) return {};
            const size_t mid = other.first + left / 2;
            mine = {mid, other.second};
            other.second = mid;
        }
        // Batches large beside the time rank 0 takes to answer a request
        // (it answers between the steps of its own count), shrinking as the
        // run ends; a process's own run needs no small batches for balance.
        const size_t left = mine.second - mine.first;
        const size_t b = std::clamp<size_t>(left / 8, 1, 16 * std::max<size_t>(most, 1));
        std::vector<uint64_t> out(todo.begin() + static_cast<std::ptrdiff_t>(mine.first),
                                  todo.begin() + static_cast<std::ptrdiff_t>(mine.first + std::min(b, left)));
        mine.first += out.size();
        return out;
    }

private:
    std::vector<std::pair<size_t, size_t>> runs_;  // [first, second) of todo, per process
};

constexpr int request = 1;  // a process asks for work, with the counts of its last batch
constexpr int batch = 2;    // rank 0 hands out pieces (none: the work is done)

// Messages on their way. A send never waits for its receiver: rank 0
// answers requests between steps of its own count, and a blocking send to
// a process busy with a batch would hold it there (a process that is
// always busy would keep it from counting at all). Each buffer lives
// until its send is complete.
class Sends {
public:
    void send(std::vector<uint64_t> words, int to, int tag) {
        pending_.push_back({MPI_REQUEST_NULL, std::move(words)});
        Pending& p = pending_.back();
        MPI_Isend(p.words.data(), static_cast<int>(p.words.size()), MPI_UINT64_T, to, tag, MPI_COMM_WORLD,
                  &p.request);
        // Let go of those delivered.
        while (!pending_.empty()) {
            int done = 0;
            MPI_Test(&pending_.front().request, &done, MPI_STATUS_IGNORE);
            if (!done) break;
            pending_.pop_front();
        }
    }
    void finish() {
        for (Pending& p : pending_) MPI_Wait(&p.request, MPI_STATUS_IGNORE);
        pending_.clear();
    }

private:
    struct Pending {
        MPI_Request request;
        std::vector<uint64_t> words;
    };
    std::deque<Pending> pending_;  // a deque keeps each element in place
};

// Started by mpirun (Open MPI, or another launcher of the PMI family).
bool launched() {
    return std::getenv("OMPI_COMM_WORLD_SIZE") || std::getenv("PMI_SIZE") || std::getenv("PMIX_RANK");
}

}  // namespace

void start(int& argc, char**& argv) {
    if (!launched()) return;
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    joined = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &myrank);
    MPI_Comm_size(MPI_COMM_WORLD, &mysize);
}

void finish() {
    if (joined) MPI_Finalize();
    joined = false;
}

void abort(int code) {
    // After a mismatch found by agree() every process ends on its own.
    if (joined && mysize > 1 && !together) MPI_Abort(MPI_COMM_WORLD, code);
}

namespace {

uint64_t fnv64(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

void agree(const std::string& what, const std::string& line) {
    if (!active()) return;
    // The least and the greatest fingerprint at once (the greatest as the
    // least of the complements): equal when every process has the same.
    const uint64_t h = fnv64(line);
    uint64_t mine[2] = {h, ~h}, least[2] = {0, 0};
    MPI_Allreduce(mine, least, 2, MPI_UINT64_T, MPI_MIN, MPI_COMM_WORLD);
    if (least[0] == ~least[1]) return;
    // Rank 0 gathers the lines to say which differ.
    const int length = static_cast<int>(std::min<size_t>(line.size(), 4096));
    std::vector<int> lengths(static_cast<size_t>(mysize)), offsets(static_cast<size_t>(mysize));
    MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    int total = 0;
    for (int k = 0; k < mysize; ++k) {
        offsets[static_cast<size_t>(k)] = total;
        total += lengths[static_cast<size_t>(k)];
    }
    std::string all(static_cast<size_t>(myrank == 0 ? total : 0), ' ');
    MPI_Gatherv(line.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR, 0,
                MPI_COMM_WORLD);
    together = true;
    // Every process ends with exit code 1; rank 0 alone says why, before
    // any process ends (the launcher stops the others with a signal the
    // moment one ends, and after this none of them says a word of it).
    platform::quietsignals();
    if (myrank == 0) {
        auto lineof = [&](int k) {
            return all.substr(static_cast<size_t>(offsets[static_cast<size_t>(k)]),
                              static_cast<size_t>(lengths[static_cast<size_t>(k)]));
        };
        int other = 1;
        while (other < mysize && lineof(other) == lineof(0)) ++other;
        if (other == mysize) other = mysize - 1;  // equal as far as gathered (beyond 4096 bytes)
        std::string message = "the processes of this MPI job were given different " + what + ": rank 0 \"" +
                              lineof(0) + "\", rank " + std::to_string(other) + " \"" + lineof(other) +
                              "\" (each process must run the same command on the same inputs)";
        for (char& c : message)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "latkit: %s\n", message.c_str());
        std::fflush(stderr);
    }
    MPI_Barrier(MPI_COMM_WORLD);
    throw platform::AbnormalEnd(platform::badinput, "");
}

bool endingtogether() { return together; }

bool built() { return true; }
bool active() { return joined && mysize > 1; }
int rank() { return myrank; }
int size() { return mysize; }

std::string description() {
    char version[MPI_MAX_LIBRARY_VERSION_STRING];
    int length = 0;
    MPI_Get_library_version(version, &length);
    std::string v(version, static_cast<size_t>(length));
    if (const size_t cut = v.find_first_of(",\n"); cut != std::string::npos) v.resize(cut);
    return "MPI: " + v;
}


void sharepieces(const std::vector<uint64_t>& todo, const BatchCounter& countbatch,
                 const std::function<void(uint64_t piece, lat::Count128 count)>& done,
                 const std::function<void()>& tick, size_t maxbatch) {
    if (myrank != 0) {
        // Two requests stay outstanding, so that the next batch is here
        // before this one is counted: rank 0 answers only between steps of
        // its own count, and a process that waited for each answer would
        // idle that long every batch. Each request carries the counts of
        // the batch counted last (the first two carry none). Answers come
        // in the order of the requests; after the first empty one (the
        // work is done) every later answer is empty too, and the one still
        // outstanding is received before the process ends.
        std::vector<uint64_t> results;
        Sends sends;
        auto ask = [&] {
            sends.send(std::move(results), 0, request);
            results.clear();
        };
        auto receive = [] {
            MPI_Status st;
            MPI_Probe(0, batch, MPI_COMM_WORLD, &st);
            int n = 0;
            MPI_Get_count(&st, MPI_UINT64_T, &n);
            std::vector<uint64_t> pieces(static_cast<size_t>(n));
            MPI_Recv(pieces.data(), n, MPI_UINT64_T, 0, batch, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            return pieces;
        };
        // For the tests of a job that loses a process: this one dies
        // before it takes part (rank 0 may otherwise have counted all
        // before this one asks, on a short count).
        if (const char* k = std::getenv("LATKIT_TEST_KILL_RANK"); k && std::atoi(k) == myrank) std::raise(SIGKILL);
        ask();
        ask();
        for (;;) {
            const std::vector<uint64_t> pieces = receive();
            if (pieces.empty()) {
                receive();
                sends.finish();
                return;
            }
            const std::vector<lat::Count128> counts = countbatch(pieces, {});
            for (size_t k = 0; k < pieces.size(); ++k)
                results.insert(results.end(), {pieces[k], static_cast<uint64_t>(counts[k]),
                                               static_cast<uint64_t>(counts[k] >> 64)});
            ask();
        }
    }
    Runs runs(todo.size(), joined ? mysize : 1);
    Sends answers;
    // Empty answers still to send: two to every other process (see above).
    int working = 2 * (mysize - 1);
    auto take = [&](int who) { return runs.take(todo, who, maxbatch); };
    // Answers one waiting request; false when none waits (or, with wait,
    // after blocking for one).
    auto answer = [&](bool wait) {
        int flag = 0;
        MPI_Status st;
        if (wait)
            MPI_Probe(MPI_ANY_SOURCE, request, MPI_COMM_WORLD, &st), flag = 1;
        else
            MPI_Iprobe(MPI_ANY_SOURCE, request, MPI_COMM_WORLD, &flag, &st);
        if (!flag) return false;
        int n = 0;
        MPI_Get_count(&st, MPI_UINT64_T, &n);
        std::vector<uint64_t> results(static_cast<size_t>(n));
        MPI_Recv(results.data(), n, MPI_UINT64_T, st.MPI_SOURCE, request, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        // Each result is three words: the piece, the low and the high half of its count.
        for (size_t k = 0; k + 2 < results.size(); k += 3)
            done(results[k], results[k + 1] | static_cast<lat::Count128>(results[k + 2]) << 64);
        std::vector<uint64_t> out = take(st.MPI_SOURCE);
        if (out.empty()) --working;
        answers.send(std::move(out), st.MPI_SOURCE, batch);
        return true;
    };
    const std::function<void()> serve = [&] {
        while (working > 0 && answer(false)) {
        }
        if (tick) tick();
    };
    for (;;) {
        const std::vector<uint64_t> mine = take(0);
        if (mine.empty()) break;
        const std::vector<lat::Count128> counts = countbatch(mine, serve);
        for (size_t k = 0; k < mine.size(); ++k) done(mine[k], counts[k]);
        serve();
    }
    while (working > 0) answer(true);
    answers.finish();
}

#else

namespace {

// A batch for one process: batches shrink as the work runs out, so that
// all processes end together.
std::vector<uint64_t> takebatch(const std::vector<uint64_t>& todo, size_t& next, int processes, size_t most) {
    const size_t left = todo.size() - next;
    const size_t b = std::clamp<size_t>(left / (static_cast<size_t>(processes) * 16), 1, std::max<size_t>(most, 1));
    std::vector<uint64_t> out(todo.begin() + static_cast<std::ptrdiff_t>(next),
                              todo.begin() + static_cast<std::ptrdiff_t>(next + std::min(b, left)));
    next += out.size();
    return out;
}

}  // namespace

void start(int&, char**&) {}
void finish() {}
void agree(const std::string&, const std::string&) {}
bool endingtogether() { return false; }
void abort(int) {}
bool built() { return false; }
bool active() { return false; }
int rank() { return 0; }
int size() { return 1; }
std::string description() { return "no MPI (built without Open MPI)"; }

void sharepieces(const std::vector<uint64_t>& todo, const BatchCounter& countbatch,
                 const std::function<void(uint64_t piece, lat::Count128 count)>& done,
                 const std::function<void()>& tick, size_t maxbatch) {
    size_t next = 0;
    while (next < todo.size()) {
        const std::vector<uint64_t> mine = takebatch(todo, next, 1, maxbatch);
        const std::vector<lat::Count128> counts = countbatch(mine, tick);
        for (size_t k = 0; k < mine.size(); ++k) done(mine[k], counts[k]);
        if (tick) tick();
    }
}

#endif

}  // namespace latkit::distributed
