#include "platform/interrupt.h"

#include <unistd.h>

#include <csignal>

#include "platform/abend.h"
#include "platform/outputfile.h"

namespace platform {

namespace {

std::atomic<bool> stopasked{false};
std::atomic<int> stopsignal{0};

extern "C" void onsignal(int sig) {
    if (stopasked.exchange(true)) {
        // The second stop: at once.
        removetemporaries();
        _exit(128 + sig);
    }
    stopsignal.store(sig);
}

}  // namespace

void catchinterrupts() {
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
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
