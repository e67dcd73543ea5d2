// latkit's subcommands: each file adds one to the command line and runs it.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "platform/abend.h"

namespace latkit {

constexpr const char* version = "1.0";

void addlattices(CLI::App& app);
void addvariety(CLI::App& app);
void addfree(CLI::App& app);
void addhasse(CLI::App& app);

}  // namespace latkit
