// The lattice table file reader: one lattice block per call into the next
// slot of the lattice store. Everything before a "\Poset=" line is passed
// over; from there on the block must follow its layout line by line, and
// every departure ends the run with a message naming the lattice or file.
#include <optional>
#include <string>

#include "platform/numconv.h"
#include "varnel.h"

namespace varnel {

namespace {

bool startswith(const std::string& s, const char* k) { return s.rfind(k, 0) == 0; }
bool contains(const std::string& s, const char* k) { return s.find(k) != std::string::npos; }

// One number of an entry: the text before sep, removed with sep.
int32_t takenumber(std::string& rest, char sep) {
    size_t p = rest.find(sep);
    std::string text = p == std::string::npos ? std::string() : rest.substr(0, p);
    int32_t value = platform::toint32(text);
    rest.erase(0, p == std::string::npos ? 0 : p + 1);
    return value;
}

// Parses the entries of one section line: "a<b," (three == false) or
// "a+b=c," / "a*b=c," (three == true, op the operation sign). Runs at least
// once, so an empty line fails on its empty number.
template <typename Store3>
void parseentries(std::string rest, char op, bool three, int32_t n, const std::string& name, Store3 put) {
    do {
        trimleadblanks(rest);
        int32_t a = takenumber(rest, op);
        int32_t b = takenumber(rest, three ? '=' : ',');
        int32_t c = three ? takenumber(rest, ',') : 0;
        if (a < 1 || a > n || b < 1 || b > n || c < 0 || c > n)
            errorstop("Invalid element number in the tables of " + name);
        put(a, b, c);
    } while (!rest.empty());
}

}  // namespace

void trimleadblanks(std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.erase(0, i);
}

void trimtrailblanks(std::string& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    s.resize(n);
}

void checkeof(Varnel& v, int which) {
    platform::InFile& f = which == 1 ? v.files.latfile : v.files.asgfile;
    if (f.ateof()) errorstop("Unexpected end of " + (which == 1 ? v.files.latfilename : v.files.asgfilename));
}

namespace {

// The next line of the lattice table file; the end of the file there stops
// the run.
std::string nextline(Varnel& v) {
    checkeof(v, 1);
    return v.files.latfile.readline();
}

// Passes over everything up to a line beginning "\Poset=" and gives it;
// nothing when the file ends first.
std::optional<std::string> findblock(platform::InFile& f) {
    std::string line;
    do {
        line = f.readline();
    } while (!startswith(line, "\\Poset=") && !f.ateof());
    if (f.ateof()) return std::nullopt;
    return line;
}

// The name: the "\Poset=" line from its eighth character up to the first comma.
std::string blockname(const std::string& line) {
    size_t comma = line.find(',');
    std::string name = comma == std::string::npos ? std::string() : line.substr(7, comma - 7);
    if (name.size() > maxlatname) name.resize(maxlatname);
    return name;
}

int32_t readsize(Varnel& v, const std::string& name) {
    const std::string line = nextline(v);
    if (!startswith(line, "\\size=")) errorstop("Missing or corrupt \"\\size=\" line at the right place");
    const int32_t n = platform::toint32(line.substr(6));
    if (n < 1 || n > maxlatsize)
        errorstop("Invalid size of lattice " + name + " (1 to " + std::to_string(maxlatsize) + " elements allowed)");
    return n;
}

// The "\elements" line and the n entries " name," after it, over as many
// lines as they take.
void readelements(Varnel& v, int32_t l, int32_t n, const std::string& name) {
    Store& st = v.store;
    if (!startswith(nextline(v), "\\elements")) errorstop("Missing \"\\elements ...\" line where expected");
    checkeof(v, 1);
    std::string cur;
    for (int32_t i = 1; i <= n; ++i) {
        if (cur.empty()) cur = nextline(v);
        size_t c = cur.find(',');
        if (c == std::string::npos) errorstop("Corrupt list of elements of " + name + "/" + cur + "/");
        std::string el = c >= 1 ? cur.substr(1, c - 1) : std::string();
        if (el.size() > maxelemname) el.resize(maxelemname);
        st.elements[l][i] = el;
        cur.erase(0, c + 1);
    }
    if (!cur.empty()) errorstop("Corrupt  list of elements of " + name);
}

// The "\edges" line, and the edge lines passed over up to "\ordering:".
void passedges(Varnel& v) {
    if (!startswith(nextline(v), "\\edges")) errorstop("Missing \"\\edges\" line where expected ");
    std::string line;
    do {
        line = nextline(v);
    } while (!startswith(line, "\\ordering:"));
}

// The lines of one section, each parsed by parse unless it holds end; the
// section ends with the line that begins with end (holds end, when atstart
// is false).
template <typename Parse>
void readsection(Varnel& v, const char* end, bool atstart, Parse parse) {
    platform::InFile& f = v.files.latfile;
    std::string line;
    do {
        line = f.readline();
        if (!contains(line, end)) parse(line);
        checkeof(v, 1);
    } while (!(atstart ? startswith(line, end) : contains(line, end)));
}

// The order entries " j<k," up to the "\Join table" line.
void readorder(Varnel& v, int32_t l, int32_t n, const std::string& name) {
    Store& st = v.store;
    checkeof(v, 1);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) st.leq[l][i][j] = false;
    readsection(v, "\\Join table", true, [&](const std::string& line) {
        parseentries(line, '<', false, n, name, [&](int32_t a, int32_t b, int32_t) { st.leq[l][a][b] = true; });
    });
}

// The join entries " j+k=m," up to the "\Meet table" line, then the meet
// entries " j*k=m," up to the "\endlattice" line. An entry the file leaves
// out stays -1.
void readtables(Varnel& v, int32_t l, int32_t n, const std::string& name) {
    Store& st = v.store;
    checkeof(v, 1);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) st.jointab[l][i][j] = st.meettab[l][i][j] = -1;
    readsection(v, "\\Meet table", true, [&](const std::string& line) {
        parseentries(line, '+', true, n, name, [&](int32_t a, int32_t b, int32_t c) { st.jointab[l][a][b] = c; });
    });
    readsection(v, "\\endlattice", false, [&](const std::string& line) {
        parseentries(line, '*', true, n, name, [&](int32_t a, int32_t b, int32_t c) { st.meettab[l][a][b] = c; });
    });
}

}  // namespace

bool readlattice(Varnel& v) {
    Store& st = v.store;
    if (st.numlats >= maxlats) errorstop("Too many input lattices are given.");
    const std::optional<std::string> poset = findblock(v.files.latfile);
    if (!poset) return false;
    const int32_t l = ++st.numlats;
    const std::string name = blockname(*poset);
    st.latname[l] = name;
    const int32_t n = st.latsize[l] = readsize(v, name);
    readelements(v, l, n, name);
    passedges(v);
    readorder(v, l, n, name);
    readtables(v, l, n, name);
    return true;
}

void readlattices(Varnel& v) {
    while (readlattice(v)) {
    }
}

const std::string& Store::elemname(int32_t l, int32_t e) const {
    static const std::string none = "!";
    if (l < 1 || l > maxlats || e < 1 || e > latsize[l]) return none;
    return elements[l][e];
}

}  // namespace varnel
