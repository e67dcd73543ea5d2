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

// The assignments of the variables that a check of identities tries, as
// latkit identity and latkit lattices bound them: a check of more than 10^11
// is refused (exit code 1) before it starts, one of more than 10^8 says how
// many on standard error first. assignmentswork() says how many and over
// what ("6,400,000,000,000 assignments (9 variables over 6,747 lattices)"),
// UINT64_MAX being "more than 18 · 10^18"; command begins the messages.
std::string assignmentswork(uint64_t needed, const std::string& over);
void boundassignments(const std::string& command, uint64_t needed, const std::string& work);

void addlattices(CLI::App& app);
void addsum(CLI::App& app);
void addvariety(CLI::App& app);
void addfree(CLI::App& app);
void addhasse(CLI::App& app);
void addidentity(CLI::App& app);
void addmember(CLI::App& app);
void adddescribe(CLI::App& app);

}  // namespace latkit
