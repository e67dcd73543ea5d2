/*
 * Registers the free subcommand with only a description, attaching no options or action.
 */
#include "latkit/commands.h"

namespace latkit {

void addfree(CLI::App& app) { app.add_subcommand("free", "(not yet available)"); }

}  // namespace latkit
