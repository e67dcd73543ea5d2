// Lattices as JSON objects (see latticejson.h for the layout).
#include "formats/latticejson.h"

namespace lat {

namespace {

// The characters of the Windows-1252 code page at bytes 80 to 9F (the five
// bytes it leaves unassigned keep their own numbers, as in Latin-1); the
// bytes A0 to FF are the code points of the same number.
constexpr char32_t cp1252[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 character that begins at s[at]
// (shortest form, no surrogate, at most U+10FFFF), or 0 when none does.
size_t utf8length(const std::string& s, size_t at) {
    const auto byte = [&](size_t k) { return at + k < s.size() ? static_cast<unsigned char>(s[at + k]) : 0u; };
    const unsigned c = byte(0);
    size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (byte(1) < lo || byte(1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    return len;
}

}  // namespace

std::string utf8name(const std::string& name) {
    std::string out;
    for (size_t at = 0; at < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++at;
        } else if (const size_t len = utf8length(name, at); len > 0) {
            out.append(name, at, len);
            at += len;
        } else {
            append(out, c < 0xA0 ? cp1252[c - 0x80] : c);
            ++at;
        }
    }
    return out;
}

nlohmann::ordered_json latticejson(const Lattice& l) {
    nlohmann::ordered_json j;
    j["name"] = utf8name(l.name);
    j["size"] = l.n;
    auto& elements = j["elements"] = nlohmann::ordered_json::array();
    for (const auto& e : l.names) elements.push_back(utf8name(e));
    auto& covers = j["covers"] = nlohmann::ordered_json::array();
    for (int a = 0; a < l.n; ++a)
        for (int b = 0; b < l.n; ++b)
            if (has(l.uppercovers(a), b)) covers.push_back({a, b});
    auto table = [&](bool join) {
        nlohmann::ordered_json t = nlohmann::ordered_json::array();
        for (int a = 0; a < l.n; ++a) {
            nlohmann::ordered_json row = nlohmann::ordered_json::array();
            for (int b = 0; b < l.n; ++b) row.push_back(join ? l.j(a, b) : l.m(a, b));
            t.push_back(std::move(row));
        }
        return t;
    };
    j["join"] = table(true);
    j["meet"] = table(false);
    return j;
}

nlohmann::ordered_json latticesjson(const std::vector<Lattice>& ls) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto& l : ls) a.push_back(latticejson(l));
    return a;
}

}  // namespace lat
