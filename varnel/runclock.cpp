// The run clock: stamp 1 (start, taken again after the prompts) and stamp 2
// (end), their dated lines, and the time elapsed between them.
#include <cstdio>
#include <string>

#include "varnel.h"

namespace varnel {

namespace {
// Days per month, indexed by month from 1, with February at 28; elapsedline borrows the start
// month's length from it.
const int monthdays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
std::string n(int v) { return std::to_string(v); }
}  // namespace

void recordtime(Varnel& v, int i) {
    v.clock.stamps[i] = platform::localnow();
}

std::string starttext(const platform::Stamp& s) {
    return n(s.month) + n(s.day) + "_" + n(s.hour) + "-" + n(s.hour) + "__" + n(s.minute) + "-" + n(s.second) +
           "--" + n(s.millisecond);
}

std::string stampline(const platform::Stamp& s, const std::string& label) {
    std::string line(" ");
    // At most 33 characters of the label are kept.
    line.append(label, 0, 33);
    line += " (DD/MM/YY:) " + n(s.day) + "/" + n(s.month) + "/" + n(s.year);
    line += ", at " + n(s.hour) + ":" + n(s.minute) + ":" + n(s.second) + ":" + n(s.millisecond);
    return line;
}

std::string elapsedline(const platform::Stamp& a, const platform::Stamp& b) {
    // Subtracts field by field, then borrows from the next larger unit: from 10:00:59.900 to
    // 10:01:00.100, ms -800 becomes 200 and sec becomes -60, then 0, leaving 0 minutes and 0.200
    // seconds.
    int ms = b.millisecond - a.millisecond, sec = b.second - a.second, min = b.minute - a.minute;
    int hour = b.hour - a.hour, day = b.day - a.day;
    if (ms < 0) ms += 1000, sec -= 1;
    if (sec < 0) sec += 60, min -= 1;
    if (min < 0) min += 60, hour -= 1;
    if (hour < 0) hour += 24, day -= 1;
    // A negative day count takes on the number of days in the start stamp's month.
    if (day < 0 && a.month >= 1 && a.month <= 12) day += monthdays[a.month];
    char msbuf[8];
    // Three digits with leading zeros, so 5 ms prints as .005.
    std::snprintf(msbuf, sizeof msbuf, "%03d", ms);
    return "  " + n(day) + " day(s) + " + n(hour) + " hour(s) + " + n(min) + " minute(s) + " + n(sec) + "." + msbuf +
           " second(s).";
}

void prnttime(Varnel& v, int i, const std::string& label) {
    std::string line = stampline(v.clock.stamps[i], label);
    v.rep.fileline(line);
    v.rep.conline(line);
}

// Both stamps 1 and 2 must be recorded by recordtime before this is called.
void prntelapsed(Varnel& v) {
    const std::string head = "Assuming that it is shorter than four weeks, the time elapsed is: ";
    v.rep.conline(head);
    v.rep.fileline(head);
    std::string line = elapsedline(v.clock.stamps[1], v.clock.stamps[2]);
    v.rep.conline(line);
    v.rep.fileline(line);
}

}  // namespace varnel
