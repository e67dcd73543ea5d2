// Reading, printing and evaluating lattice terms.
//
// Reading is recursive descent over the grammar
//     equation := term relation term
//     term     := product { join product }
//     product  := primary { meet primary }
//     primary  := variable | "(" term ")"
// which makes meet bind tighter than join and both group to the left. Each
// rule appends its node after the nodes of its operands, so the node list
// comes out with operands first and the whole term last: a tree, listed in
// an order in which it can be evaluated node by node. Positions are counted
// in characters (UTF-8 code points) from 1, so that the position of a fault
// is where a reader sees it.
//
// Printing puts parentheses exactly where reading needs them to rebuild the
// same tree (and, in the Unicode style, also around a meet inside a join),
// so print and parse are inverse on trees.
//
// Nothing here recurses without bound, whatever the size of the term: the
// operand chains x + x + ... + x are read by loops, and only parentheses
// recurse, at most maxdepth levels (deeper nesting is refused); printing
// and evaluating walk the tree with a stack of their own (printing) or in
// the order of the node list (evaluating), so a term of a million operators
// is read, printed and evaluated on any thread's stack.
#include "lattice/equations/term.h"

#include <algorithm>
#include <cstdio>

namespace lat {

int Term::variables() const {
    int most = 0;
    for (const Node& n : nodes)
        if (n.op == var) most = std::max(most, n.a + 1);
    return most;
}

Term Term::combine(Op op, const Term& s, const Term& t) {
    Term r;
    r.nodes.reserve(s.nodes.size() + t.nodes.size() + 1);
    r.nodes = s.nodes;
    const int shift = s.length();
    for (Node n : t.nodes) {
        if (n.op != var) {
            n.a += shift;
            n.b += shift;
        }
        r.nodes.push_back(n);
    }
    r.nodes.push_back({op, s.root(), shift + t.root()});
    return r;
}

namespace {

// The deepest nesting of parentheses read (deeper is a fault, not a crash).
constexpr int maxdepth = 1000;

enum class Tok { name, join, meet, open, close, equal, below, above, end, bad };

struct Token {
    Tok kind = Tok::end;
    std::string text;  // the name, or the characters of the token
    int pos = 0;       // 1-based character position of its first character
};

bool isnamechar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The length in bytes of the UTF-8 character starting at byte i of s, 0
// when the bytes there are none (a stray continuation byte, a cut or
// overlong sequence, a byte that never begins one).
size_t utf8length(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    const size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    const unsigned char d = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
        return 0;  // overlong, a surrogate, past U+10FFFF
    return len;
}

std::string hexbyte(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

// A character that is no part of a term, named so that a reader sees what it
// is: a control character or a byte that is no UTF-8 by its code, any
// other character as itself with its code point.
std::string namebad(const std::string& ch) {
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    if (c == '\n') return "a line break (byte 0x0A)";
    if (c == '\r') return "a carriage return (byte 0x0D)";
    if (c < 0x20 || c == 0x7F) return "the control character " + hexbyte(c);
    if (c < 0x80) return "\"" + ch + "\"";
    if (utf8length(ch, 0) != ch.size()) return "the byte " + hexbyte(c) + " (no UTF-8 character)";
    uint32_t cp = c & (ch.size() == 2 ? 0x1F : ch.size() == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < ch.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(ch[k]) & 0x3F);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    if ((cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return std::string("the control character ") + code;
    return "\"" + ch + "\" (" + code + ")";
}

// The text of a term for a message, in quotes, on one line: control
// characters and bytes that are no UTF-8 written as \xNN, and a long text
// cut to some 60 characters around the byte at.
std::string excerpt(const std::string& s, size_t at) {
    constexpr size_t around = 30;
    size_t from = 0, to = s.size();
    if (s.size() > 2 * around + 10) {
        from = at > around ? at - around : 0;
        to = std::min(s.size(), from + 2 * around);
        while (from > 0 && (static_cast<unsigned char>(s[from]) & 0xC0) == 0x80) --from;
        while (to < s.size() && (static_cast<unsigned char>(s[to]) & 0xC0) == 0x80) ++to;
    }
    std::string out = from > 0 ? "\"..." : "\"";
    for (size_t i = from; i < to;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t len = utf8length(s, i);
        if (len == 0 || (len == 1 && ((c < 0x20 && c != '\t') || c == 0x7F))) {
            out += "\\x" + hexbyte(c).substr(2);
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    return out + (to < s.size() ? "...\"" : "\"");
}

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) { next(); }

    Term term(std::vector<std::string>& vars) {
        vars_ = &vars;
        Term t;
        sum(t, 0);
        return t;
    }
    const Token& peek() const { return tok_; }
    void next() { tok_ = scan(); }

    [[noreturn]] void fail(const std::string& what, int pos) const {
        throw TermError("bad term at character " + std::to_string(pos) + " of " + excerpt(s_, atfault()) + ": " + what,
                        pos);
    }
    [[noreturn]] void unexpected(const std::string& wanted) const {
        if (tok_.kind == Tok::end) fail(wanted + ", but the text ends", tok_.pos);
        if (tok_.kind == Tok::bad) fail(namebad(tok_.text) + " is no part of a term", tok_.pos);
        fail(wanted + ", not \"" + tok_.text + "\"", tok_.pos);
    }

private:
    // The byte where the current token begins.
    size_t atfault() const { return tokat_; }

    // The length in bytes of the UTF-8 character starting at byte i, 0
    // when the bytes there are no UTF-8 character.
    size_t charlength(size_t i) const { return utf8length(s_, i); }

    Token scan() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) advance(1);
        Token t;
        t.pos = chars_ + 1;
        tokat_ = at_;
        if (at_ >= s_.size()) return t;
        const unsigned char c = static_cast<unsigned char>(s_[at_]);
        if (isnamechar(c)) {
            size_t e = at_;
            while (e < s_.size() && isnamechar(static_cast<unsigned char>(s_[e]))) ++e;
            t.text = s_.substr(at_, e - at_);
            t.kind = t.text == "v" ? Tok::join : Tok::name;
            advance(e - at_);
            return t;
        }
        auto starts = [&](const char* w) { return s_.compare(at_, std::char_traits<char>::length(w), w) == 0; };
        struct Sign {
            const char* text;
            Tok kind;
        };
        static const Sign signs[] = {
            {"<=", Tok::below}, {">=", Tok::above}, {"\u2264", Tok::below}, {"\u2265", Tok::above},
            {"=", Tok::equal},  {"+", Tok::join},   {"\u2228", Tok::join},  {"*", Tok::meet},
            {"^", Tok::meet},   {"\u2227", Tok::meet}, {"(", Tok::open},    {")", Tok::close},
        };
        for (const Sign& sg : signs)
            if (starts(sg.text)) {
                t.kind = sg.kind;
                t.text = sg.text;
                advance(t.text.size());
                return t;
            }
        t.kind = Tok::bad;
        const size_t len = charlength(at_);
        t.text = s_.substr(at_, len == 0 ? 1 : len);
        advance(t.text.size());
        return t;
    }

    // Moves over bytes bytes, counting the characters that begin in them.
    void advance(size_t bytes) {
        for (size_t k = 0; k < bytes; ++k)
            if ((static_cast<unsigned char>(s_[at_ + k]) & 0xC0) != 0x80) ++chars_;
        at_ += bytes;
    }

    void sum(Term& t, int depth) {
        product(t, depth);
        while (tok_.kind == Tok::join) {
            const int left = t.root();
            next();
            product(t, depth);
            t.nodes.push_back({Term::join, left, t.root()});
        }
    }

    void product(Term& t, int depth) {
        primary(t, depth);
        while (tok_.kind == Tok::meet) {
            const int left = t.root();
            next();
            primary(t, depth);
            t.nodes.push_back({Term::meet, left, t.root()});
        }
    }

    void primary(Term& t, int depth) {
        if (tok_.kind == Tok::name) {
            if (tok_.text.find_first_not_of("0123456789") == std::string::npos)
                fail("\"" + tok_.text + "\" is a number, not a variable (a variable's name has a letter; "
                     "0 and 1 are no constants of a term here)", tok_.pos);
            auto& vars = *vars_;
            const auto at = std::find(vars.begin(), vars.end(), tok_.text);
            const int v = static_cast<int>(at - vars.begin());
            if (at == vars.end()) vars.push_back(tok_.text);
            t.nodes.push_back({Term::var, v, 0});
            next();
            return;
        }
        if (tok_.kind == Tok::open) {
            const int open = tok_.pos;
            if (depth >= maxdepth) fail("parentheses nested deeper than " + std::to_string(maxdepth), open);
            next();
            sum(t, depth + 1);
            if (tok_.kind != Tok::close) {
                if (tok_.kind == Tok::end) fail("the \"(\" at character " + std::to_string(open) + " is not closed", tok_.pos);
                unexpected("expected \")\" or an operator");
            }
            next();
            return;
        }
        unexpected("expected a variable or \"(\"");
    }

    const std::string& s_;
    size_t at_ = 0;     // byte position
    int chars_ = 0;     // characters before at_
    size_t tokat_ = 0;  // byte position of the current token
    Token tok_;
    std::vector<std::string>* vars_ = nullptr;
};

}  // namespace

namespace {

// A term is read only when its printed form reads back: printing puts a
// meet inside a join in parentheses too, so a term of few parentheses may
// print with more than maxdepth of them.
void checkprinteddepth(const Term& t, const std::vector<std::string>& vars, const std::string& text) {
    for (TermStyle style : {TermStyle::unicode, TermStyle::ascii}) {
        int depth = 0, most = 0;
        for (char c : print(t, vars, style)) {
            if (c == '(') most = std::max(most, ++depth);
            if (c == ')') --depth;
        }
        if (most > maxdepth)
            throw TermError("bad term at character 1 of " + excerpt(text, 0) + ": nested deeper than " +
                                std::to_string(maxdepth) + " when written out",
                            1);
    }
}

}  // namespace

Term parseterm(const std::string& text, std::vector<std::string>& vars) {
    Parser p(text);
    Term t = p.term(vars);
    if (p.peek().kind != Tok::end) p.unexpected("expected an operator or the end of the term");
    checkprinteddepth(t, vars, text);
    return t;
}

Equation parseequation(const std::string& text) {
    Parser p(text);
    Equation e;
    e.left = p.term(e.vars);
    switch (p.peek().kind) {
        case Tok::equal: e.rel = Relation::equal; break;
        case Tok::below: e.rel = Relation::below; break;
        case Tok::above: e.rel = Relation::above; break;
        default: p.unexpected("expected an operator or \"=\", \"<=\", \">=\"");
    }
    p.next();
    e.right = p.term(e.vars);
    if (p.peek().kind != Tok::end) p.unexpected("expected an operator or the end of the equation");
    checkprinteddepth(e.left, e.vars, text);
    checkprinteddepth(e.right, e.vars, text);
    return e;
}

namespace {

// Writes node k with a stack of its own: a chain x ∨ x ∨ ... ∨ x is a tree
// as deep as it is long.
void printnode(const Term& t, int k, const std::vector<std::string>& vars, TermStyle style, std::string& out) {
    const bool unicode = style == TermStyle::unicode;
    struct Visit {
        int node;
        bool paren;  // written in parentheses
        int stage;   // 0: left operand next, 1: right operand next, 2: done
    };
    std::vector<Visit> stack{{k, false, 0}};
    // Operand c of node n, the right one when right: in parentheses?
    auto paren = [&](const Term::Node& n, int c, bool right) {
        const Term::Op op = t.nodes[c].op;
        if (op == Term::var) return false;
        if (op == n.op) return right;                // the same operator groups to the left
        return n.op == Term::meet || unicode;        // a join inside a meet; a meet inside a join in Unicode
    };
    while (!stack.empty()) {
        const Visit v = stack.back();
        const Term::Node& n = t.nodes[v.node];
        if (n.op == Term::var) {
            out += n.a < static_cast<int>(vars.size()) ? vars[n.a] : "x" + std::to_string(n.a);
            stack.pop_back();
            continue;
        }
        if (v.stage == 0) {
            if (v.paren) out += '(';
            stack.back().stage = 1;
            stack.push_back({n.a, paren(n, n.a, false), 0});
        } else if (v.stage == 1) {
            if (n.op == Term::join)
                out += unicode ? " \u2228 " : " + ";
            else
                out += unicode ? " \u2227 " : "*";
            stack.back().stage = 2;
            stack.push_back({n.b, paren(n, n.b, true), 0});
        } else {
            if (v.paren) out += ')';
            stack.pop_back();
        }
    }
}

}  // namespace

std::string print(const Term& t, const std::vector<std::string>& vars, TermStyle style) {
    std::string out;
    if (!t.nodes.empty()) printnode(t, t.root(), vars, style, out);
    return out;
}

std::string relationtext(Relation r, TermStyle style) {
    const bool unicode = style == TermStyle::unicode;
    switch (r) {
        case Relation::below: return unicode ? "\u2264" : "<=";
        case Relation::above: return unicode ? "\u2265" : ">=";
        default: return "=";
    }
}

std::string print(const Equation& e, TermStyle style) {
    return print(e.left, e.vars, style) + " " + relationtext(e.rel, style) + " " + print(e.right, e.vars, style);
}

int evaluate(const Term& t, const Lattice& l, const int* values, std::vector<int>& work) {
    if (work.size() < t.nodes.size()) work.resize(t.nodes.size());
    for (size_t k = 0; k < t.nodes.size(); ++k) {
        const Term::Node& n = t.nodes[k];
        work[k] = n.op == Term::var ? values[n.a] : n.op == Term::join ? l.j(work[n.a], work[n.b]) : l.m(work[n.a], work[n.b]);
    }
    return work[t.nodes.size() - 1];
}

int evaluate(const Term& t, const Lattice& l, const std::vector<int>& values) {
    std::vector<int> work;
    return evaluate(t, l, values.data(), work);
}

bool satisfies(const Lattice& l, int s, Relation rel, int t) {
    switch (rel) {
        case Relation::below: return l.leq(s, t);
        case Relation::above: return l.leq(t, s);
        default: return s == t;
    }
}

}  // namespace lat
