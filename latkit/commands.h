// latkit's subcommands: each file adds one to the command line and runs it.
#pragma once

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>

namespace latkit {

constexpr const char* version = "1.0";

// A failure that ends a latkit run: one line on standard error and the exit
// code (1 for bad input, 2 for a file that cannot be read or written).
struct Failure : std::runtime_error {
    Failure(const std::string& message, int c) : std::runtime_error(message), code(c) {}
    int code;
};

void addlattices(CLI::App& app);
void addvariety(CLI::App& app);
void addfree(CLI::App& app);
void addhasse(CLI::App& app);
void addidentity(CLI::App& app);
void addmember(CLI::App& app);

}  // namespace latkit
