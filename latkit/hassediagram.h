// Hasse diagrams drawn by Graphviz: one or more finite posets, each given by
// its node labels and covering pairs, as one picture.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace latkit {

// One poset to draw. Nodes are 0 .. labels.size()-1.
struct Diagram {
    std::string title;                        // shown above the poset; empty: none
    std::vector<std::string> labels;          // the text in each node
    std::vector<std::pair<int, int>> covers;  // covering pairs (lower, upper)
    // How a node stands out: 0 plainly, 1 a generator, 2 an atom or coatom.
    // Empty: every node plainly.
    std::vector<int> marks;
    // Text beside a node (the generator names); empty: none.
    std::vector<std::string> xlabels;
    // Where each node stands: its row (its height) and its place across the
    // row (any unit; only the order and the proportions are kept), from
    // hasselayout.h. Empty: Graphviz's dot lays the poset out.
    std::vector<int> row;
    std::vector<double> across;
    // The title of each node in an SVG picture (the element's name and
    // term); empty: its label.
    std::vector<std::string> titles;
    bool boxes = false;  // long labels: rounded boxes instead of circles
};

enum class Format { svg, png, pdf, dot };

// The widest picture, in pixels, unless --width says otherwise.
constexpr int defaultwidth = 1600;

// The format of a name ("svg", "png", "pdf", "dot"), or of a file name's
// extension (".svg", ...); nullopt for anything else.
std::optional<Format> formatnamed(const std::string& name);
std::optional<Format> formatoffile(const std::string& path);

// The picture of the diagrams in a grid no wider than width pixels (a
// diagram wider than that scaled down), each in a frame with its title when
// there are several, least elements at the bottom, every node on the row of
// its height and edges straight; caption goes under the whole picture. In
// SVG, each node and each covering pair is a group with a title (the
// element's, and "lower->upper"). For Format::dot, the Graphviz
// source of the graph (no layout). Ends the run (code 2) when Graphviz
// cannot lay out or render it.
std::string render(const std::vector<Diagram>& diagrams, const std::string& caption, Format format,
                   int width = defaultwidth);

// render(), written to path; a file that cannot be written ends the run with
// code 2.
void writepicture(const std::string& path, const std::vector<Diagram>& diagrams, const std::string& caption,
                  Format format, int width = defaultwidth);

}  // namespace latkit
