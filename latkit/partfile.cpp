/*
 * Writes, reads and checks part files, each a sealed text record of one part's count, and checks
 * that a set of parts covers every piece exactly once. parttext builds the body and sealpart
 * appends an end line holding the body's checksum. parsepartfile checks the header, the end line
 * and the checksum before it reads the four fields, and ends the run at the first fault, naming
 * the file and line. coverage expects files in the same order as parts.
 */
#include "latkit/partfile.h"

#include <cinttypes>
#include <cstdio>
#include <numeric>
#include <string_view>

#include "formats/tablefile.h"
#include "platform/abend.h"
#include "platform/readbound.h"

namespace latkit {

// Splits at the first slash: "2/5" gives part 2 of 5 parts and returns true, while "5/5" returns
// false because R must be below M.
bool parsepart(const std::string& text, int& part, int& parts) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
    const std::string r = text.substr(0, slash), m = text.substr(slash + 1);
    // At most seven digits each keep std::stoi within int, and allowing only digits rules out
    // signs, so R is never negative.
    if (r.size() > 7 || m.size() > 7 || r.find_first_not_of("0123456789") != std::string::npos ||
        m.find_first_not_of("0123456789") != std::string::npos)
        return false;
    part = std::stoi(r);
    parts = std::stoi(m);
    return parts >= 1 && parts <= (1 << 20) && part < parts;
}

namespace {

const std::string endkey = "end: ";

// FNV-1a over the bytes: xor each byte into the hash, then multiply by the prime, wrapping modulo
// 2^64.
uint64_t fnv64(std::string_view text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string hex64(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}

}  // namespace

std::string parttext(const Part& p) {
    const std::string body = "latkit part\nrun: " + p.run + "\npart: " + std::to_string(p.part) + "/" +
                             std::to_string(p.parts) + "\ncount: " + lat::decimal(p.count) + "\n";
    return sealpart(body);
}

std::string sealpart(const std::string& body) { return body + endkey + hex64(fnv64(body)) + "\n"; }

Part parsepartfile(const std::string& text, const std::string& path) {
    // The end line first: only a whole, unchanged file is read further.
    const size_t end = text.rfind("\n" + endkey);
    if (text.rfind("latkit part\n", 0) != 0 && text.rfind("latkit part\r", 0) != 0)
        platform::badinputend(path + ":1: not a latkit part file");
    if (end == std::string::npos)
        platform::badinputend(path + ": no end line with a checksum: the file is cut short, or was written by a "
                              "latkit from before part files had one (count that part again)");
    // The checksum text starts after the newline before "end: " and after the key itself. The hash
    // covers bytes 0 to end, including that newline, which is exactly the body that sealpart
    // hashed.
    const size_t sumat = end + 1 + endkey.size();
    const size_t lineend = text.find('\n', sumat);
    if (lineend == std::string::npos)
        platform::badinputend(path + ": the end line is cut short (it has no line end)");
    if (lineend + 1 != text.size())
        platform::badinputend(path + ": " + std::to_string(text.size() - lineend - 1) + " bytes after the end line");
    const std::string sum = text.substr(sumat, lineend - sumat);
    if (sum != hex64(fnv64(std::string_view(text).substr(0, end + 1))))
        platform::badinputend(path + ": the checksum on the end line (" + sum.substr(0, 40) +
                              ") does not match the content: the file was changed or damaged");
    const auto lines = lat::splitlines(text.substr(0, end + 1));
    // Returns line k without its key. On a mismatch it reports k + 1 as the 1-based line number
    // and quotes at most 200 characters of the wrong line.
    auto field = [&](size_t k, const std::string& key) {
        if (k >= lines.size() || lines[k].rfind(key, 0) != 0)
            platform::badinputend(path + ":" + std::to_string(k + 1) + ": \"" + key + "\" expected" +
                                  (k < lines.size() ? ", not \"" + lines[k].substr(0, 200) + "\"" : " (the file ends)"));
        return lines[k].substr(key.size());
    };
    if (lines.empty() || lines[0] != "latkit part") platform::badinputend(path + ":1: not a latkit part file");
    if (lines.size() != 4) platform::badinputend(path + ": " + std::to_string(lines.size()) + " lines before the end line, not 4");
    Part p;
    p.run = field(1, "run: ");
    const std::string part = field(2, "part: ");
    if (!parsepart(part, p.part, p.parts))
        platform::badinputend(path + ":3: \"" + part.substr(0, 200) + "\" is not a part R/M");
    const std::string count = field(3, "count: ");
    // Decimal digits, no leading zero (a leading zero would read as octal).
    if (count.empty() || count.size() > 4096 || count.find_first_not_of("0123456789") != std::string::npos ||
        (count.size() > 1 && count[0] == '0'))
        platform::badinputend(path + ":4: \"" + count.substr(0, 200) + "\" is not a count");
    p.count = lat::BigCount(count);
    return p;
}

Part readpart(const std::string& path) { return parsepartfile(platform::readbounded(path), path); }

// Maps every piece to its residue mod L and records which part holds it, so one array of L entries
// checks all parts together. A residue claimed twice ends the run, naming both files.
Coverage coverage(const std::vector<Part>& parts, const std::vector<std::string>& files) {
    // Piece k lies in part R/M when k mod M = R; over the least common
    // multiple L of the M, residue r mod L stands for all pieces k = r mod L.
    uint64_t l = 1;
    int largest = 1;
    for (const Part& p : parts) {
        l = std::lcm(l, static_cast<uint64_t>(p.parts));
        largest = std::max(largest, p.parts);
        // Checked after each step, so L, and the array sized by it, never exceeds 2^22 entries.
        if (l > (uint64_t{1} << 22))
            platform::badinputend("the parts' counts M have a common multiple above 2^22; split by powers of two");
    }
    std::vector<int> by(l, -1);
    for (size_t i = 0; i < parts.size(); ++i)
        for (uint64_t r = static_cast<uint64_t>(parts[i].part); r < l; r += static_cast<uint64_t>(parts[i].parts)) {
            if (by[r] >= 0)
                platform::badinputend(files[i] + " and " + files[by[r]] + " count some pieces both (parts " +
                                      std::to_string(parts[i].part) + "/" + std::to_string(parts[i].parts) + " and " +
                                      std::to_string(parts[by[r]].part) + "/" + std::to_string(parts[by[r]].parts) + ")");
            by[r] = static_cast<int>(i);
        }
    Coverage c;
    // Missing residues named as parts R/M of the largest M where a whole
    // class R mod M is missing, else of L.
    const uint64_t m = l % static_cast<uint64_t>(largest) == 0 ? static_cast<uint64_t>(largest) : l;
    std::vector<bool> named(m, false);
    // Unmarked residues are reported by their class r mod m, each class once, so several uncovered
    // residues in one class produce a single name.
    for (uint64_t r = 0; r < l; ++r)
        if (by[r] < 0 && !named[r % m]) {
            named[r % m] = true;
            c.missing.push_back(std::to_string(r % m) + "/" + std::to_string(m));
        }
    return c;
}

}  // namespace latkit
