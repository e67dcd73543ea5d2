#include "latkit/commands.h"

namespace latkit {

void addhasse(CLI::App& app) { app.add_subcommand("hasse", "(not yet available)"); }

}  // namespace latkit
