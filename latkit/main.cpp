// latkit: enumerates lattices, writes the inputs for the free lattice of a
// variety, counts free lattices through pairs of factors, draws Hasse
// diagrams. Each subcommand lives in a file of its own.
#include <cstdio>
#include <exception>
#include <new>

#include "lattice/files.h"
#include "latkit/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"latkit: lattices, varieties and their free lattices on three generators"};
    app.set_version_flag("--version", std::string("latkit ") + latkit::version);
    app.require_subcommand(1);
    latkit::addlattices(app);
    latkit::addvariety(app);
    latkit::addfree(app);
    latkit::addhasse(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        std::fprintf(stderr, "latkit: %s\nRun with --help for more information.\n", e.what());
        return 1;
    } catch (const latkit::Failure& e) {
        std::fprintf(stderr, "latkit: %s\n", e.what());
        return e.code;
    } catch (const lat::FileError& e) {
        std::fprintf(stderr, "latkit: %s\n", e.what());
        return e.code;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "latkit: out of memory\n");
        return 3;
    }
    return 0;
}
