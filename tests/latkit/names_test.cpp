// Names from files in every output of latkit: read as UTF-8 where their
// bytes are UTF-8, any other byte above 127 as the Windows-1252 character
// of that byte (the section sign A7 that Ordanik takes in element names),
// and written the same way by every command, in text, JSON, pictures and
// pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/runner.h"
#include "formats/latticejson.h"
#include "formats/tablefile.h"
#include "lattice/make.h"

using lttest::run;
using lttest::TempDir;

namespace {

const std::string latkit = LATKIT_EXE;

// Well-formed UTF-8 by the definition (RFC 3629): each character is one
// ASCII byte, or a lead byte and its continuation bytes, in the shortest
// form, not a surrogate, at most U+10FFFF.
bool wellformed(const std::string& s) {
    for (size_t k = 0; k < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        int more = 0;
        unsigned long cp = 0;
        if (c < 0x80) more = 0, cp = c;
        else if ((c & 0xE0) == 0xC0) more = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) more = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) more = 3, cp = c & 0x07;
        else return false;
        if (k + more >= s.size()) return false;
        for (int i = 1; i <= more; ++i) {
            const unsigned char d = static_cast<unsigned char>(s[k + i]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        k += static_cast<size_t>(more) + 1;
    }
    return true;
}

}  // namespace

// The reading itself, byte by byte: UTF-8 stays, other bytes are
// Windows-1252 characters, ASCII is untouched, and reading twice changes
// nothing.
TEST(Names, Utf8WhereTheBytesAreUtf8AndWindows1252Otherwise) {
    const struct {
        std::string bytes, shown;
    } cases[] = {
        {"N5", "N5"},
        {"\xCE\xA9\xE2\x88\xA7\xE2\x88\xA8\xE2\x86\x92 end", "Ω∧∨→ end"},
        {"\xA7", "§"},
        {"a\xA7\xCE\xA9", "a§Ω"},                   // Windows-1252, then UTF-8
        {"\x80\x9F\x81", "€Ÿ\xC2\x81"},            // 80 to 9F: the code page's own (81 is unassigned)
        {"\xE9t\xE9", "été"},                        // lead bytes without their continuation
        {"\xC3\xA9", "é"},                           // UTF-8 (Windows-1252 would give Ã©)
        {"\xC0\xAF", "À¯"},                          // an overlong form is no UTF-8
        {"\xED\xA0\x80", "í\xC2\xA0€"},              // a surrogate is no UTF-8
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},  // four bytes
        {"\xF0\x9F\x98", "ðŸ\xCB\x9C"},             // cut short: ð, Ÿ, small tilde
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lat::utf8name(c.bytes), c.shown) << c.shown;
        EXPECT_TRUE(wellformed(lat::utf8name(c.bytes))) << c.shown;
        EXPECT_EQ(lat::utf8name(lat::utf8name(c.bytes)), lat::utf8name(c.bytes)) << c.shown;
    }
}

// One file, one spelling: a lattice named "Ω∧∨→ end" (UTF-8) with an
// element named by the section sign (byte A7, as Ordanik writes it) shows
// both the same way in every output that names them.
TEST(Names, EveryOutputShowsANameTheSameWay) {
    TempDir dir;
    lat::Lattice b2 = lattest::b2();
    b2.name = "\xCE\xA9\xE2\x88\xA7\xE2\x88\xA8\xE2\x86\x92 end";
    b2.names = {"0", "\xA7", "b", "1"};
    std::string table;
    for (const auto& line : lat::tablefilelines({b2})) table += line + "\r\n";
    dir.write("b2.txt", table);
    std::string c2;
    for (const auto& line : lat::tablefilelines({lattest::chain(2)})) c2 += line + "\r\n";
    dir.write("c2.txt", c2);
    // The same element names in a lattice varnel takes as a factor.
    lat::Lattice b2s = b2;
    b2s.name = "B2s";
    std::string factors;
    for (const auto& line : lat::tablefilelines({b2s})) factors += line + "\r\n";
    dir.write("b2s.txt", factors);
    dir.write("assign.txt", "\\lattice=B2s \\with x=\xA7 y=b z=0\n% end\n");

    const std::string name = "Ω∧∨→ end", section = "§";
    struct Case {
        std::vector<std::string> args;
        std::string file;  // the output; empty: standard output
        std::vector<std::string> shown;
    } cases[] = {
        {{"hasse", "b2.txt", "-o", "b2.json"}, "b2.json", {"\"" + name + "\"", "\"" + section + "\""}},
        {{"hasse", "b2.txt", "-o", "b2.svg"}, "b2.svg", {name, ">" + section + "<"}},
        {{"hasse", "b2.txt", "-o", "b2.dot"}, "b2.dot", {name, section}},
        {{"hasse", "b2.txt", "-o", "b2.html"}, "b2.html", {"\"" + name + "\"", "\"" + section + "\""}},
        {{"hasse", "--free", "b2s.txt", "assign.txt", "-o", "l.json"}, "l.json", {"[" + section + "]"}},
        {{"hasse", "--free", "b2s.txt", "assign.txt", "--labels", "vectors", "-o", "l.svg"}, "l.svg",
         {">[" + section + "]<"}},
        {{"hasse", "--free", "b2s.txt", "assign.txt", "-o", "l.html"}, "l.html", {"\"[" + section + "]\""}},
        {{"identity", "x + y = x", "b2.txt"}, "", {"fails: x ∨ y = x in " + name + " (", "y = " + section}},
        {{"identity", "x + y = x", "b2.txt", "--json"}, "", {"\"lattice\":\"" + name + "\"", "\"y\":\"" + section + "\""}},
        {{"member", "b2.txt", name, "--of", "c2.txt"}, "", {name + " is in the variety", section}},
        {{"member", "b2.txt", name, "--of", "c2.txt", "--json"}, "", {"\"lattice\":\"" + name + "\"", "\"" + section + "\""}},
        {{"free", "b2s.txt", "assign.txt"}, "", {"[" + section + "]"}},
        // (free writes JSON in ASCII: § as its escape.)
        {{"free", "b2s.txt", "assign.txt", "--json"}, "", {"[\"\\u00a7\"]"}},
        {{"free", "b2s.txt", "assign.txt", "--elements", "e.txt"}, "e.txt", {section + "\n"}},
    };
    for (const auto& c : cases) {
        const auto r = run(latkit, c.args, dir.path());
        ASSERT_EQ(r.exitcode, 0) << c.args[0] << " " << c.args[1] << ": " << r.err;
        const std::string out = c.file.empty() ? r.out : dir.read(c.file);
        for (const std::string& s : c.shown)
            EXPECT_NE(out.find(s), std::string::npos) << c.args[0] << " " << c.args.back() << ": " << s << "\n" << out;
        EXPECT_TRUE(wellformed(out)) << c.args[0] << " " << c.args.back();
        // Nothing read as Windows-1252 that was UTF-8.
        EXPECT_EQ(out.find("\xC3\x8E\xC2\xA9"), std::string::npos) << c.args[0] << " " << c.args.back();
    }
}
