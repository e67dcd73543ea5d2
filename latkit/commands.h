// latkit's subcommands: each file adds one to the command line and runs it.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "lattice/core/lattice.h"

#include "platform/abend.h"

namespace latkit {

constexpr const char* version = "1.0";

// The most threads an option may ask for.
constexpr int maxthreads = 1024;

// The --threads option of a subcommand, the same everywhere: 1 to
// maxthreads, one per core when not given (threads is set to that default
// here, once).
CLI::Option* addthreads(CLI::App* sub, int& threads);

// K, the lattices a command works on: those of lattice table files (two of
// one name are refused), or every lattice with at most upto elements (none
// when a signal stopped their making: the caller looks at
// platform::interrupted()).
std::vector<lat::Lattice> latticeset(const std::vector<std::string>& files, int upto, int threads);
// "every lattice with at most N elements", or the names of K's lattices.
std::string latticesetname(const std::vector<lat::Lattice>& K, int upto);

void addlattices(CLI::App& app);
void addsum(CLI::App& app);
void addvariety(CLI::App& app);
void addfree(CLI::App& app);
void addhasse(CLI::App& app);
void addidentity(CLI::App& app);
void addmember(CLI::App& app);
void adddescribe(CLI::App& app);

}  // namespace latkit
