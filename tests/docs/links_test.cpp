// Every relative link and picture in the markdown files of the source tree
// leads to a file or folder that exists, and a link to a heading
// (FILE.md#anchor or #anchor) to a heading that exists, with the anchors
// made as the usual markdown renderers make them. Links with a scheme
// (https:, mailto:) are not followed; links inside code (fenced blocks and
// `code spans`) are not links.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readfile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fence is three backticks or three tildes after at most three blanks; in the callers each such
// line flips the fenced state, whichever kind opened the block.
bool isfence(const std::string& line) {
    size_t i = line.find_first_not_of(' ');
    return i != std::string::npos && i < 4 && (line.compare(i, 3, "```") == 0 || line.compare(i, 3, "~~~") == 0);
}

// The lines of a markdown text outside fenced code blocks, with the code
// spans blanked out.
std::vector<std::string> proselines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool fenced = false;
    while (std::getline(in, line)) {
        if (isfence(line)) {
            // Fence lines themselves are dropped along with the code between them.
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        std::string out;
        for (size_t i = 0; i < line.size();) {
            if (line[i] != '`') {
                out += line[i++];
                continue;
            }
            // ticks is the length of the run of backticks at i; when that run reaches the end of
            // the line, find_first_not_of gives npos and the next line takes the rest of the line
            // instead.
            size_t ticks = line.find_first_not_of('`', i) - i;
            if (line.find_first_not_of('`', i) == std::string::npos) ticks = line.size() - i;
            // The span ends at the next place where that many backticks appear. In "``[b](x) `
            // c``" the run is two long, the single backtick inside does not match, and the span
            // ends at the closing pair.
            size_t close = line.find(std::string(ticks, '`'), i + ticks);
            if (close == std::string::npos) {   // an unclosed backtick is text
                out += line.substr(i, ticks);
                i += ticks;
                continue;
            }
            // The span becomes blanks of the same length, so columns stay the same and a "]("
            // inside it is no longer found.
            out += std::string(close + ticks - i, ' ');
            i = close + ticks;
        }
        lines.push_back(out);
    }
    return lines;
}

// The targets of the inline links and pictures, [text](target) and
// ![alt](target "title"), and of the link definitions [label]: target.
std::vector<std::string> linktargets(const std::string& text) {
    std::vector<std::string> targets;
    for (const std::string& line : proselines(text)) {
        size_t first = line.find_first_not_of(' ');
        // A definition starts with [ after at most three blanks, and its first ] must be followed
        // directly by ": ". "[not a definition] : x" fails this and, having no "](", gives no
        // target.
        if (first != std::string::npos && first < 4 && line[first] == '[') {
            size_t close = line.find("]: ", first);
            if (close != std::string::npos && line.find(']', first) == close) {
                std::string t = line.substr(close + 3);
                // Anything after the first blank, such as a quoted title, is dropped.
                t = t.substr(0, t.find(' '));
                if (!t.empty()) targets.push_back(t);
                continue;
            }
        }
        // Each "](" starts a target that runs to the next ')', so a target cannot contain ')'.
        for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
            size_t start = at + 2;
            size_t end = line.find(')', start);
            // Without a closing ')', the rest of the line is not searched.
            if (end == std::string::npos) break;
            std::string t = line.substr(start, end - start);
            // The angle-bracket form keeps blanks, so "<with blank.md>" gives "with blank.md".
            if (!t.empty() && t.front() == '<') {
                size_t gt = t.find('>');
                t = t.substr(1, gt == std::string::npos ? std::string::npos : gt - 1);
            } else {
                t = t.substr(0, t.find(' '));
            }
            if (!t.empty()) targets.push_back(t);
        }
    }
    return targets;
}

// The anchor of a heading's text: lower case, every character but letters,
// digits, blanks, hyphens and underscores dropped (bytes of UTF-8 letters
// kept), blanks turned into hyphens.
std::string anchorof(const std::string& heading) {
    std::string a;
    for (unsigned char c : heading) {
        // For example, "MPI: `--part`" becomes "mpi---part": the colon and backticks are dropped,
        // and the blank becomes a hyphen before the two hyphens kept. In "Jónsson's" the bytes of
        // ó are kept and the apostrophe dropped.
        if (c >= 'A' && c <= 'Z') a += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c >= 0x80) a += char(c);
        else if (c == ' ') a += '-';
    }
    return a;
}

// The anchors of a markdown text's headings; a heading met again gets -1,
// -2, ... after its anchor.
std::set<std::string> anchors(const std::string& text) {
    std::set<std::string> found;
    std::map<std::string, int> seen;
    std::istringstream in(text);
    std::string line;
    bool fenced = false;
    while (std::getline(in, line)) {
        // The fence line starts with a backtick or tilde, not '#', so it is skipped right after
        // flipping the state.
        if (isfence(line)) fenced = !fenced;
        if (fenced || line.empty() || line[0] != '#') continue;
        size_t hashes = line.find_first_not_of('#');
        // Takes one to six '#' followed by a blank. "#not a heading" has no blank, "####### seven"
        // has seven, and a line of only '#' gives npos.
        if (hashes > 6 || hashes == std::string::npos || line[hashes] != ' ') continue;
        std::string h = line.substr(hashes + 1);
        while (!h.empty() && (h.back() == ' ' || h.back() == '#' || h.back() == '\r')) h.pop_back();
        std::string a = anchorof(h);
        // seen counts each base anchor, so the second "Running unattended" gets count 1 and the
        // anchor "running-unattended-1".
        int n = seen[a]++;
        found.insert(n == 0 ? a : a + "-" + std::to_string(n));
    }
    return found;
}

bool hasscheme(const std::string& t) {
    size_t colon = t.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(t[i])) && t[i] != '+' && t[i] != '-' && t[i] != '.') return false;
    return true;
}

// What is wrong with the links of the markdown file md, one line each.
std::vector<std::string> brokenlinks(const fs::path& md, const fs::path& root) {
    std::vector<std::string> broken;
    const std::string text = readfile(md);
    const std::string name = fs::relative(md, root).generic_string();
    for (const std::string& t : linktargets(text)) {
        if (hasscheme(t)) continue;
        size_t hash = t.find('#');
        // With no '#', substr(0, npos) is the whole target.
        std::string path = t.substr(0, hash);
        std::string anchor = hash == std::string::npos ? "" : t.substr(hash + 1);
        // An empty path, as in "#anchor", means the file itself.
        fs::path target = path.empty() ? md : md.parent_path() / path;
        // This runs before the existence check, so "/etc/passwd" is reported as not relative even
        // though it exists.
        if (!path.empty() && path.front() == '/') {
            broken.push_back(name + ": " + t + " is not relative");
            continue;
        }
        if (!fs::exists(target)) {
            broken.push_back(name + ": " + t + " leads to no file");
            continue;
        }
        // Anchors are checked only against markdown files; an anchor on a folder or a picture is
        // not checked.
        if (!anchor.empty() && target.extension() == ".md" && fs::is_regular_file(target) &&
            anchors(readfile(target)).count(anchor) == 0)
            broken.push_back(name + ": " + t + " leads to no heading of " + target.filename().string());
    }
    return broken;
}

// The markdown files of the source tree; build folders (with a
// CMakeCache.txt) and hidden folders are passed over.
std::vector<fs::path> markdownfiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            // disable_recursion_pending keeps the iterator out of hidden folders and build folders
            // while still listing the folder itself.
            if (p.filename().string().front() == '.' || fs::exists(p / "CMakeCache.txt")) it.disable_recursion_pending();
            continue;
        }
        if (p.extension() == ".md") files.push_back(p);
    }
    return files;
}

TEST(MarkdownLinks, EveryLinkOfTheSourceTreeLeadsToAFileAndHeading) {
    // The source tree is the parent of the LT_FIXTURES folder.
    const fs::path root = fs::path(LT_FIXTURES).parent_path();
    const std::vector<fs::path> files = markdownfiles(root);
    // This makes sure the root is right, since a wrong root with no markdown files would leave the
    // report empty and the test passing.
    ASSERT_TRUE(fs::exists(root / "README.md"));
    ASSERT_NE(std::find(files.begin(), files.end(), root / "README.md"), files.end());
    std::string report;
    for (const fs::path& md : files)
        for (const std::string& b : brokenlinks(md, root)) report += b + "\n";
    EXPECT_EQ(report, "");
}

TEST(MarkdownLinks, LinksFoundInText) {
    struct Case {
        const char* text;
        std::vector<std::string> targets;
    };
    const Case cases[] = {
        {"see [the manual](docs/varnel.md) and ![a picture](free18.png)", {"docs/varnel.md", "free18.png"}},
        {"[a](x.md#some-heading \"title\") then [b](<with blank.md>)", {"x.md#some-heading", "with blank.md"}},
        {"code: `[a](nowhere.md)` is no link, ``[b](x) ` c`` neither", {}},
        {"```\n[a](nowhere.md)\n```\n[b](there.md)", {"there.md"}},
        {"  ~~~\n  [a](nowhere.md)\n  ~~~", {}},
        {"[label]: ref/target.md \"title\"\n[not a definition] : x", {"ref/target.md"}},
        {"a lone ` backtick and [c](c.md)", {"c.md"}},
        {"d[\"elements\"][a] for a in d[\"covers\"]", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(linktargets(c.text), c.targets) << c.text;
}

TEST(MarkdownLinks, AnchorsOfHeadings) {
    struct Case {
        const char* text;
        std::set<std::string> anchors;
    };
    const Case cases[] = {
        {"# varnel: the sublattice", {"varnel-the-sublattice"}},
        {"### Counts by parts, resumable counts, MPI: `--part`, `--checkpoint`, `latkit sum`",
         {"counts-by-parts-resumable-counts-mpi---part---checkpoint-latkit-sum"}},
        {"## The inputs for a variety's free lattice: `latkit variety`",
         {"the-inputs-for-a-varietys-free-lattice-latkit-variety"}},
        {"## Running unattended\ntext\n## Running unattended", {"running-unattended", "running-unattended-1"}},
        {"## Any M: Jónsson's lemma ##", {"any-m-jónssons-lemma"}},
        {"```\n# a comment in code\n```\n#not a heading\n####### seven", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(anchors(c.text), c.anchors) << c.text;
}

TEST(MarkdownLinks, BrokenLinksAreNamed) {
    // The process number in the name keeps concurrent runs of the test from sharing the folder.
    const fs::path dir = fs::temp_directory_path() / ("links_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "docs");
    std::ofstream(dir / "docs" / "a.md") << "# Title A\n## Part two\n";
    std::ofstream(dir / "pic.png") << "x";
    std::ofstream(dir / "README.md") << "[ok](docs/a.md#part-two) ![ok](pic.png) [ok](docs/) [ok](#top-heading)\n"
                                        "[bad](docs/b.md) [bad](docs/a.md#part-three) [web](https://example.org/x)\n"
                                        "[bad](/etc/passwd)\n# Top heading\n";
    const std::vector<std::string> broken = brokenlinks(dir / "README.md", dir);
    // The folder is removed before the comparison, so a failure does not leave it behind.
    fs::remove_all(dir);
    // The lines follow the order of the targets in the text.
    const std::vector<std::string> expected = {
        "README.md: docs/b.md leads to no file",
        "README.md: docs/a.md#part-three leads to no heading of a.md",
        "README.md: /etc/passwd is not relative",
    };
    EXPECT_EQ(broken, expected);
}

}  // namespace
