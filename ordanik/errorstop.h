// The error stop: every data error of a run ends here. Readers and checks
// throw it (platform/errorstop.h, the same for both programs); the driver
// catches it, writes the error lines to the console and the report file,
// pauses and ends the run with exit code 1.
#pragma once

#include "platform/errorstop.h"

namespace ordanik {

using platform::ErrorStop;
using platform::errorstop;

}  // namespace ordanik
