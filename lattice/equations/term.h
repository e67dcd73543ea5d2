// The equational side (lattice/equations/): lattice terms (this file),
// identities and their check over a set K of lattices (identity.h), a
// shortest term for every element of a generated sublattice
// (shortestterms.h), membership of a lattice in the variety V(K)
// (membership.h), and the factors of the free lattice of V(K)
// (variety.h). It relies on the lattice core (lattice/core/lattice.h,
// morphism.h, congruence.h), on the enumeration
// (lattice/enumerate/enumerate.h, for K = every lattice up to a size) and on
// the pairwise engine (lattice/free/pairwise.h, which closes and counts the
// sublattices that shortest terms and membership look at); nothing below
// uses it.
//
// Lattice terms: variables combined by join and meet. Read from text, printed
// back, evaluated in a finite lattice under an assignment of the variables;
// equations s = t and inequalities s <= t (s >= t) between two terms.
//
// Written form. Join is "+" (the sign of the lattice table file), "v" or "∨";
// meet is "*", "^" or "∧"; meet binds tighter than join, both group to the
// left, parentheses group. A variable is a name of ASCII letters and digits
// other than "v" (so "x v y" needs its blanks: "xvy" is one variable).
// Blanks are free. A relation is "=", "<=" or "≤", ">=" or "≥".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/abend.h"
#include "lattice/core/lattice.h"

namespace lat {

// A term as a tree without shared parts, its nodes listed so that the
// operands of a node come before it and the last node is the whole term; the
// list is also the program that evaluates the term, node by node. The
// length of a term is its number of nodes: variables and operators (x has
// length 1, x ∨ y length 3, x ∨ (y ∧ z) length 5).
struct Term {
    enum Op : uint8_t { var, join, meet };
    struct Node {
        Op op = var;
        int a = 0, b = 0;  // var: the variable's number in a. join, meet: the operands' nodes
        bool operator==(const Node&) const = default;
    };
    std::vector<Node> nodes;

    int length() const { return static_cast<int>(nodes.size()); }
    int root() const { return length() - 1; }
    // The number of variables the term may use: one more than the largest
    // variable number in it (0 for an empty term).
    int variables() const;

    static Term variable(int v) { return Term{{Node{var, v, 0}}}; }
    // s op t (op join or meet), with copies of the two operands' nodes.
    static Term combine(Op op, const Term& s, const Term& t);
    bool operator==(const Term&) const = default;
};

// A term that cannot be read: an end with code 1 whose message names the
// 1-based character position (characters, not bytes: "∨" is one) of the
// fault, also kept in position.
struct TermError : platform::AbnormalEnd {
    TermError(const std::string& message, int pos) : platform::AbnormalEnd(platform::badinput, message), position(pos) {}
    int position;
};

// Reads a term. Variables get numbers in the order of their first
// appearance, continuing the list vars: a name already in vars keeps its
// number, a new name is appended.
Term parseterm(const std::string& text, std::vector<std::string>& vars);

enum class Relation : uint8_t { equal, below, above };  // s = t, s <= t, s >= t

struct Equation {
    Term left, right;
    Relation rel = Relation::equal;
    std::vector<std::string> vars;  // variable names, numbered in order of first appearance
};
Equation parseequation(const std::string& text);

// How to print. Unicode: "∨" and "∧" between blanks, and a meet inside a
// join in parentheses as well ("x ∨ (y ∧ z)"), as mathematicians write it.
// ASCII: "+" between blanks and "*" without blanks, with parentheses only
// where the precedence of * over + needs them ("x + y*z", "(x + y)*z").
// In both, a right operand with the same operator as its parent is in
// parentheses (x ∨ (y ∨ z)), so that reading the text back gives the same
// tree: parseterm(print(t)) == t.
enum class TermStyle : uint8_t { unicode, ascii };

std::string print(const Term& t, const std::vector<std::string>& vars, TermStyle style = TermStyle::unicode);
std::string print(const Equation& e, TermStyle style = TermStyle::unicode);
std::string relationtext(Relation r, TermStyle style = TermStyle::unicode);

// The value of t in l when variable v has the value values[v]; work holds
// one value per node (it is resized when too small).
int evaluate(const Term& t, const Lattice& l, const int* values, std::vector<int>& work);
int evaluate(const Term& t, const Lattice& l, const std::vector<int>& values);

// True when the values s and t of the two sides satisfy the relation in l.
bool satisfies(const Lattice& l, int s, Relation rel, int t);

}  // namespace lat
