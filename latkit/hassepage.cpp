// The page is the template page/hasse.html with page/hasse.css and
// page/hasse.js put inline (compiled in from the generated hassepage_sources.h)
// and the posets as one JSON object in a script element of type
// application/json, which the script reads and draws. No name is ever put
// into the HTML itself: the script sets them as text of the elements it
// makes. In the JSON, "<", ">" and "&" are written as \u003c, \u003e and
// \u0026 (they only occur inside strings), so that no name can close the
// script element ("</script>") or open a comment.
#include "latkit/hassepage.h"

#include <nlohmann/json.hpp>

#include "latkit/hassepage_sources.h"
#include "platform/outputfile.h"

namespace latkit {

namespace {

// The JSON text safe inside a script element.
std::string scriptsafe(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (char c : json) {
        if (c == '<') out += "\\u003c";
        else if (c == '>') out += "\\u003e";
        else if (c == '&') out += "\\u0026";
        else out += c;
    }
    return out;
}

void replaceonce(std::string& text, const std::string& mark, const std::string& with) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), with);
}

}  // namespace

std::string hassepage(const std::vector<PagePoset>& posets) {
    nlohmann::json j;
    nlohmann::json& list = j["posets"] = nlohmann::json::array();
    for (const PagePoset& p : posets) {
        nlohmann::json o;
        o["name"] = p.name;
        o["lattice"] = p.islattice;
        o["names"] = p.names;
        nlohmann::json covers = nlohmann::json::array();
        for (auto [a, b] : p.covers) covers.push_back({a, b});
        o["covers"] = std::move(covers);
        // Whole points are enough for a position.
        nlohmann::json xs = nlohmann::json::array(), ys = nlohmann::json::array();
        for (auto [x, y] : p.at) {
            xs.push_back(static_cast<long>(x * 10 + (x < 0 ? -0.5 : 0.5)) / 10.0);
            ys.push_back(static_cast<long>(y * 10 + (y < 0 ? -0.5 : 0.5)) / 10.0);
        }
        o["x"] = std::move(xs);
        o["y"] = std::move(ys);
        if (!p.z.empty()) {
            nlohmann::json zs = nlohmann::json::array();
            for (double z : p.z) zs.push_back(static_cast<long>(z * 10 + (z < 0 ? -0.5 : 0.5)) / 10.0);
            o["z"] = std::move(zs);
            o["turn"] = static_cast<long>(p.turn * 1000 + 0.5) / 1000.0;
        }
        if (!p.terms.empty()) o["terms"] = p.terms;
        if (!p.generators.empty()) {
            nlohmann::json g = nlohmann::json::array();
            for (const auto& [e, name] : p.generators) g.push_back({e, name});
            o["generators"] = std::move(g);
        }
        if (!p.about.empty()) o["about"] = p.about;
        list.push_back(std::move(o));
    }
    // Bytes that are not UTF-8 (never in names read through utf8name) become U+FFFD.
    const std::string data = scriptsafe(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    std::string page(pagehtml);
    replaceonce(page, "/*@hasse.css@*/", std::string(pagecss));
    replaceonce(page, "/*@hasse.js@*/", std::string(pagejs));
    replaceonce(page, "@hasse.data@", data);
    return page;
}

void writehassepage(const std::string& path, const std::vector<PagePoset>& posets) {
    platform::OutputFile out(path);
    out.write(hassepage(posets));
    out.commit();
}

}  // namespace latkit
