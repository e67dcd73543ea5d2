// latkit's one progress line: what a long run has done, its share of the
// whole, its rate and the time left, on one line of standard error
// rewritten in place, shown only when standard error is a terminal:
//
//     14 elements: 1,234,567 lattices, 42.0% done, 512,345/s, about 3 min 20 s left
//
// The time left is said only when it is known ("time left unknown"
// otherwise); durations are written "12 s", "3 min 20 s", "5 h 07 min" or
// "2.5 days".
#pragma once

#include <cstdint>
#include <string>

namespace latkit {

// 1234567 as "1,234,567".
std::string withcommas(uint64_t v);
// A count with its noun: "1 lattice", "0 lattices", "2,603 elements" (the
// plural adds an s).
std::string plural(uint64_t n, const std::string& noun);
// Seconds as "12 s", "3 min 20 s", "5 h 07 min", "2.5 days".
std::string duration(double seconds);

class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool on() const { return on_; }
    // what: "14 elements: 1,234 lattices"; share of the run done (0..1, or
    // negative when unknown); rate in units a second (unit: "lattices");
    // left: seconds, negative when unknown.
    void show(const std::string& what, double share, double rate, double left);
    void clear();

private:
    bool on_;
    bool shown_ = false;
};

}  // namespace latkit
