// The platform layer (platform/): what all three programs stand on, below
// every other folder: text files with any line end (textfile.h), the
// console (console.h), the clock (clock.h), checked 32-bit arithmetic
// (checked.h) and number conversion (numconv.h), the error stop and the
// file-name prompt of varnel and Ordanik (errorstop.h, prompt.h), the one
// exception type with an exit code (this file), the one way to write an
// output file (outputfile.h) and SIGINT/SIGTERM as a request to stop
// (interrupt.h). It relies on the C++ and POSIX libraries only and knows
// nothing of lattices.
//
// Abnormal ends of a run: the one exception type of the lattice tools that
// carries an exit code. varnel and Ordanik end so on a number conversion
// failure, a 32-bit overflow or an I/O failure (their codes); the lattice
// library and latkit on bad input (code 1), a file that cannot be read or
// written (code 2) and the other ends latkit documents. They are thrown as
// exceptions so that readers stay testable; guardedmain (varnel, Ordanik)
// and latkit's main turn them into one line on standard error and the exit
// code.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace platform {

struct AbnormalEnd : std::exception {
    AbnormalEnd(int code, std::string text) : exitcode(code), message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }
    int exitcode;
    std::string message;  // one line for standard error, without line end
};

// The exit codes of the lattice library's ends.
constexpr int badinput = 1;   // a file or an option that cannot be used as it is
constexpr int fileerror = 2;  // a file that cannot be read or written

[[noreturn]] inline void badinputend(const std::string& message) { throw AbnormalEnd(badinput, message); }
[[noreturn]] inline void fileend(const std::string& message) { throw AbnormalEnd(fileerror, message); }

[[noreturn]] void conversionfailure(const std::string& text);
[[noreturn]] void overflowfailure();
[[noreturn]] void iofailure(const std::string& name, const std::string& reason);
[[noreturn]] void iofailureerrno(const std::string& name, int err);

// Runs body and turns an AbnormalEnd (and running out of memory) into its
// message on standard error and its exit code.
int guardedmain(const std::function<int()>& body);

}  // namespace platform
