// Poset files: read through Ordanik's reader, written as it reads them.
//
// The reader and the order closure are Ordanik's (ordanik::readoneposet,
// ordanik::closeorder), run on a console that writes nowhere, so the file
// syntax, the limits and the messages are the ones Ordanik has. The lattice
// test (ordanik::joinsandmeets) stops on a pair without an upper or a lower
// bound; such a poset is still a poset, so that stop is taken here as "not a
// lattice". Ordanik numbers elements from 1 and keeps rows of bits with
// bit k for element k; here elements count from 0, so every row is shifted
// down by one.
#include "formats/posetfile.h"

#include <bit>
#include <cstdio>
#include <memory>

#include "formats/tablefile.h"
#include "ordanik/closure.h"
#include "ordanik/errorstop.h"
#include "ordanik/posetreader.h"
#include "ordanik/store.h"
#include "platform/abend.h"
#include "platform/console.h"
#include "platform/textfile.h"

namespace lat {

const int ordanikposets = ordanik::maxposets;

std::string namefault(const Lattice& l) {
    if (l.name.empty()) return "a lattice without a name";
    if (l.name.size() > ordanik::maxposetname)
        return "the lattice name \"" + l.name + "\" is longer than the " + std::to_string(ordanik::maxposetname) +
               " characters Ordanik reads";
    for (unsigned char c : l.name)
        if (c <= ' ' || c > '~' || c == ',' || c == '%' || c == '\\')
            return "the lattice name \"" + l.name + "\" has a character that Ordanik or varnel does not read back";
    for (const std::string& e : l.names) {
        if (e.empty() || e.size() > ordanik::maxelemname)
            return l.name + ": the element name \"" + e + "\" is not 1 to " + std::to_string(ordanik::maxelemname) +
                   " characters long, as Ordanik and varnel read them";
        if (e.find_first_not_of(ordanik::elemnamechars) != std::string::npos)
            return l.name + ": the element name \"" + e + "\" has a character Ordanik does not take (it takes " +
                   "letters but l and O, digits, _ ' # @)";
    }
    return "";
}

std::vector<std::string> posetfilehead(const std::vector<std::string>& comments) {
    std::vector<std::string> out;
    for (const auto& c : comments) out.push_back("% " + c);
    if (!comments.empty()) out.emplace_back("%");
    return out;
}

std::vector<std::string> posetblocks(const std::vector<Lattice>& ls) {
    std::vector<std::string> out;
    for (const auto& l : ls) {
        out.insert(out.end(), {"\\beginposet", "\\name", l.name, "\\size", std::to_string(l.n), "\\elements"});
        std::string line;
        for (int a = 0; a < l.n; ++a) {
            if (a > 0 && a % 20 == 0) out.push_back(line), line.clear();
            line += (line.empty() ? "" : " ") + l.names[a];
        }
        out.push_back(line);
        out.emplace_back("\\edges");
        line.clear();
        int count = 0;
        for (int a = 0; a < l.n; ++a)
            for (Set s = l.uppercovers(a); s; s &= s - 1) {
                if (count > 0 && count % 10 == 0) out.push_back(line), line.clear();
                line += (line.empty() ? "" : " ") + l.names[a] + "-" + l.names[std::countr_zero(s)];
                ++count;
            }
        out.push_back(line);
        out.emplace_back("\\endposet");
        out.emplace_back("");
    }
    return out;
}

std::vector<std::string> posetfilelines(const std::vector<Lattice>& ls, const std::vector<std::string>& comments) {
    std::vector<std::string> out = posetfilehead(comments);
    for (auto& line : posetblocks(ls)) out.push_back(std::move(line));
    out.emplace_back(posetfileend);
    return out;
}

namespace {

// Ordanik's closed poset in the library's form (elements from 0).
Poset posetfrom(ordanik::RunState& run, ordanik::Poset& op) {
    Poset p;
    p.name = op.name;
    p.n = op.n;
    for (int k = 1; k <= op.n; ++k) {
        p.names.push_back(op.names[k]);
        p.up.push_back(op.up[k] >> 1);
    }
    try {
        ordanik::joinsandmeets(run, op);
        p.islattice = op.islattice;
    } catch (const ordanik::ErrorStop&) {
        p.islattice = false;  // two maximal or two minimal elements
    }
    return p;
}

}  // namespace

std::vector<Poset> readposetfile(const std::string& path) {
    readwhole(path);  // a file that cannot be read is code 2, before Ordanik sees it
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> sink(std::fopen("/dev/null", "w"));
    if (!sink) throw platform::AbnormalEnd(2, "cannot open /dev/null");
    platform::Console quiet(stdin, sink.get());
    ordanik::RunState run(quiet);
    ordanik::PosetStore store;
    std::vector<Poset> out;
    // Ordanik's store holds 20 posets; a longer file (latkit writes them) is
    // read on, each poset closed and taken out of the store once it is read.
    // One stays in the store, so that Ordanik's reader does not take the
    // store for a file without posets when the file ends.
    try {
        if (!run.in.open(path)) throw platform::AbnormalEnd(2, "cannot read " + path);
        while (!run.in.ateof() && ordanik::readoneposet(run, store)) {
            ordanik::Poset& op = store.posets.back();
            ordanik::closeorder(run, op);
            out.push_back(posetfrom(run, op));
            if (store.count() == ordanik::maxposets) store.posets.erase(store.posets.begin(), store.posets.end() - 1);
        }
        if (out.empty()) throw platform::AbnormalEnd(1, path + ": no poset in the file");
    } catch (const ordanik::ErrorStop& e) {
        throw platform::AbnormalEnd(1, path + ": " + e.message);
    } catch (const platform::AbnormalEnd& e) {
        throw platform::AbnormalEnd(e.exitcode == 2 ? 2 : 1, path + ": " + e.message);
    }
    return out;
}

}  // namespace lat
