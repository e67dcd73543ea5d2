// The lattice table file reader, the poset and table file writers, and the
// assignment file reader.
#include <gtest/gtest.h>

#include "formats/assignfile.h"
#include "formats/posetfile.h"
#include "formats/tablefile.h"
#include "platform/abend.h"
#include "lattice/make.h"

using namespace lattest;

namespace {

// Ends every line with "\r\n", the line ending fed to the table file reader in these tests; for
// example {"a", "b"} becomes "a\r\nb\r\n".
std::string text(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\r\n";
    return t;
}

// The error message of a reader run, or "" when it succeeds.
template <class F>
std::string failure(F f, int* code = nullptr) {
    // Runs f and catches only platform::AbnormalEnd, returning its message and, when code is
    // given, storing its exit code there; any other exception escapes to the test, and a run that
    // ends normally gives an empty message.
    try {
        f();
    } catch (const platform::AbnormalEnd& e) {
        if (code) *code = e.exitcode;
        return e.what();
    }
    return "";
}

}  // namespace

// A round trip: the writer's lines for C2, N5 and M3 are joined with CRLF and parsed back, and the
// names, element names, up rows and both operation tables must all match, so writer and reader
// agree on every field.
TEST(Files, TablesReadBackAsWritten) {
    const std::vector<lat::Lattice> ls = {chain(2), n5(), m3()};
    const auto back = lat::parsetablefile(text(lat::tablefilelines(ls)), "t.txt");
    ASSERT_EQ(back.size(), ls.size());
    for (size_t i = 0; i < ls.size(); ++i) {
        EXPECT_EQ(back[i].name, ls[i].name);
        EXPECT_EQ(back[i].names, ls[i].names);
        EXPECT_EQ(back[i].up, ls[i].up);
        EXPECT_EQ(back[i].join, ls[i].join);
        EXPECT_EQ(back[i].meet, ls[i].meet);
    }
}

// The poset file has one comment line per title and a lone "%", then for each lattice its name,
// size, element names and only the covering edges (0-c is absent because 0 < a < c), then an empty
// line and the closing marker.
TEST(Files, PosetFileListsCoveringEdges) {
    const auto lines = lat::posetfilelines({n5()}, {"the pentagon"});
    const std::vector<std::string> want = {"% the pentagon", "%",      "\\beginposet", "\\name",
                                           "N5",             "\\size", "5",           "\\elements",
                                           "0 a b c 1",      "\\edges", "0-a 0-b a-c b-1 c-1", "\\endposet",
                                           "",               "\\enddata"};
    EXPECT_EQ(lines, want);
}

TEST(Files, BadTableFiles) {
    const std::string good = text(lat::tablefilelines({n5()}));
    // Replaces the first occurrence of from in the written N5 file; the check that from occurs
    // flags a case whose anchor text the writer no longer produces.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    struct Case {
        std::string text, message;
    };
    // Each case breaks one thing: empty text, a cut before the meet table, a size outside 1..60 or
    // unlike the element count, a join entry out of range, non-numeric, missing or 0, a repeated
    // element or lattice name, and tables or order that are not a lattice; a substring of the
    // message is enough.
    const Case cases[] = {
        {"", "no lattice"},
        {good.substr(0, good.find("\\Meet")), "ends inside a lattice"},
        {edited("\\size=5", "\\size=61"), "not a number from 1 to 60"},
        {edited("\\size=5", "\\size=4"), "lists 5 elements, not 4"},
        {edited(" 1+2=2,", " 1+2=7,"), "out of range"},
        {edited(" 1+2=2,", " 1+2=x,"), "not an element number"},
        {edited(" 1+2=2,", ""), "the join table of N5 has no entry for 0 and a"},
        // Ordanik's 0 for a pair without a join.
        {edited(" 1+2=2,", " 1+2=0,"), "\"1+2=0\": 0 and a have no join, so this is not a lattice"},
        // Two elements or two lattices of one name would be counted as
        // something else.
        {edited("0, a, b, c, 1", "0, a, a, c, 1"), "N5 has two elements named \"a\""},
        {good + good.substr(good.find("\\Poset=")), "two lattices are named \"N5\" (the first at line"},
        {edited(" 1+2=2,", " 1+2=3,"), "not a lattice"},
        {edited(" 1<2,", ""), "not a lattice"},
    };
    // Every content error must give exit code 1 and a message that begins with the file name
    // passed to the parser.
    for (const auto& c : cases) {
        int code = 0;
        const std::string m = failure([&] { lat::parsetablefile(c.text, "bad.txt"); }, &code);
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        EXPECT_EQ(m.rfind("bad.txt", 0), 0u) << m;
        EXPECT_EQ(code, 1);
    }
    // A file that cannot be read fails with exit code 2, distinct from the 1 of bad content.
    int code = 0;
    EXPECT_NE(failure([] { lat::readtablefile("/nonexistent/lattices.txt"); }, &code), "");
    EXPECT_EQ(code, 2);
}

// Factor lines with N generators: x1=, x2=, ..., read into the factor and
// written back the same way; three generators stay x=, y=, z=.
TEST(Files, AssignmentsWithMoreGenerators) {
    // In N5 the elements are 0 a b c 1, so x1=a x2=b x3=c x4=1 gives indices 1, 2, 3, 4; the first
    // three also fill x, y and z, and generator(3) is the fourth.
    const std::vector<lat::Lattice> ls = {chain(2), n5()};
    const lat::Assignments a =
        lat::parseassignments("\\lattice=N5 \\with x1=a x2=b x3=c x4=1\n\\lattice=C2 \\with x1=e0 x2=e1 x3=e1 x4=e0\n",
                              "a.txt", ls);
    ASSERT_EQ(a.factors.size(), 2u);
    EXPECT_EQ(a.factors[0].generators(), 4);
    EXPECT_EQ((std::vector<int>{a.factors[0].x, a.factors[0].y, a.factors[0].z, a.factors[0].generator(3)}),
              (std::vector<int>{1, 2, 3, 4}));
    // Four generators are written back in the numbered form, while Factor::of with three values
    // gives x=, y=, z=; lattice 1 is N5, the second entry of ls.
    EXPECT_EQ(lat::factorline(ls, a.factors[1]), "\\lattice=C2 \\with x1=e0 x2=e1 x3=e1 x4=e0");
    EXPECT_EQ(lat::factorline(ls, lat::Factor::of(1, {1, 2, 3})), "\\lattice=N5 \\with x=a y=b z=c");
    // Ten generators and more: x10= follows x9=.
    const lat::Assignments ten = lat::parseassignments(
        "\\lattice=N5 \\with x1=a x2=b x3=c x4=1 x5=0 x6=0 x7=0 x8=0 x9=0 x10=a\n", "a.txt", ls);
    // x10= is accepted right after x9=, and generator(9), the tenth, is a with index 1.
    ASSERT_EQ(ten.factors.size(), 1u);
    EXPECT_EQ(ten.factors[0].generators(), 10);
    EXPECT_EQ(ten.factors[0].generator(9), 1);
    struct Case {
        std::string text, message;
    };
    // Rejected: fewer than 3 or more than 16 generators, an unknown element, a count or form
    // unlike the first factor line's, and names out of sequence, reported as the name found where
    // the next index is expected (x02= is not taken as x2=).
    const Case cases[] = {
        {"\\lattice=N5 \\with x1=a x2=b\n", "3 to 16 generators"},
        {"\\lattice=N5 \\with x1=a x2=b x3=c x4=d\n", "N5 has no element \"d\""},
        {"\\lattice=N5 \\with x1=a x2=b x3=c x4=1\n\\lattice=N5 \\with x=a y=b z=c\n", "the first one 4"},
        {"\\lattice=N5 \\with x=a y=b z=c\n\\lattice=N5 \\with x1=a x2=b x3=c x4=1\n", "the first one 3"},
        {"\\lattice=N5 \\with x2=a x1=b x3=c\n", "a factor line is"},
        // Generators out of order: the one found where another is expected.
        {"\\lattice=N5 \\with x1=a x3=b x2=c x4=1\n", "names x3= where x2= is expected"},
        {"\\lattice=N5 \\with x1=a x2=b x4=c\n", "names x4= where x3= is expected"},
        {"\\lattice=N5 \\with x1=a x2=b x2=c\n", "names x2= where x3= is expected"},
        {"\\lattice=N5 \\with x1=a x02=b x3=c\n", "names x02= where x2= is expected"},
        {"\\lattice=N5 \\with x1=a x2=b x3=c x5=1\n", "names x5= where x4= is expected"},
        {"\\lattice=N5 \\with x1=a x2=b x3=c x4=1 x5=0 x6=0 x7=0 x8=0 x9=0 x10=0 x11=0 x12=0 x13=0 x14=0 "
         "x15=0 x16=0 x17=0\n",
         "3 to 16 generators x1=, x2=, ..., not 17"},
    };
    // Only the message is checked here, not the exit code.
    for (const auto& c : cases) {
        const std::string m = failure([&] { lat::parseassignments(c.text, "a.txt", ls); });
        EXPECT_NE(m.find(c.message), std::string::npos) << c.text << " -> " << m;
    }
}

// The text mixes a comment line, CRLF endings and a last constraint line without a newline; it
// gives two factors and one constraint, with x=a y=b z=c in N5 read as 1, 2, 3.
TEST(Files, Assignments) {
    const std::vector<lat::Lattice> ls = {chain(2), n5()};
    const std::string good =
        "% factors\r\n\\lattice=N5 \\with x=a y=b z=c\r\n\\lattice=C2 \\with x=e0 y=e1 z=e1\r\n"
        "\\if N5 \\with x=a y=b z=c \\ThenNot C2 \\with x=e0 y=e1 z=e1";
    const lat::Assignments a = lat::parseassignments(good, "a.txt", ls);
    ASSERT_EQ(a.factors.size(), 2u);
    EXPECT_EQ(a.constraints, 1);
    EXPECT_EQ((std::vector<int>{a.factors[0].lat, a.factors[0].x, a.factors[0].y, a.factors[0].z}),
              (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(lat::factorline(ls, a.factors[1]), "\\lattice=C2 \\with x=e0 y=e1 z=e1");
    struct Case {
        std::string text, message;
    };
    // A doubled space is reported as a missing element; a factor line without \with, a factor line
    // after a constraint line, and a line of neither kind are rejected too.
    const Case cases[] = {
        {"% nothing\n", "no factor line"},
        {"\\lattice=M3 \\with x=a y=b z=c\n", "no lattice named \"M3\""},
        {"\\lattice=N5 \\with x=a y=b z=d\n", "N5 has no element \"d\""},
        {"\\lattice=N5 \\with x=a  y=b z=c\n", "has no element"},
        {"\\lattice=N5 x=a y=b z=c\n", "a factor line is"},
        {"\\if N5 \\with x=a y=b z=c \\ThenNot N5 \\with x=a y=b z=c\n\\lattice=N5 \\with x=a y=b z=c\n",
         "after a constraint line"},
        {"junk\n", "neither a factor line"},
    };
    for (const auto& c : cases) {
        const std::string m = failure([&] { lat::parseassignments(c.text, "a.txt", ls); });
        EXPECT_NE(m.find(c.message), std::string::npos) << c.text << " -> " << m;
    }
}
