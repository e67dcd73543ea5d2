#include "formats/assignfile.h"

#include "formats/tablefile.h"
#include "platform/abend.h"

namespace lat {

namespace {

// The element of l named name, or -1.
int elementnamed(const Lattice& l, const std::string& name) {
    for (int e = 0; e < l.n; ++e)
        if (l.names[e] == name) return e;
    return -1;
}

}  // namespace

Assignments parseassignments(const std::string& text, const std::string& path, const std::vector<Lattice>& ls) {
    Assignments a;
    int lineno = 0;
    bool constraintsseen = false;
    for (std::string line : splitlines(text)) {
        ++lineno;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const std::string where = path + ":" + std::to_string(lineno) + ": ";
        if (line.empty() || line[0] == '%') continue;
        if (line.rfind("\\if", 0) == 0) {
            constraintsseen = true;
            ++a.constraints;
            continue;
        }
        if (line.rfind("\\lattice=", 0) != 0) throw platform::AbnormalEnd(1, where + "neither a factor line nor a constraint line");
        if (constraintsseen) throw platform::AbnormalEnd(1, where + "a factor line after a constraint line");
        const size_t w = line.find(" \\with x=");
        const size_t y = line.find(" y=", w == std::string::npos ? 0 : w);
        const size_t z = line.find(" z=", y == std::string::npos ? 0 : y);
        if (w == std::string::npos || y == std::string::npos || z == std::string::npos)
            throw platform::AbnormalEnd(1, where + "a factor line is \\lattice=NAME \\with x=X y=Y z=Z");
        const std::string name = line.substr(9, w - 9);
        const std::string xs = line.substr(w + 9, y - w - 9), ys = line.substr(y + 3, z - y - 3), zs = line.substr(z + 3);
        Factor f;
        f.lat = -1;
        for (size_t i = 0; i < ls.size(); ++i)
            if (ls[i].name == name) {
                f.lat = static_cast<int>(i);
                break;
            }
        if (f.lat < 0) throw platform::AbnormalEnd(1, where + "no lattice named \"" + name + "\"");
        const Lattice& l = ls[f.lat];
        f.x = elementnamed(l, xs);
        f.y = elementnamed(l, ys);
        f.z = elementnamed(l, zs);
        for (auto [e, s] : {std::pair{f.x, xs}, {f.y, ys}, {f.z, zs}})
            if (e < 0) throw platform::AbnormalEnd(1, where + name + " has no element \"" + s + "\"");
        a.factors.push_back(f);
    }
    if (a.factors.empty()) throw platform::AbnormalEnd(1, path + ": no factor line");
    return a;
}

Assignments readassignments(const std::string& path, const std::vector<Lattice>& ls) {
    return parseassignments(readwhole(path), path, ls);
}

std::string factorline(const std::vector<Lattice>& ls, const Factor& f) {
    const Lattice& l = ls[f.lat];
    return "\\lattice=" + l.name + " \\with x=" + l.names[f.x] + " y=" + l.names[f.y] + " z=" + l.names[f.z];
}

}  // namespace lat
