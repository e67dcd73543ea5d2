// latkit: enumerates lattices, writes the inputs for the free lattice of a
// variety, counts free lattices through pairs of factors, draws Hasse
// diagrams. Each subcommand lives in a file of its own.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "lattice/files.h"
#include "latkit/commands.h"

namespace {

// One line on standard error.
int fail(std::string message, int code) {
    for (char& c : message)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "latkit: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output is a write failure (exit code 2), not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"latkit: lattices, varieties and their free lattices on three generators"};
    app.set_version_flag("--version", std::string("latkit ") + latkit::version);
    app.require_subcommand(1);
    latkit::addlattices(app);
    latkit::addvariety(app);
    latkit::addfree(app);
    latkit::addhasse(app);
    latkit::addidentity(app);
    latkit::addmember(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return fail(std::string(e.what()) + " (see --help)", 1);
    } catch (const latkit::Failure& e) {
        return fail(e.what(), e.code);
    } catch (const lat::FileError& e) {
        return fail(e.what(), e.code);
    } catch (const std::bad_alloc&) {
        return fail("out of memory", 3);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("cannot write to standard output", 2);
    return 0;
}
