// The file-name prompt of both programs, and the orderly early end of a run
// that it (or the help screen behind it) may call for.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/textfile.h"

namespace platform {

// An orderly end of the run with an exit code, without an error stop: after
// the help screen (0), or when no file name is given at a prompt (1).
struct EndRun {
    int exitcode;
};

// Opens file under name. When that fails, asks on the console with prompt
// until an answer opens, and name becomes that answer. An empty answer asks
// again; the answer "help" calls help, which shows the help screen and ends
// the run; a name that does not open is answered with "This file does not
// exist!" and the bell. When the console input is at its end, "No file name
// was given." ends the run with exit code 1.
void openinput(Console& con, InFile& file, std::string& name, std::string_view prompt,
               const std::function<void()>& help);

}  // namespace platform
