// latkit: enumerates lattices, writes the inputs for the free lattice of a
// variety, counts free lattices through pairs of factors, draws Hasse
// diagrams. Each subcommand lives in a file of its own.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <string>

#include "formats/tablefile.h"
#include "lattice/equations/variety.h"
#include "lattice/core/workerpool.h"
#include "latkit/commands.h"
#include "latkit/distributed.h"
#include "latkit/progressline.h"
#include "platform/abend.h"
#include "platform/interrupt.h"
#include "platform/outputfile.h"

namespace latkit {

CLI::Option* addthreads(CLI::App* sub, int& threads) {
    threads = lat::defaultthreads();
    return sub->add_option("--threads", threads, "threads to work with (default: one per core, here " +
                                                      std::to_string(threads) + ")")
        ->check(CLI::Range(1, maxthreads));
}

std::vector<lat::Lattice> latticeset(const std::vector<std::string>& files, int upto, int threads) {
    if (upto > 0) {
        // A stop while the lattices are made (the enumeration ends with the
        // stop) leaves K empty: the caller sees platform::interrupted() and
        // ends with what it has, its JSON too.
        try {
            return lat::latticesupto(upto, threads);
        } catch (const platform::AbnormalEnd&) {
            if (!platform::interrupted()) throw;
            return {};
        }
    }
    std::vector<lat::Lattice> K;
    std::map<std::string, std::string> from;  // lattice name -> its file
    for (const auto& f : files)
        for (auto& l : lat::readtablefile(f)) {
            if (auto [at, fresh] = from.emplace(l.name, f); !fresh)
                platform::badinputend(f + ": two lattices are named " + l.name + " (the other in " + at->second + ")");
            K.push_back(std::move(l));
        }
    return K;
}

std::string latticesetname(const std::vector<lat::Lattice>& K, int upto) {
    if (upto > 0) return "every lattice with at most " + plural(static_cast<uint64_t>(upto), "element");
    std::string what;
    for (const auto& l : K) what += (what.empty() ? "" : ", ") + l.name;
    return what;
}

}  // namespace latkit

namespace {

// Numbers on the command line are decimal: digits (a sign, and for
// fractions a point and an exponent), nothing else. CLI11 itself would
// also take 0x4, 0b100 and 0o4, and says "not in range" of a word.
bool isdecimal(const std::string& s, bool fraction) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (fraction && c == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits) return false;
    if (fraction && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == from) return false;
    }
    return i == s.size();
}

// An unsigned value: digits (a "+" before them at most) that make a number
// of at most 2^64 - 1. CLI11 would read "-5" as 2^64 - 5 and take every
// number past 2^64 - 1 as the same one.
bool isunsigned64(const std::string& s) {
    if (!isdecimal(s, false) || s[0] == '-') return false;
    std::string digits = s.substr(s[0] == '+' ? 1 : 0);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    const std::string most = "18446744073709551615";
    return digits.size() < most.size() || (digits.size() == most.size() && digits <= most);
}

// A whole number in decimal digits without its leading zeros (and "+"):
// CLI11 would read "010" as octal 8.
void withoutleadingzeros(std::string& v) {
    const size_t sign = v[0] == '-' || v[0] == '+' ? 1 : 0;
    v.erase(sign, std::min(v.find_first_not_of('0', sign), v.size() - 1) - sign);
    if (v[0] == '+') v.erase(0, 1);
}

// Puts the check of decimal numbers before every other check of each
// numeric option of app and its subcommands.
void decimalonly(CLI::App* app) {
    for (CLI::Option* o : app->get_options()) {
        // "INT", or "INT:INT in [3 - 16]" with the descriptions of its checks.
        const std::string name = o->get_type_name();
        const std::string type = name.substr(0, name.find(':'));
        const bool whole = type == "INT" || type == "UINT", fraction = type == "FLOAT";
        if (!whole && !fraction) continue;
        if (type == "UINT") {
            o->transform(CLI::Validator(
                [](std::string& v) -> std::string {
                    if (isunsigned64(v)) {
                        withoutleadingzeros(v);
                        return "";
                    }
                    return "\"" + v + "\" is not a whole number from 0 to 2^64 - 1 (18446744073709551615) in decimal "
                           "digits";
                },
                ""));
            continue;
        }
        o->transform(CLI::Validator(
            [whole](std::string& v) -> std::string {
                if (isdecimal(v, !whole)) {
                    if (whole) withoutleadingzeros(v);
                    return "";
                }
                return "\"" + v + "\" is not a " + (whole ? "whole " : "") + "number in decimal digits";
            },
            ""));
    }
    for (CLI::App* sub : app->get_subcommands({})) decimalonly(sub);
}

// One line on standard error (none for an end without a message: the
// processes of an MPI job other than rank 0 after a mismatch).
int fail(std::string message, int code) {
    if (message.empty()) return code;
    for (char& c : message)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "latkit: %s\n", message.c_str());
    return code;
}

// The command line run on this process; its exit code.
int run(int argc, char** argv) {
    // A closed standard output is a write failure (exit code 2), not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C and SIGTERM stop a run cleanly (exit codes 130 and 143).
    platform::catchinterrupts("latkit");
    CLI::App app{"latkit: lattices, varieties and their free lattices on three generators"};
    app.set_version_flag("--version", std::string("latkit ") + latkit::version + " (" +
                                          latkit::distributed::description() + ")");
    app.require_subcommand(1);
    latkit::addlattices(app);
    latkit::addsum(app);
    latkit::addvariety(app);
    latkit::addfree(app);
    latkit::addhasse(app);
    latkit::addidentity(app);
    latkit::addmember(app);
    latkit::adddescribe(app);
    decimalonly(&app);
    try {
        // The processes of an MPI job run one command line (--threads
        // aside, which may suit each machine).
        std::string line;
        for (int k = 1; k < argc; ++k) {
            const std::string a = argv[k];
            if (a == "--threads" && k + 1 < argc) {
                ++k;
                continue;
            }
            if (a.rfind("--threads=", 0) == 0) continue;
            line += (line.empty() ? "" : " ") + a;
        }
        latkit::distributed::agree("command lines", line);
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return fail(std::string(e.what()) + " (see --help)", 1);
    } catch (const platform::AbnormalEnd& e) {
        return fail(e.message, e.exitcode);
    } catch (const std::bad_alloc&) {
        return fail("out of memory", 3);
    } catch (const std::exception& e) {
        // Nothing the library throws should get here: a fault of latkit's own.
        return fail(std::string("internal error: ") + e.what(), 4);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("cannot write to standard output", 2);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    latkit::distributed::start(argc, argv);
    const int code = run(argc, argv);
    // A failure on any process of an MPI job ends them all.
    if (code != 0) latkit::distributed::abort(code);
    latkit::distributed::finish();
    return code;
}
