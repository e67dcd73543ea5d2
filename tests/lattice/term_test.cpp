// Lattice terms: reading (signs, precedence, faults with their positions),
// printing back, and evaluation.
#include <gtest/gtest.h>

#include "lattice/make.h"
#include "lattice/equations/identity.h"
#include "lattice/equations/term.h"

using namespace lattest;

namespace {

std::string roundtrip(const std::string& text, lat::TermStyle style) {
    std::vector<std::string> vars;
    return lat::print(lat::parseterm(text, vars), vars, style);
}

// A term is read only when its print reads back: a+a*(a+a*(...)) prints
// each level as two, a ∨ (a ∧ (...)), so 501 levels of parentheses are
// refused and 400 read and round-trip.
TEST(Term, EveryTermReadPrintsToATextThatReadsBack) {
    auto nested = [](int levels) {
        std::string t;
        for (int k = 0; k < levels; ++k) t += "a+a*(";
        return t + "a" + std::string(static_cast<size_t>(levels), ')');
    };
    std::vector<std::string> vars;
    EXPECT_THROW(lat::parseterm(nested(501), vars), lat::TermError);
    vars.clear();
    const lat::Term t = lat::parseterm(nested(400), vars);
    for (auto style : {lat::TermStyle::unicode, lat::TermStyle::ascii}) {
        std::vector<std::string> again;
        EXPECT_TRUE(lat::parseterm(lat::print(t, vars, style), again) == t);
    }
}

}  // namespace

TEST(Term, SignsPrecedenceAndPrinting) {
    struct Case {
        std::string text, unicode, ascii;
    };
    const Case cases[] = {
        {"x", "x", "x"},
        {"x+y*z", "x ∨ (y ∧ z)", "x + y*z"},
        {"x v y ^ z", "x ∨ (y ∧ z)", "x + y*z"},
        {"x∨y∧z", "x ∨ (y ∧ z)", "x + y*z"},
        {"(x+y)*z", "(x ∨ y) ∧ z", "(x + y)*z"},
        {"x + y + z", "x ∨ y ∨ z", "x + y + z"},
        {"x + (y + z)", "x ∨ (y ∨ z)", "x + (y + z)"},
        {"x*(y*z)", "x ∧ (y ∧ z)", "x*(y*z)"},
        {"((x))", "x", "x"},
        {"x1 ^ (x2 v Ab3) + x1", "(x1 ∧ (x2 ∨ Ab3)) ∨ x1", "x1*(x2 + Ab3) + x1"},
        {"xvy * u", "xvy ∧ u", "xvy*u"},  // xvy is one name
        {"x*y+y*z+z*x", "(x ∧ y) ∨ (y ∧ z) ∨ (z ∧ x)", "x*y + y*z + z*x"},
        {"(x+y)*(y+z)*(z+x)", "(x ∨ y) ∧ (y ∨ z) ∧ (z ∨ x)", "(x + y)*(y + z)*(z + x)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundtrip(c.text, lat::TermStyle::unicode), c.unicode) << c.text;
        EXPECT_EQ(roundtrip(c.text, lat::TermStyle::ascii), c.ascii) << c.text;
        // Reading a printed term gives the same tree.
        std::vector<std::string> v1, v2, v3;
        const lat::Term t = lat::parseterm(c.text, v1);
        EXPECT_EQ(lat::parseterm(c.unicode, v2), t) << c.unicode;
        EXPECT_EQ(lat::parseterm(c.ascii, v3), t) << c.ascii;
        EXPECT_EQ(v1, v2);
    }
}

TEST(Term, LengthsAndVariables) {
    std::vector<std::string> vars = {"y"};
    const lat::Term t = lat::parseterm("x + (y*x)", vars);
    EXPECT_EQ(t.length(), 5);
    EXPECT_EQ(vars, (std::vector<std::string>{"y", "x"}));  // y keeps its number, x is new
    EXPECT_EQ(t.variables(), 2);
    const lat::Equation e = lat::parseequation("x ∧ (y ∨ z) ≥ (x∧y) v (x^z)");
    EXPECT_EQ(e.rel, lat::Relation::above);
    EXPECT_EQ(e.vars, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(lat::print(e, lat::TermStyle::ascii), "x*(y + z) >= x*y + x*z");
    EXPECT_EQ(lat::parseequation("x <= x+y").rel, lat::Relation::below);
    EXPECT_EQ(lat::parseequation("x = x*x").rel, lat::Relation::equal);
}

TEST(Term, FaultsNameTheirCharacter) {
    struct Case {
        std::string text;
        int position;
        bool equation;
    };
    const Case cases[] = {
        {"", 1, false},
        {"x +", 4, false},
        {"x y", 3, false},
        {"(x + y", 7, false},
        {"x + y)", 6, false},
        {"x ∨ ∧ y", 5, false},    // ∨ is one character
        {"x ∨ y ∧ ?", 9, false},
        {"x + v", 5, false},      // v alone is join, not a variable
        {"x_1", 2, false},
        {"x = y", 3, false},      // a relation in a term
        {"x + y", 6, true},       // an equation without its relation
        {"x = y = z", 7, true},
        {"x <= ", 6, true},
        {"x * é = x", 5, true},
        {"x + 0 = x", 5, true},       // a number is no variable
        {"x * (y + 12)", 10, false},
        {"x +\n y = x", 4, true},      // a line break, named by its code
        {"x + \xff = x", 5, true},    // a byte that is no UTF-8
        {"x + \x80y = x", 5, true},   // a stray continuation byte
        {"x + \xe2\x88 = x", 5, true},  // a character cut short
        {"x\x01 = x", 2, true},        // a control character
    };
    for (const auto& c : cases) {
        try {
            if (c.equation)
                lat::parseequation(c.text);
            else {
                std::vector<std::string> vars;
                lat::parseterm(c.text, vars);
            }
            ADD_FAILURE() << "read: " << c.text;
        } catch (const lat::TermError& e) {
            EXPECT_EQ(e.position, c.position) << c.text << ": " << e.what();
            EXPECT_EQ(e.exitcode, 1);
            EXPECT_NE(std::string(e.what()).find("character " + std::to_string(c.position)), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
    // Deep nesting is a fault, not a crash.
    std::vector<std::string> vars;
    EXPECT_THROW(lat::parseterm(std::string(5000, '(') + "x" + std::string(5000, ')'), vars), lat::TermError);
    EXPECT_NO_THROW(lat::parseterm(std::string(500, '(') + "x" + std::string(500, ')'), vars));
}

TEST(Term, Evaluation) {
    const lat::Lattice n = n5();  // 0 < a < c < 1, 0 < b < 1
    std::vector<std::string> vars;
    const lat::Term t = lat::parseterm("x + y*z", vars);
    // x = a, y = b, z = c: b ∧ c = 0, a ∨ 0 = a.
    EXPECT_EQ(n.names[lat::evaluate(t, n, {1, 2, 3})], "a");
    const lat::Term u = lat::parseterm("(x + y)*z", vars);
    EXPECT_EQ(n.names[lat::evaluate(u, n, {1, 2, 3})], "c");
    EXPECT_EQ(lat::Term::combine(lat::Term::meet, t, u).length(), t.length() + u.length() + 1);
    EXPECT_EQ(lat::evaluate(lat::Term::combine(lat::Term::meet, t, u), n, {1, 2, 3}), 1);
}

// What is no part of a term is named as what it is: a number as a number,
// a control character or a byte that is no UTF-8 by its code, never as a
// blank or a replacement character; the message is one line of text.
TEST(Term, StrayCharactersAreNamedByTheirCode) {
    struct Case {
        std::string text, named;
    };
    const Case cases[] = {
        {"x + 0 = x", "\"0\" is a number, not a variable"},
        {"x + 1", "\"1\" is a number, not a variable"},
        {"x +\n y", "a line break (byte 0x0A)"},
        {"x +\r y", "a carriage return (byte 0x0D)"},
        {"x + \x01", "the control character 0x01"},
        {"x + \x7f", "the control character 0x7F"},
        {"x + \xff", "the byte 0xFF (no UTF-8 character)"},
        {"x + \xc3", "the byte 0xC3 (no UTF-8 character)"},
        {"x + \xc2\x85", "the control character U+0085"},
        {"x + é", "\"é\" (U+00E9)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> vars;
        try {
            lat::parseterm(c.text, vars);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const lat::TermError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.named), std::string::npos) << m;
            for (unsigned char ch : m) EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << m;
            EXPECT_EQ(m.find("\xff"), std::string::npos) << m;
        }
    }
    // Names with a letter are variables, digits and all.
    std::vector<std::string> vars;
    EXPECT_NO_THROW(lat::parseterm("x1 + 2y + x0", vars));
    EXPECT_EQ(vars, (std::vector<std::string>{"x1", "2y", "x0"}));
}

// Chains of operands without parentheses are trees as deep as they are
// long: they are read, printed, read back and evaluated without recursion
// (a recursion would overflow the stack at some ten thousand levels, fewer
// under the sanitizers). Parentheses are refused past 1000 levels, also
// when there are far more of them.
TEST(Term, DeepTermsAreReadPrintedAndEvaluated) {
    const lat::Lattice n = n5();
    for (int operands : {50'000, 200'000}) {
        struct Chain {
            std::string odd, even;  // the operator and operand appended at odd and even places
            std::string same;       // a short term of the same value
        };
        const Chain chains[] = {{"+y", "+x", "x+y"}, {"*y", "*x", "x*y"}, {"+y*x", "+x", "x"}};
        for (const Chain& c : chains) {
            std::string text = "x";
            for (int k = 1; k < operands; ++k) text += k % 2 ? c.odd : c.even;
            std::vector<std::string> vars;
            const lat::Term t = lat::parseterm(text, vars);
            for (auto style : {lat::TermStyle::unicode, lat::TermStyle::ascii}) {
                std::vector<std::string> again;
                EXPECT_TRUE(lat::parseterm(lat::print(t, vars, style), again) == t) << operands << " " << c.same;
            }
            for (int x = 0; x < n.n; ++x)
                for (int y = 0; y < n.n; ++y)
                    EXPECT_EQ(lat::evaluate(t, n, {x, y}), lat::evaluate(lat::parseterm(c.same, vars), n, {x, y}));
            EXPECT_TRUE(lat::checkidentity(lat::parseequation(text + " = " + c.same), n).holds) << c.same;
        }
    }
    std::vector<std::string> vars;
    EXPECT_NO_THROW(lat::parseterm(std::string(1000, '(') + "x" + std::string(1000, ')'), vars));
    for (size_t depth : {size_t{1001}, size_t{200'000}}) {
        try {
            lat::parseterm(std::string(depth, '(') + "x" + std::string(depth, ')'), vars);
            ADD_FAILURE() << depth << " levels read";
        } catch (const lat::TermError& e) {
            EXPECT_EQ(e.position, 1001);
            EXPECT_LT(std::string(e.what()).size(), 300u);  // the text cut around the fault
        }
    }
}
