/*
 * Registers a "variety" subcommand that has no options or callback.
 */
#include "latkit/commands.h"

namespace latkit {

void addvariety(CLI::App& app) { app.add_subcommand("variety", "(not yet available)"); }

}  // namespace latkit
