/*
 * Turns SIGINT and SIGTERM into a polled stop flag or an immediate exit, with the handler touching
 * only atomics and prebuilt buffers. catchinterrupts builds both messages and installs onsignal.
 * While a Cooperative lives, a first signal only sets stopasked and stopsignal, which interrupted
 * and endinterrupted read. While a HoldSignals lives, the signal waits in heldsignal until the
 * last hold ends and raises it.
 */
#include "platform/interrupt.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/abend.h"
#include "platform/outputfile.h"

namespace platform {

namespace {

std::atomic<bool> stopasked{false};
std::atomic<int> stopsignal{0};
std::atomic<int> cooperating{0};
// The lines written when a signal ends the run at once: with and without
// unfinished output files to remove.
char endline[128], plainline[128];
size_t endlength = 0, plainlength = 0;

std::atomic<int> holding{0};
std::atomic<int> heldsignal{0};

extern "C" void onsignal(int sig) {
    if (holding.load() > 0) {
        heldsignal.store(sig);
        return;
    }
    // exchange returns the old flag, so a second signal exits at once even while a computation is
    // cooperating.
    if (stopasked.exchange(true) || cooperating.load() == 0) {
        // Nothing looks at the flag, or this is the second stop: at once.
        const bool removed = removetemporaries() > 0;
        const size_t length = removed ? endlength : plainlength;
        if (length > 0) {
            const ssize_t ignored = ::write(2, removed ? endline : plainline, length);
            (void)ignored;
        }
        // _exit skips destructors and atexit handlers; the code is 128 + sig, so SIGINT (2) gives
        // 130.
        _exit(128 + sig);
    }
    stopsignal.store(sig);
}

}  // namespace

HoldSignals::HoldSignals() { holding.fetch_add(1); }
HoldSignals::~HoldSignals() {
    // fetch_sub returns the old count, so only the hold that drops it from 1 to 0 raises again;
    // when two signals come during a hold, the later one overwrites the earlier.
    if (holding.fetch_sub(1) == 1)
        if (const int sig = heldsignal.exchange(0); sig != 0) std::raise(sig);
}

Cooperative::Cooperative() { cooperating.fetch_add(1); }
Cooperative::~Cooperative() { cooperating.fetch_sub(1); }

void catchinterrupts(const char* program) {
    const std::string text = std::string(program) + ": stopped by a signal; unfinished output files removed\n";
    // Cut to 128 bytes, so a long program name shortens the line.
    endlength = std::min(text.size(), sizeof endline);
    std::memcpy(endline, text.data(), endlength);
    const std::string plain = std::string(program) + ": stopped by a signal\n";
    plainlength = std::min(plain.size(), sizeof plainline);
    std::memcpy(plainline, plain.data(), plainlength);
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void quietsignals() {
    endlength = 0;
    plainlength = 0;
}

bool interrupted() { return stopasked.load(std::memory_order_relaxed); }
const std::atomic<bool>& interruptflag() { return stopasked; }

int interruptexitcode() {
    const int sig = stopsignal.load();
    return 128 + (sig ? sig : SIGINT);
}

void endinterrupted() {
    throw AbnormalEnd(interruptexitcode(),
                      interruptexitcode() == 128 + SIGTERM ? "terminated (SIGTERM)" : "interrupted (SIGINT)");
}

void requestinterrupt(int signal) {
    stopsignal.store(signal);
    stopasked.store(true);
}

}  // namespace platform
