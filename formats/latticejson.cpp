// Lattices as JSON objects (see latticejson.h for the layout).
#include "formats/latticejson.h"

namespace lat {

std::string utf8name(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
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
