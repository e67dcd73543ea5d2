// The error stop: every data error of a run ends here. Readers and checks
// throw it; each program's driver catches it, shows it on the console and at
// the end of the file the run writes, waits for Enter and ends the run with
// exit code 1.
#pragma once

#include <cstddef>
#include <string>

#include "platform/console.h"
#include "platform/textfile.h"

namespace platform {

// The longest message an error stop shows.
constexpr size_t maxstopmessage = 255;

struct ErrorStop {
    std::string message;  // at most maxstopmessage characters
};

// Throws the error stop with message cut to maxstopmessage characters.
[[noreturn]] void errorstop(std::string message);

// The error-stop display: the bell line and the two error lines on the
// console, the same two lines at the end of file when it is open, then the
// prompt to quit and its pause.
void showerrorstop(Console& con, OutFile& file, const std::string& message);

}  // namespace platform
