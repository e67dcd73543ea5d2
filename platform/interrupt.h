// SIGINT and SIGTERM as a request to stop. Once catchinterrupts() has run,
// a signal that comes while a computation that looks at the stop flag is
// running (one that holds a Cooperative: the worker pool does) only sets
// the flag: the computation stops promptly, and the program ends cleanly
// with what it has, its temporaries removed, exit code 130 (SIGINT) or 143
// (SIGTERM). A signal at any other moment (reading, writing, drawing), and a
// second signal, end the process at once with that code, after removing the
// temporaries of unfinished output files and saying so on standard error
// ("stopped by a signal", and "unfinished output files removed" when there
// were some).
#pragma once

#include <atomic>

namespace platform {

// program: the name that begins the line written on standard error.
void catchinterrupts(const char* program);
// From now on a signal that ends the run at once writes nothing: for a
// process of an MPI job that ends with its job after rank 0 said why (the
// launcher then stops the others with a signal of its own).
void quietsignals();

// Held by code that looks at the stop flag while it runs.
class Cooperative {
public:
    Cooperative();
    ~Cooperative();
    Cooperative(const Cooperative&) = delete;
    Cooperative& operator=(const Cooperative&) = delete;
};
// True once a stop was asked.
bool interrupted();
const std::atomic<bool>& interruptflag();
// 130 after SIGINT, 143 after SIGTERM (128 + the signal's number).
int interruptexitcode();
// Ends the run as interrupted: AbnormalEnd with that code.
[[noreturn]] void endinterrupted();
// Held around a step that must not be cut in two (the renames that put
// several files in place together): SIGINT and SIGTERM that come meanwhile
// wait, and take effect when the hold ends.
class HoldSignals {
public:
    HoldSignals();
    ~HoldSignals();
    HoldSignals(const HoldSignals&) = delete;
    HoldSignals& operator=(const HoldSignals&) = delete;
};
// Asks the stop as a signal would (for tests).
void requestinterrupt(int signal);

}  // namespace platform
