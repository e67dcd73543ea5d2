/*
 * Turns the text of an assignment file into a list of factors, each a lattice from ls with chosen
 * generator elements. Every line that is not blank and not a comment is either a constraint line
 * starting with \if, which is only counted, or a factor line in the x= y= z= form or the numbered
 * x1= ... xN= form. All factor lines must come before the first constraint line and must have as
 * many generators as the first factor. Lattice and element names resolve to indices in ls. Any
 * error throws platform::AbnormalEnd with code 1 and a "path:line: " prefix, and factorline writes
 * a factor back in the form that is read.
 */
#include "formats/assignfile.h"

#include <utility>

#include "formats/tablefile.h"
#include "platform/abend.h"

namespace lat {

namespace {

// The element of l named name, or -1.
int elementnamed(const Lattice& l, const std::string& name) {
    // A linear scan that returns the first match, so if two elements share a name the lower index
    // wins.
    for (int e = 0; e < l.n; ++e)
        if (l.names[e] == name) return e;
    return -1;
}

// The next " xK=" (K one or more digits) of a factor line from at: where it
// begins and K as written; npos when there is none.
std::pair<size_t, std::string> nextgenerator(const std::string& line, size_t at) {
    // Only " x" followed by at least one digit and then '=' counts. From "a x2=b", this returns
    // the position of the space before x2 and the number "2", while " x=" and " xy=" are passed
    // over.
    for (size_t p = line.find(" x", at); p != std::string::npos; p = line.find(" x", p + 1)) {
        size_t q = p + 2;
        while (q < line.size() && line[q] >= '0' && line[q] <= '9') ++q;
        if (q > p + 2 && q < line.size() && line[q] == '=') return {p, line.substr(p + 2, q - p - 2)};
    }
    return {std::string::npos, ""};
}

}  // namespace

Assignments parseassignments(const std::string& text, const std::string& path, const std::vector<Lattice>& ls) {
    Assignments a;
    int lineno = 0;
    bool constraintsseen = false;
    // Blank and comment lines are counted too, so the line numbers in messages match the file.
    for (std::string line : splitlines(text)) {
        ++lineno;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const std::string where = path + ":" + std::to_string(lineno) + ": ";
        if (line.empty() || line[0] == '%') continue;
        // Only the number of constraint lines is kept; their content is not checked here.
        if (line.rfind("\\if", 0) == 0) {
            constraintsseen = true;
            ++a.constraints;
            continue;
        }
        if (line.rfind("\\lattice=", 0) != 0) throw platform::AbnormalEnd(1, where + "neither a factor line nor a constraint line");
        if (constraintsseen) throw platform::AbnormalEnd(1, where + "a factor line after a constraint line");
        const size_t w = line.find(" \\with x");
        if (w == std::string::npos)
            throw platform::AbnormalEnd(1, where + "a factor line is \\lattice=NAME \\with x=X y=Y z=Z (or x1=A ... xN=D)");
        // The lattice name lies between the 9 characters of "\lattice=" and " \with".
        const std::string name = line.substr(9, w - 9);
        // The generators' element names: x=, y=, z= or x1=, x2=, ..., xN=.
        std::vector<std::string> names;
        if (line.compare(w, 9, " \\with x=") == 0) {
            const size_t y = line.find(" y=", w);
            // Looking for z after y stops a " z=" inside the x name from being taken. Each name
            // runs up to the next separator, and z's runs to the end of the line.
            const size_t z = line.find(" z=", y == std::string::npos ? w : y);
            if (y == std::string::npos || z == std::string::npos)
                throw platform::AbnormalEnd(1, where + "a factor line is \\lattice=NAME \\with x=X y=Y z=Z");
            names = {line.substr(w + 9, y - w - 9), line.substr(y + 3, z - y - 3), line.substr(z + 3)};
        } else if (line.compare(w, 10, " \\with x1=") == 0) {
            // Generator g's element name runs up to the next " xK=", which
            // must be generator g + 1's.
            size_t at = w + 10;
            // g is the number expected next. For "x1=a x2=b x3=c", at starts on 'a', finds " x2="
            // and keeps "a", then jumps 3 + 1 characters past the space to 'b'.
            for (int g = 2;; ++g) {
                const auto [next, number] = nextgenerator(line, at);
                if (next == std::string::npos) {
                    names.push_back(line.substr(at));
                    break;
                }
                // The numbers are compared as strings, so "x02=" is rejected as well as an
                // out-of-order generator.
                if (number != std::to_string(g))
                    throw platform::AbnormalEnd(1, where + "a factor line names x" + number + "= where x" +
                                                       std::to_string(g) + "= is expected (the generators x1=, x2=, "
                                                       "x3=, ... come in this order)");
                names.push_back(line.substr(at, next - at));
                at = next + 3 + number.size();
            }
            if (names.size() < 3 || names.size() > static_cast<size_t>(maxfactorgenerators))
                throw platform::AbnormalEnd(1, where + "a factor line names 3 to " + std::to_string(maxfactorgenerators) +
                                                   " generators x1=, x2=, ..., not " + std::to_string(names.size()));
        } else {
            throw platform::AbnormalEnd(1, where + "a factor line is \\lattice=NAME \\with x=X y=Y z=Z (or x1=A ... xN=D)");
        }
        // The first factor sets the generator count for the whole file.
        if (!a.factors.empty() && static_cast<size_t>(a.factors[0].generators()) != names.size())
            throw platform::AbnormalEnd(1, where + "this factor line has " + std::to_string(names.size()) +
                                               " generators, the first one " + std::to_string(a.factors[0].generators()));
        int at = -1;
        for (size_t i = 0; i < ls.size(); ++i)
            if (ls[i].name == name) {
                at = static_cast<int>(i);
                break;
            }
        if (at < 0) throw platform::AbnormalEnd(1, where + "no lattice named \"" + name + "\"");
        const Lattice& l = ls[at];
        std::vector<int> gens;
        for (const std::string& e : names) {
            gens.push_back(elementnamed(l, e));
            if (gens.back() < 0) throw platform::AbnormalEnd(1, where + name + " has no element \"" + e + "\"");
        }
        const Factor f = Factor::of(at, gens);
        a.factors.push_back(f);
    }
    // A file that holds only comments or constraint lines is rejected.
    if (a.factors.empty()) throw platform::AbnormalEnd(1, path + ": no factor line");
    return a;
}

Assignments readassignments(const std::string& path, const std::vector<Lattice>& ls) {
    return parseassignments(readwhole(path), path, ls);
}

// Three-generator factors are written in the short x= y= z= form, and all others in the numbered
// form.
std::string factorline(const std::vector<Lattice>& ls, const Factor& f) {
    const Lattice& l = ls[f.lat];
    if (f.generators() == 3)
        return "\\lattice=" + l.name + " \\with x=" + l.names[f.x] + " y=" + l.names[f.y] + " z=" + l.names[f.z];
    std::string line = "\\lattice=" + l.name + " \\with";
    for (int g = 0; g < f.generators(); ++g) line += " x" + std::to_string(g + 1) + "=" + l.names[f.generator(g)];
    return line;
}

}  // namespace lat
