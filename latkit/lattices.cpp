#include "latkit/commands.h"

namespace latkit {

void addlattices(CLI::App& app) { app.add_subcommand("lattices", "(not yet available)"); }

}  // namespace latkit
