// SIGINT and SIGTERM as a request to stop. Once catchinterrupts() has run,
// the first such signal only sets a flag: long computations look at it
// (the worker pool does), stop promptly, and the program ends cleanly with
// what it has, its temporaries removed, exit code 130 (SIGINT) or 143
// (SIGTERM). A second signal ends the process at once, after removing the
// temporaries of unfinished output files.
#pragma once

#include <atomic>

namespace platform {

void catchinterrupts();
// True once a stop was asked.
bool interrupted();
const std::atomic<bool>& interruptflag();
// 130 after SIGINT, 143 after SIGTERM (128 + the signal's number).
int interruptexitcode();
// Ends the run as interrupted: AbnormalEnd with that code.
[[noreturn]] void endinterrupted();
// Asks the stop as a signal would (for tests).
void requestinterrupt(int signal);

}  // namespace platform
