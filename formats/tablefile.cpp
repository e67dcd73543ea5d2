// Reading lattice table files, and writing poset and lattice table files.
//
// The table writer hands each lattice to Ordanik's own block writer, so a
// table file written here is byte for byte the one Ordanik writes for the
// poset file written here (the date stamps aside).
#include "formats/tablefile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ordanik/driver.h"
#include "ordanik/stamp.h"
#include "ordanik/store.h"
#include "ordanik/writer.h"
#include "platform/clock.h"
#include "platform/abend.h"
#include "platform/readbound.h"

namespace lat {

namespace {

// Only spaces and tabs count as blanks here; a string of nothing but blanks becomes empty.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// rfind from position 0 can only match at the start, so this is true exactly when s begins with
// prefix.
bool startswith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Each LF, lone CR or CR LF pair ends one line, and blank lines in the middle are kept; a last
// line without an end is kept only when not empty, so "a\n\nb" gives a, "" and b, "a\n" gives just
// a, and empty text gives no lines.
std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(cur);
            cur.clear();
            // Skipping the LF of a CR LF pair keeps the pair from producing an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

namespace {

// Walks the lines of one table file with the cursor at, which every method shares; next moves at
// past the line it returns, so at is then the 1-based number of the last line read, the number
// fail puts in its message.
struct TableReader {
    const std::vector<std::string>& lines;
    const std::string& path;
    size_t at = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw platform::AbnormalEnd(1, path + ":" + std::to_string(at) + ": " + what);
    }
    bool more() const { return at < lines.size(); }
    const std::string& next() {
        if (!more()) fail("the file ends inside a lattice");
        return lines[at++];
    }
    // The comma-separated entries of the lines up to (not including) the
    // first line that begins with stop after leading blanks.
    std::vector<std::string> entriesupto(const char* stop) {
        std::vector<std::string> entries;
        for (;;) {
            // The stop line is consumed and its text dropped, and a file that ends before it fails
            // through next.
            const std::string& line = next();
            if (startswith(trim(line), stop)) return entries;
            std::string cur;
            for (char c : line) {
                if (c == ',') {
                    if (!trim(cur).empty()) entries.push_back(trim(cur));
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            // Entries may spread over several lines, but each line's last entry needs its comma:
            // "1<2, 2<3," gives two entries, while "1<2, 2<3" fails on "2<3".
            if (!trim(cur).empty()) fail("an entry without its closing comma: \"" + trim(cur) + "\"");
        }
    }
    // Takes a 1-based number of one to three digits and returns it 0-based, so with n = 5 "5"
    // gives 4 while "0", "6", "+1" or "1000" fail; the length test also keeps stoi far from
    // overflow.
    int number(const std::string& s, int n) const {
        if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
            fail("\"" + s + "\" is not an element number");
        const int k = std::stoi(s);
        if (k < 1 || k > n) fail("element number " + s + " out of range 1.." + std::to_string(n));
        return k - 1;
    }
    // Entries "a<b" (op '<') or "a+b=c" of the lattice with those element
    // names.
    void table(const std::vector<std::string>& entries, char op, const std::vector<std::string>& names,
               std::vector<uint8_t>* out, std::vector<Set>* up) {
        const int n = static_cast<int>(names.size());
        for (const auto& e : entries) {
            const size_t o = e.find(op);
            if (o == std::string::npos) fail("\"" + e + "\" is not an entry of the form j" + op + "k");
            const int a = number(e.substr(0, o), n);
            // An ordering entry "2<4" sets the bit of element 3 in the up row of element 1; the
            // order is built from these entries alone, not from the edges list.
            if (up) {
                (*up)[a] |= bit(number(e.substr(o + 1), n));
                continue;
            }
            const size_t q = e.find('=', o);
            if (q == std::string::npos) fail("\"" + e + "\" is not an entry of the form j" + op + "k=m");
            const int b = number(e.substr(o + 1, q - o - 1), n);
            // Ordanik writes 0 for a pair without a join or meet: such a
            // poset is no lattice.
            if (e.substr(q + 1) == "0")
                fail("\"" + e + "\": " + names[a] + " and " + names[b] + " have no " +
                     (op == '+' ? "join" : "meet") + ", so this is not a lattice");
            // Cells hold the result plus one, so 0 still marks a pair with no entry; with n = 5,
            // "2+3=5" stores 5 at join[1*5+2], which the loop at the end lowers to 4.
            const int c = number(e.substr(q + 1), n);
            (*out)[static_cast<size_t>(a) * n + b] = static_cast<uint8_t>(c + 1);
        }
    }

    Lattice lattice(const std::string& head) {
        Lattice l;
        // The name starts after the 7 characters of "\Poset=" and runs to the first comma, if
        // there is one, with blanks trimmed.
        l.name = trim(head.substr(7, head.find(',') == std::string::npos ? std::string::npos : head.find(',') - 7));
        if (l.name.empty()) fail("a lattice without a name");
        const std::string sizeline = trim(next());
        if (!startswith(sizeline, "\\size=")) fail("\\size= expected");
        const std::string sz = trim(sizeline.substr(6));
        // The digit and length tests come first, so stoi only ever sees one to three digits.
        if (sz.empty() || sz.size() > 3 || sz.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(sz) < 1 || std::stoi(sz) > maxsize)
            fail("the size of " + l.name + " is not a number from 1 to " + std::to_string(maxsize));
        const int n = std::stoi(sz);
        l.n = n;
        if (!startswith(trim(next()), "\\elements")) fail("\\elements expected");
        l.names = entriesupto("\\edges");
        if (static_cast<int>(l.names.size()) != n)
            fail(l.name + " lists " + std::to_string(l.names.size()) + " elements, not " + std::to_string(n));
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < a; ++b)
                if (l.names[a] == l.names[b]) fail(l.name + " has two elements named \"" + l.names[a] + "\"");
        // Lines between \edges and \ordering, the covering edges among them, are skipped unread;
        // next still fails if the file ends first.
        for (;;)
            if (startswith(trim(next()), "\\ordering")) break;
        l.up.assign(n, 0);
        // The sections must come in this order: ordering entries up to the join table head, join
        // entries up to the meet table head, meet entries up to \endlattice; each stop line is
        // consumed, so the next section starts on the line after it.
        table(entriesupto("\\Join table"), '<', l.names, nullptr, &l.up);
        std::vector<uint8_t> join(static_cast<size_t>(n) * n, 0), meet(static_cast<size_t>(n) * n, 0);
        table(entriesupto("\\Meet table"), '+', l.names, &join, nullptr);
        table(entriesupto("\\endlattice"), '*', l.names, &meet, nullptr);
        // Every cell of both tables must have been filled (1 or more) before it is lowered to its
        // 0-based element; a cell given twice keeps its last entry.
        for (size_t k = 0; k < join.size(); ++k) {
            for (auto [tab, what] : {std::pair{&join, "join"}, {&meet, "meet"}})
                if ((*tab)[k] == 0)
                    fail("the " + std::string(what) + " table of " + l.name + " has no entry for " +
                         l.names[k / n] + " and " + l.names[k % n]);
            --join[k];
            --meet[k];
        }
        l.join = std::move(join);
        l.meet = std::move(meet);
        if (!consistent(l))
            fail(l.name + " is not a lattice with its least element first and its greatest last, "
                          "or its tables are not its joins and meets");
        return l;
    }
};

}  // namespace

std::string readwhole(const std::string& path) { return platform::readbounded(path); }

std::vector<Lattice> parsetablefile(const std::string& text, const std::string& path) {
    const auto lines = splitlines(text);
    TableReader r{lines, path};
    std::vector<Lattice> ls;
    std::vector<size_t> headlines;
    // Only lines with "\Poset=" at their very first character start a lattice; every other line
    // between lattices is skipped, and lattice reads on from the line after the head.
    while (r.more()) {
        const std::string& line = r.next();
        if (!startswith(line, "\\Poset=")) continue;
        // Right after the head is read, r.at is the head's own 1-based line number, kept for
        // naming the first of two lattices with one name.
        const size_t head = r.at;
        ls.push_back(r.lattice(line));
        headlines.push_back(head);
        // Each new name is compared with every earlier one; on a repeat the cursor goes back to
        // the second head so the message carries that head's line.
        for (size_t k = 0; k + 1 < ls.size(); ++k)
            if (ls[k].name == ls.back().name) {
                r.at = head;
                r.fail("two lattices are named \"" + ls.back().name + "\" (the first at line " +
                       std::to_string(headlines[k]) + ")");
            }
    }
    if (ls.empty()) throw platform::AbnormalEnd(1, path + ": no lattice (no line beginning \\Poset=)");
    return ls;
}

std::vector<Lattice> readtablefile(const std::string& path) { return parsetablefile(readwhole(path), path); }

// The same test as parsetablefile's, with no blanks allowed before "\Poset=".
bool istablefile(const std::string& text) {
    for (const std::string& line : splitlines(text))
        if (line.rfind("\\Poset=", 0) == 0) return true;
    return false;
}

std::vector<std::string> tablefilehead() {
    std::vector<std::string> out;
    out.push_back(std::string("% ") + ordanik::banner);
    out.push_back(std::string("% ") + ordanik::attribution);
    out.emplace_back("%");
    // Both stamps come from one reading of the clock, so the start and end times are the same.
    const auto now = platform::localnow();
    out.push_back(ordanik::stampline(now, " Started (after inputting): "));
    out.push_back(ordanik::stampline(now, "Terminated: "));
    out.emplace_back("");
    return out;
}

std::vector<std::string> tablefilelines(const std::vector<Lattice>& ls) {
    std::vector<std::string> out = tablefilehead();
    for (auto& line : tableblocks(ls, 1)) out.push_back(std::move(line));
    return out;
}

std::vector<std::string> tableblocks(const std::vector<Lattice>& ls, int first) {
    std::vector<std::string> out;
    // One Ordanik poset is made once and reset to its default value for each lattice, so nothing
    // of the previous lattice carries over.
    auto p = std::make_unique<ordanik::Poset>();
    for (size_t i = 0; i < ls.size(); ++i) {
        const Lattice& l = ls[i];
        *p = ordanik::Poset{};
        p->n = l.n;
        p->name = l.name;
        // Ordanik counts elements from 1, so slot 0 gets a placeholder name and every index below
        // is the library's plus one.
        p->names[0].assign(1, '!');
        for (int a = 0; a < l.n; ++a) {
            p->names[a + 1] = l.names[a];
            // The edges are the upper covers of a; up and down get every pair with a ≤ b, tested
            // through leq for all n*n pairs; the join and meet cells get the 1-based results.
            for (Set s = l.uppercovers(a); s; s &= s - 1) p->edges[a + 1] |= ordanik::bit(std::countr_zero(s) + 1);
            for (int b = 0; b < l.n; ++b) {
                if (l.leq(a, b)) {
                    p->up[a + 1] |= ordanik::bit(b + 1);
                    p->down[b + 1] |= ordanik::bit(a + 1);
                }
                p->join[a + 1][b + 1] = l.j(a, b) + 1;
                p->meet[a + 1][b + 1] = l.m(a, b) + 1;
            }
        }
        p->islattice = true;
        // Blocks are numbered first, first + 1 and so on, so a caller can continue a numbering
        // begun by blocks written before.
        for (auto& line : ordanik::posetblock(*p, first + static_cast<int>(i), true)) out.push_back(std::move(line));
    }
    return out;
}


}  // namespace lat
