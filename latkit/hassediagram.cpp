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
#include <algorithm>
#include <memory>
#include <unordered_map>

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

// The characters of a UTF-8 text: the bytes that do not continue one.
size_t characters(const std::string& text) {
    size_t k = 0;
    for (unsigned char c : text) k += (c & 0xC0) != 0x80;
    return k;
}

void setnode(Agnode_t* v, const Diagram& dg, size_t e) {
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
}

std::string point(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f,%.1f!", x, y);
    return text;
}

std::string inches(double points) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", points / 72);
    return text;
}

// A diagram's nodes where they stand, in points, the least row at y = 0,
// centred on x = 0: each row in the order of the layout, at the layout's
// places as far as the nodes' widths let them; where they do not, the row
// is pushed apart from the left and from the right and the two are
// averaged (which keeps a mirror image a mirror image).
struct Placed {
    std::vector<double> x, y, w;
    double x0 = 0, x1 = 0, y1 = 0;
};

Placed place(const Diagram& dg) {
    const size_t n = dg.labels.size();
    Placed p;
    p.x.assign(n, 0);
    p.y.assign(n, 0);
    p.w.assign(n, 0);
    const double charwidth = 6.6, rowgap = dg.boxes ? 48 : 54;
    int top = 0;
    for (size_t e = 0; e < n; ++e) {
        const double text = charwidth * static_cast<double>(std::min(characters(lat::utf8name(dg.labels[e])), maxlabel));
        p.w[e] = dg.boxes ? text + 12 : std::max(25.0, text + 6);
        if (e < dg.xlabels.size() && !dg.xlabels[e].empty())
            p.w[e] += 2 * charwidth * static_cast<double>(dg.xlabels[e].size()) + 8;
        top = std::max(top, dg.row[e]);
    }
    std::vector<std::vector<int>> rows(static_cast<size_t>(top) + 1);
    for (size_t e = 0; e < n; ++e) rows[dg.row[e]].push_back(static_cast<int>(e));
    // The layout's unit (30 points between neighbours) made the width of a
    // usual node and a half.
    std::vector<double> widths(p.w);
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return dg.across[a] < dg.across[b]; });
    std::sort(widths.begin(), widths.end());
    const double scale = (widths.empty() ? 25 : widths[widths.size() / 2]) * 1.5 / 30;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const size_t m = row.size();
        std::vector<double> left(m), right(m);
        auto room = [&](size_t i) { return (p.w[row[i - 1]] + p.w[row[i]]) / 2 + 8; };
        for (size_t i = 0; i < m; ++i) {
            left[i] = dg.across[row[i]] * scale;
            if (i > 0) left[i] = std::max(left[i], left[i - 1] + room(i));
        }
        for (size_t i = m; i-- > 0;) {
            right[i] = dg.across[row[i]] * scale;
            if (i + 1 < m) right[i] = std::min(right[i], right[i + 1] - room(i + 1));
        }
        for (size_t i = 0; i < m; ++i) p.x[row[i]] = (left[i] + right[i]) / 2;
    }
    p.x0 = 1e300, p.x1 = -1e300;
    for (size_t e = 0; e < n; ++e) {
        p.x0 = std::min(p.x0, p.x[e] - p.w[e] / 2);
        p.x1 = std::max(p.x1, p.x[e] + p.w[e] / 2);
    }
    if (n == 0) p.x0 = p.x1 = 0;
    // Rows further apart in a picture much wider than high, so that scaled
    // down to the width it is still seen.
    const double gap = top == 0 ? rowgap : std::max((p.x1 - p.x0) / 1.6 / top, rowgap);
    for (size_t e = 0; e < n; ++e) p.y[e] = gap * dg.row[e];
    p.y1 = gap * top;
    return p;
}

std::unique_ptr<Agraph_t, GraphCloser> build(const std::vector<Diagram>& diagrams, const std::string& caption,
                                             int width, bool& placed) {
    std::unique_ptr<Agraph_t, GraphCloser> g(agopen(const_cast<char*>("hasse"), Agdirected, nullptr));
    if (!g) throw platform::AbnormalEnd(2, "Graphviz cannot make a graph");
    placed = !diagrams.empty();
    for (const Diagram& dg : diagrams) placed &= dg.row.size() == dg.labels.size() && dg.across.size() == dg.labels.size();
    const bool framed = diagrams.size() > 1;
    if (!placed) {
        // The dot layout, every node on the rank of its row when rows are given.
        set(g.get(), "rankdir", "BT");
        set(g.get(), "nodesep", "0.3");
        set(g.get(), "ranksep", "0.45");
        set(g.get(), "splines", "line");
        if (!caption.empty()) {
            set(g.get(), "label", labeltext(caption, false));
            set(g.get(), "labelloc", "b");
            set(g.get(), "fontsize", "12");
        }
        for (size_t d = 0; d < diagrams.size(); ++d) {
            const Diagram& dg = diagrams[d];
            Agraph_t* sub = g.get();
            if (framed) {
                std::string name = "cluster_";
                name.append(std::to_string(d));
                sub = agsubg(g.get(), const_cast<char*>(name.c_str()), 1);
                set(sub, "label", labeltext(dg.title));
                set(sub, "labelloc", "b");
                set(sub, "color", "#b0b0b0");
            }
            std::vector<Agnode_t*> nodes;
            for (size_t e = 0; e < dg.labels.size(); ++e) {
                std::string name = "p";
                name.append(std::to_string(d)).append("_").append(std::to_string(e));
                Agnode_t* v = agnode(sub, const_cast<char*>(name.c_str()), 1);
                setnode(v, dg, e);
                nodes.push_back(v);
            }
            for (auto [a, b] : dg.covers) {
                Agedge_t* e = agedge(sub, nodes.at(a), nodes.at(b), nullptr, 1);
                set(e, "dir", "none");
            }
        }
        return g;
    }
    // Every node where it stands ("pos" with "!", laid out by neato's "nop"),
    // the diagrams packed in rows of a grid no wider than the picture.
    set(g.get(), "splines", "line");
    set(g.get(), "outputorder", "nodesfirst");
    set(g.get(), "pad", "0.2");
    std::vector<Placed> placedd;
    for (const Diagram& dg : diagrams) placedd.push_back(place(dg));
    const double limit = width * 0.75;  // points, at 96 pixels an inch
    const double margin = 14, titleroom = framed ? 22 : 0;
    // The grid: diagrams left to right, a new row when the next would pass
    // the limit; rows top down.
    std::vector<double> dx(diagrams.size()), dy(diagrams.size());
    {
        double x = 0, rowtop = 0, rowheight = 0;
        std::vector<size_t> inrow;
        std::vector<std::vector<size_t>> gridrows;
        for (size_t d = 0; d < diagrams.size(); ++d) {
            const double w = placedd[d].x1 - placedd[d].x0 + 2 * margin;
            if (!inrow.empty() && x + w > limit) {
                gridrows.push_back(inrow);
                inrow.clear();
                x = 0;
            }
            inrow.push_back(d);
            x += w + margin;
        }
        if (!inrow.empty()) gridrows.push_back(inrow);
        for (const auto& r : gridrows) {
            rowheight = 0;
            for (size_t d : r) rowheight = std::max(rowheight, placedd[d].y1 + 2 * margin + titleroom + 20);
            x = 0;
            for (size_t d : r) {
                dx[d] = x + margin - placedd[d].x0;
                dy[d] = rowtop - rowheight + margin + 10;
                x += placedd[d].x1 - placedd[d].x0 + 3 * margin;
            }
            rowtop -= rowheight + margin;
        }
    }
    double right = 0, bottom = 0;
    for (size_t d = 0; d < diagrams.size(); ++d) {
        right = std::max(right, dx[d] + placedd[d].x1 + margin);
        bottom = std::min(bottom, dy[d] - margin - 10);
    }
    // Each diagram of several in a cluster whose frame ("bb") and title
    // ("lp") are set here, as the "nop" layout wants them.
    std::vector<Agraph_t*> subs(diagrams.size(), g.get());
    if (framed)
        for (size_t d = 0; d < diagrams.size(); ++d) {
            const Placed& p = placedd[d];
            const double x0 = dx[d] + p.x0 - margin, y0 = dy[d] - margin - 10;
            const double x1 = dx[d] + p.x1 + margin, y1 = dy[d] + p.y1 + margin + 20 + titleroom;
            const std::string name = "cluster_" + std::to_string(d);
            subs[d] = agsubg(g.get(), const_cast<char*>(name.c_str()), 1);
            char bb[128];
            std::snprintf(bb, sizeof bb, "%.1f,%.1f,%.1f,%.1f", x0, y0, x1, y1);
            set(subs[d], "bb", bb);
            set(subs[d], "label", labeltext(diagrams[d].title));
            set(subs[d], "color", "#b0b0b0");
            std::string lp = point((x0 + x1) / 2, y1 - 14);
            lp.pop_back();
            set(subs[d], "lp", lp);
        }
    for (size_t d = 0; d < diagrams.size(); ++d) {
        const Diagram& dg = diagrams[d];
        std::vector<Agnode_t*> nodes;
        for (size_t e = 0; e < dg.labels.size(); ++e) {
            std::string name = "p";
            name.append(std::to_string(d)).append("_").append(std::to_string(e));
            Agnode_t* v = agnode(subs[d], const_cast<char*>(name.c_str()), 1);
            setnode(v, dg, e);
            set(v, "id", name);
            set(v, "pos", point(dx[d] + placedd[d].x[e], dy[d] + placedd[d].y[e]));
            nodes.push_back(v);
        }
        for (auto [a, b] : dg.covers) {
            Agedge_t* e = agedge(subs[d], nodes.at(a), nodes.at(b), nullptr, 1);
            set(e, "dir", "none");
            set(e, "id", "p" + std::to_string(d) + "_" + std::to_string(a) + "-p" + std::to_string(d) + "_" +
                             std::to_string(b));
        }
    }
    if (!caption.empty()) {
        size_t lines = 1;
        for (char ch : caption) lines += ch == '\n';
        set(g.get(), "label", labeltext(caption, false));
        set(g.get(), "fontsize", "12");
        const double low = bottom - 8 - 16.0 * static_cast<double>(lines);
        std::string lp = point(right / 2, low + 8.0 * static_cast<double>(lines));
        lp.pop_back();
        set(g.get(), "lp", lp);
        char bb[128];
        std::snprintf(bb, sizeof bb, "%.1f,%.1f,%.1f,%.1f", 0.0, low, right, 0.0);
        set(g.get(), "bb", bb);
    }
    // Wider than the limit (a wide free lattice): scaled down to it.
    set(g.get(), "size", inches(limit) + ",1000");
    return g;
}

// The SVG with each group's title the element's (and "lower->upper" for a
// covering pair) instead of Graphviz's node names.
std::string xmltext(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string titled(const std::string& svg, const std::vector<Diagram>& diagrams) {
    std::unordered_map<std::string, std::string> titles;
    for (size_t d = 0; d < diagrams.size(); ++d) {
        const Diagram& dg = diagrams[d];
        auto name = [&](size_t e) { return "p" + std::to_string(d) + "_" + std::to_string(e); };
        auto title = [&](size_t e) {
            return e < dg.titles.size() && !dg.titles[e].empty() ? labeltext(dg.titles[e], false)
                                                                 : labeltext(dg.labels[e], false);
        };
        for (size_t e = 0; e < dg.labels.size(); ++e) titles[name(e)] = xmltext(title(e));
        for (auto [a, b] : dg.covers)
            titles[name(static_cast<size_t>(a)) + "&#45;&gt;" + name(static_cast<size_t>(b))] =
                xmltext(labeltext(dg.labels[a], false) + "->" + labeltext(dg.labels[b], false));
        titles["cluster_" + std::to_string(d)] = xmltext(labeltext(dg.title));
    }
    std::string out;
    out.reserve(svg.size() + svg.size() / 4);
    size_t at = 0;
    for (size_t open; (open = svg.find("<title>", at)) != std::string::npos;) {
        const size_t from = open + 7, close = svg.find("</title>", from);
        if (close == std::string::npos) break;
        out.append(svg, at, from - at);
        const auto it = titles.find(svg.substr(from, close - from));
        if (it != titles.end()) out += it->second;
        else out.append(svg, from, close - from);
        at = close;
    }
    out.append(svg, at, std::string::npos);
    return out;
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

std::string render(const std::vector<Diagram>& diagrams, const std::string& caption, Format format, int width) {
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
    bool placed = false;
    auto g = build(diagrams, caption, width, placed);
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
    if (gvLayout(gvc.get(), g.get(), placed ? "nop" : "dot") != 0) fail("Graphviz cannot lay out the diagram");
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
    return format == Format::svg ? titled(out, diagrams) : out;
}

void writepicture(const std::string& path, const std::vector<Diagram>& diagrams, const std::string& caption,
                  Format format, int width) {
    // The file is opened before the layout, so that one that cannot be
    // written fails at once; it takes its name when the picture is whole.
    platform::OutputFile out(path);
    out.write(render(diagrams, caption, format, width));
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
