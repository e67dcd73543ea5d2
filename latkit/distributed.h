// Counts shared among the processes of an MPI job (mpirun -n P latkit ...).
//
// The work is a list of pieces (the same on every process). Rank 0 hands
// out batches of pieces on request and counts batches of its own between
// requests (it answers them from its progress tick, so every call into MPI
// is on the main thread of each process); a process that finishes early
// asks for more, so the load balances itself. Each process counts its
// batches on its own threads. The counts come back to rank 0 with the next
// request; rank 0 records them (a checkpoint) and adds them up, and only
// rank 0 prints. When any process fails, the whole job is ended with that
// exit code (MPI_Abort): no total is printed from a run that lost work.
//
// Without MPI (a build without Open MPI's development files, or a run not
// started by mpirun) there is one process and these do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lattice/free/bigcount.h"

namespace latkit::distributed {

// Joins the MPI job when the program was started by mpirun.
void start(int& argc, char**& argv);
void finish();
// Ends every process of the job with this exit code (after a failure).
void abort(int code);

// The start-up check of a job: every process describes what it is about to
// do in one line (the command line, less --threads, which may differ from
// machine to machine; the run line of a count, which names its inputs by a
// fingerprint), and the job goes on only when the lines of all processes
// are equal. On a mismatch every process ends with exit code 1, rank 0 with
// one message naming the first process that differs and both lines, the
// others without a word (an AbnormalEnd with no message). what names the
// lines in the message ("command lines", "runs"). Every process of the job
// must call it at the same point; outside a job it does nothing.
void agree(const std::string& what, const std::string& line);
// True after agree() ended the job on a mismatch: the processes end
// together, with no MPI_Abort.
bool endingtogether();

bool built();   // compiled with MPI
bool active();  // in a job of two processes or more
int rank();
int size();
std::string description();  // for --version: "MPI (Open MPI ...)" or "no MPI"

// Counts the pieces todo (rank 0's list; the others' is not read) across
// the job, in batches. countbatch counts a batch on this process, calling
// its tick argument from the calling thread meanwhile (a count of 128
// bits a piece). On rank 0 (and in a
// run of one process), done(piece, count) is called for every piece
// counted anywhere, and tick() a few times a second (a checkpoint's sync,
// the progress line of the whole run).
// Batches hold at most maxbatch pieces.
using BatchCounter = std::function<std::vector<lat::Count128>(const std::vector<uint64_t>& batch,
                                                              const std::function<void()>& tick)>;
void sharepieces(const std::vector<uint64_t>& todo, const BatchCounter& countbatch,
                 const std::function<void(uint64_t piece, lat::Count128 count)>& done,
                 const std::function<void()>& tick, size_t maxbatch = 256);

}  // namespace latkit::distributed
