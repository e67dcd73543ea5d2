// Hasse diagrams through the Graphviz library (cgraph builds the graph, gvc
// lays it out with the "dot" layered layout and renders it).
//
// A Hasse diagram is the graph of the covering pairs of a finite poset, each
// pair an edge from the lower to the upper element, without arrowheads. The
// dot layout puts the tail of every edge on a lower layer than its head when
// the rank direction is bottom to top (rankdir=BT), so every element is
// drawn below the elements that cover it, and the least element of a lattice
// at the bottom. Several posets become several clusters of one graph; the
// layout packs the clusters side by side, each framed with its title.
//
// Graphviz reports problems through its own error channel (and would write
// them to standard error); they are collected here instead and the last one
// goes into the message. Rendering goes to memory and the file is written
// here, so that a file that cannot be created is our own message and exit
// code rather than Graphviz's.
#include "latkit/hassediagram.h"

#include <unistd.h>

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <memory>

#include "formats/latticejson.h"
#include "latkit/commands.h"
#include "platform/outputfile.h"

namespace latkit {

namespace {

std::string graphvizmessages;

int collect(char* text) {
    graphvizmessages += text;
    return 0;
}

// Graphviz reads labels as UTF-8; every text is put in as lat::utf8name
// reads it (names of the files in any case, our own text and terms as they
// are, being UTF-8 already). A backslash is doubled, since Graphviz reads
// "\n", "\N" and the like in labels as escapes.
// A name of more than maxlabel characters is cut there and ends in "...":
// a name of thousands of characters would make a picture of gigabytes. The
// caption is our own text and is never cut.
constexpr size_t maxlabel = 60;

std::string labeltext(const std::string& text, bool cut = true) {
    std::string s = lat::utf8name(text);
    // The characters: the bytes that do not continue one.
    size_t chars = 0, keep = s.size();
    for (size_t k = 0; k < s.size(); ++k) {
        if ((static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) continue;
        if (chars++ == maxlabel - 3) keep = k;
    }
    if (cut && chars > maxlabel) s = s.substr(0, keep) + "...";
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

void set(void* obj, const char* name, const std::string& value) {
    agsafeset(obj, const_cast<char*>(name), const_cast<char*>(value.c_str()), const_cast<char*>(""));
}

const char* const generatorcolour = "#f6b26b";  // orange
const char* const extremecolour = "#9fc5e8";    // light blue

struct GraphCloser {
    void operator()(Agraph_t* g) const { agclose(g); }
};

std::unique_ptr<Agraph_t, GraphCloser> build(const std::vector<Diagram>& diagrams, const std::string& caption) {
    std::unique_ptr<Agraph_t, GraphCloser> g(agopen(const_cast<char*>("hasse"), Agdirected, nullptr));
    if (!g) throw platform::AbnormalEnd(2, "Graphviz cannot make a graph");
    set(g.get(), "rankdir", "BT");
    set(g.get(), "nodesep", "0.3");
    set(g.get(), "ranksep", "0.45");
    if (!caption.empty()) {
        set(g.get(), "label", labeltext(caption, false));
        set(g.get(), "labelloc", "b");
        set(g.get(), "fontsize", "12");
    }
    const bool framed = diagrams.size() > 1;
    for (size_t d = 0; d < diagrams.size(); ++d) {
        const Diagram& dg = diagrams[d];
        Agraph_t* sub = g.get();
        if (framed) {
            std::string name = "cluster_";
            name.append(std::to_string(d));
            sub = agsubg(g.get(), const_cast<char*>(name.c_str()), 1);
            set(sub, "label", labeltext(dg.title));
            // Under rankdir=BT a cluster's "b" is its upper side.
            set(sub, "labelloc", "b");
            set(sub, "color", "#b0b0b0");
        }
        std::vector<Agnode_t*> nodes;
        for (size_t e = 0; e < dg.labels.size(); ++e) {
            std::string name = "p";
            name.append(std::to_string(d)).append("_").append(std::to_string(e));
            Agnode_t* v = agnode(sub, const_cast<char*>(name.c_str()), 1);
            set(v, "label", labeltext(dg.labels[e]));
            set(v, "fontsize", "11");
            if (dg.boxes) {
                set(v, "shape", "box");
                set(v, "style", "rounded");
                set(v, "height", "0.3");
                set(v, "margin", "0.06,0.03");
            } else {
                set(v, "shape", "circle");
                set(v, "width", "0.35");
                set(v, "fixedsize", "false");
                set(v, "margin", "0.03");
            }
            const int mark = e < dg.marks.size() ? dg.marks[e] : 0;
            if (mark != 0) {
                set(v, "style", dg.boxes ? "rounded,filled" : "filled");
                set(v, "fillcolor", mark == 1 ? generatorcolour : extremecolour);
            }
            if (e < dg.xlabels.size() && !dg.xlabels[e].empty()) {
                set(v, "xlabel", labeltext(dg.xlabels[e]));
                set(v, "fontcolor", "black");
            }
            nodes.push_back(v);
        }
        for (auto [a, b] : dg.covers) {
            Agedge_t* e = agedge(sub, nodes.at(a), nodes.at(b), nullptr, 1);
            set(e, "dir", "none");
        }
    }
    return g;
}

}  // namespace

std::optional<Format> formatnamed(const std::string& name) {
    if (name == "svg") return Format::svg;
    if (name == "png") return Format::png;
    if (name == "pdf") return Format::pdf;
    if (name == "dot" || name == "gv") return Format::dot;
    return std::nullopt;
}

std::optional<Format> formatoffile(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return formatnamed(ext);
}

// Standard error (file descriptor 2) redirected into a temporary file for
// the object's life; release() puts it back and gives what was written.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? ::dup(2) : -1;
        if (saved_ >= 0) ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture() { release(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string release() {
        std::string text;
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char buf[4096];
            for (size_t k; (k = std::fread(buf, 1, sizeof buf, file_)) > 0;) text.append(buf, k);
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

std::string render(const std::vector<Diagram>& diagrams, const std::string& caption, Format format) {
    graphvizmessages.clear();
    agseterrf(collect);
    agseterr(AGERR);
    auto fail = [](const std::string& what) {
        std::string msg = graphvizmessages;
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        for (char& c : msg)
            if (c == '\n') c = ' ';
        std::string line = what;
        if (!msg.empty()) line.append(" (").append(msg).append(")");
        throw platform::AbnormalEnd(2, line);
    };
    auto g = build(diagrams, caption);
    if (format == Format::dot) {
        char* buf = nullptr;
        size_t len = 0;
        std::FILE* mem = open_memstream(&buf, &len);
        if (!mem) fail("cannot write the graph");
        const int rc = agwrite(g.get(), mem);
        std::fclose(mem);
        std::string out(buf, len);
        std::free(buf);
        if (rc != 0) fail("Graphviz cannot write the graph");
        return out;
    }
    struct ContextFree {
        void operator()(GVC_t* c) const { gvFreeContext(c); }
    };
    // Graphviz's plugins write their warnings straight to standard error;
    // they are held back while it works and shown only with a failure.
    StderrCapture capture;
    std::unique_ptr<GVC_t, ContextFree> gvc(gvContext());
    if (!gvc) fail("Graphviz cannot start");
    if (gvLayout(gvc.get(), g.get(), "dot") != 0) fail("Graphviz cannot lay out the diagram");
    const char* fmt = format == Format::svg ? "svg" : format == Format::png ? "png" : "pdf";
    char* data = nullptr;
    unsigned int length = 0;
    const int rc = gvRenderData(gvc.get(), g.get(), fmt, &data, &length);
    std::string out;
    if (rc == 0 && data) out.assign(data, length);
    if (data) gvFreeRenderData(data);
    gvFreeLayout(gvc.get(), g.get());
    graphvizmessages += capture.release();
    if (rc != 0 || out.empty())
        fail(std::string("Graphviz cannot write ") + fmt +
             " on this machine (are its plugins installed and registered? \"dot -c\" registers them)");
    return out;
}

std::vector<std::pair<double, double>> layout(const Diagram& diagram) {
    graphvizmessages.clear();
    agseterrf(collect);
    agseterr(AGERR);
    std::unique_ptr<Agraph_t, GraphCloser> g(agopen(const_cast<char*>("hasse"), Agdirected, nullptr));
    if (!g) throw platform::AbnormalEnd(2, "Graphviz cannot make a graph");
    set(g.get(), "rankdir", "BT");
    set(g.get(), "nodesep", "0.25");
    set(g.get(), "ranksep", "0.5");
    std::vector<Agnode_t*> nodes;
    for (size_t e = 0; e < diagram.labels.size(); ++e) {
        const std::string name = "n" + std::to_string(e);
        Agnode_t* v = agnode(g.get(), const_cast<char*>(name.c_str()), 1);
        set(v, "label", "");
        set(v, "shape", "circle");
        set(v, "width", "0.2");
        set(v, "fixedsize", "true");
        nodes.push_back(v);
    }
    for (auto [a, b] : diagram.covers) agedge(g.get(), nodes.at(a), nodes.at(b), nullptr, 1);
    struct ContextFree {
        void operator()(GVC_t* c) const { gvFreeContext(c); }
    };
    StderrCapture capture;
    std::unique_ptr<GVC_t, ContextFree> gvc(gvContext());
    if (!gvc || gvLayout(gvc.get(), g.get(), "dot") != 0) {
        graphvizmessages += capture.release();
        std::string msg = graphvizmessages;
        for (char& c : msg)
            if (c == '\n') c = ' ';
        throw platform::AbnormalEnd(2, "Graphviz cannot lay out the diagram" + (msg.empty() ? "" : " (" + msg + ")"));
    }
    std::vector<std::pair<double, double>> at;
    for (Agnode_t* v : nodes) at.emplace_back(ND_coord(v).x, ND_coord(v).y);
    gvFreeLayout(gvc.get(), g.get());
    return at;
}

void writepicture(const std::string& path, const std::vector<Diagram>& diagrams, const std::string& caption,
                  Format format) {
    // The file is opened before the layout, so that one that cannot be
    // written fails at once; it takes its name when the picture is whole.
    platform::OutputFile out(path);
    out.write(render(diagrams, caption, format));
    out.commit();
}

}  // namespace latkit

// Under LeakSanitizer: memory that Graphviz 2.42 and fontconfig never give
// back is not a leak of latkit's: Graphviz keeps the text of its plugin
// configuration (read by gvContext) and, for clusters, the skeleton nodes and
// edges of the dot layout's crossing minimisation (all allocated through
// libgvc's gmalloc); fontconfig keeps its font caches, filled when the pango
// plugin measures labels. The graph that latkit builds is cgraph's (libcgraph),
// so its leaks would still show. The sanitizer runtime calls this hook, when
// a sanitized build has one, for its default suppressions.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libgvc.so\n"
           "leak:libfontconfig.so\n";
}

// And without the table of the suppressions used on standard error, which
// would stand beside latkit's own one-line messages.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
