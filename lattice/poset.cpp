// Posets from poset files through Ordanik's reader, and their covering pairs.
//
// The reader and the order closure are Ordanik's (ordanik::readoneposet,
// ordanik::closeorder), run on a console that writes nowhere, so the file
// syntax, the limits and the messages are the ones Ordanik has. The lattice
// test (ordanik::joinsandmeets) stops on a pair without an upper or a lower
// bound; such a poset is still a poset, so that stop is taken here as "not a
// lattice". Ordanik numbers elements from 1 and keeps rows of bits with
// bit k for element k; here elements count from 0, so every row is shifted
// down by one.
//
// The covering pairs are a < b with no c strictly between: b is in the strict
// up-set of a but in no strict up-set of an element of it.
#include "lattice/poset.h"

#include <cstdio>
#include <memory>

#include "lattice/files.h"
#include "ordanik/closure.h"
#include "ordanik/errorstop.h"
#include "ordanik/posetreader.h"
#include "ordanik/store.h"
#include "platform/abend.h"
#include "platform/console.h"
#include "platform/textfile.h"

namespace lat {

std::vector<std::pair<int, int>> Poset::covers() const {
    std::vector<std::pair<int, int>> out;
    for (int a = 0; a < n; ++a) {
        const Set above = up[a] & ~bit(a);
        Set skipped = 0;
        for (int c = 0; c < n; ++c)
            if (has(above, c)) skipped |= up[c] & ~bit(c);
        for (int b = 0; b < n; ++b)
            if (has(above & ~skipped, b)) out.emplace_back(a, b);
    }
    return out;
}

Poset posetof(const Lattice& l) {
    Poset p;
    p.name = l.name;
    p.n = l.n;
    p.names = l.names;
    p.up = l.up;
    p.islattice = true;
    return p;
}

bool istablefile(const std::string& text) {
    for (const std::string& line : splitlines(text))
        if (line.rfind("\\Poset=", 0) == 0) return true;
    return false;
}

std::vector<Poset> readposetfile(const std::string& path) {
    readwhole(path);  // a file that cannot be read is code 2, before Ordanik sees it
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> sink(std::fopen("/dev/null", "w"));
    if (!sink) throw FileError("cannot open /dev/null", 2);
    platform::Console quiet(stdin, sink.get());
    ordanik::RunState run(quiet);
    ordanik::PosetStore store;
    try {
        if (!run.in.open(path)) throw FileError("cannot read " + path, 2);
        bool more = true;
        while (!run.in.ateof() && more) more = ordanik::readoneposet(run, store);
        if (store.count() == 0) throw FileError(path + ": no poset in the file", 1);
        for (ordanik::Poset& p : store.posets) ordanik::closeorder(run, p);
    } catch (const ordanik::ErrorStop& e) {
        throw FileError(path + ": " + e.message, 1);
    } catch (const platform::AbnormalEnd& e) {
        throw FileError(path + ": " + e.message, e.exitcode == 2 ? 2 : 1);
    }
    std::vector<Poset> out;
    for (ordanik::Poset& op : store.posets) {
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
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace lat
