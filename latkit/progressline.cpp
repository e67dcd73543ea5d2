/*
 * Formats counts and durations and draws one progress line on standard error that rewrites itself
 * in place. The constructor decides whether standard error is a terminal. show draws only then and
 * records that it drew, so clear, which the destructor also calls, erases only a line that was
 * shown.
 */
#include "latkit/progressline.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace latkit {

std::string withcommas(uint64_t v) {
    std::string s = std::to_string(v);
    // Inserts a comma every three digits from the right: "1234567" gets one at index 4, then at
    // index 1, giving "1,234,567".
    for (int k = static_cast<int>(s.size()) - 3; k > 0; k -= 3) s.insert(static_cast<size_t>(k), ",");
    return s;
}

std::string plural(uint64_t n, const std::string& noun) { return withcommas(n) + " " + noun + (n == 1 ? "" : "s"); }

std::string duration(double s) {
    char text[64];
    if (!std::isfinite(s) || s < 0) return "unknown";
    if (s >= 172800) {
        std::snprintf(text, sizeof text, "%.1f days", s / 86400);
        return text;
    }
    // Rounds to whole seconds, so 199.6 becomes 200 and prints "3 min 20 s".
    const long k = static_cast<long>(s + 0.5);
    if (k < 60)
        std::snprintf(text, sizeof text, "%ld s", k);
    else if (k < 3600)
        std::snprintf(text, sizeof text, "%ld min %02ld s", k / 60, k % 60);
    else
        std::snprintf(text, sizeof text, "%ld h %02ld min", k / 3600, k / 60 % 60);
    return text;
}

ProgressLine::ProgressLine() : on_(isatty(STDERR_FILENO) != 0) {}

void ProgressLine::show(const std::string& what, double share, double rate, double left) {
    if (!on_) return;
    // A carriage return plus the ANSI erase-line sequence makes each call overwrite the previous
    // line.
    std::string text = "\r\033[K" + what;
    char buf[64];
    if (share >= 0) {
        std::snprintf(buf, sizeof buf, ", %.1f%% done", 100 * share);
        text += buf;
    }
    if (rate > 0) {
        text += ", " + withcommas(static_cast<uint64_t>(rate)) + "/s";
    }
    text += left >= 0 && std::isfinite(left) ? ", about " + duration(left) + " left" : ", time left unknown";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::clear() {
    if (on_ && shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

}  // namespace latkit
