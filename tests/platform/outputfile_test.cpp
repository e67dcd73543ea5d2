// The files of a folder replaced together (platform::FolderSwap) and the
// bounded reader (platform::readbounded).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/runner.h"
#include "platform/abend.h"
#include "platform/outputfile.h"
#include "platform/readbound.h"

namespace {

namespace fs = std::filesystem;

ino_t inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The entries of the TempDir beside the folder, for what a swap leaves.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

void writeall(platform::FolderSwap& f, const std::string& text) {
    for (const std::string name : {"posets.txt", "lattices.txt", "assign.txt"}) {
        platform::OutputFile o(f.staged(name));
        o.write(text + " " + name);
        o.commit();
    }
}

// A swap puts all new files in place at once and keeps the folder's other
// files (the same files, linked); a subfolder makes it rename one by one;
// a swap never committed leaves the old files and nothing beside them; a
// folder that is not there is made.
TEST(FolderSwap, ReplacesTheFilesTogetherAndKeepsTheOthers) {
    struct Case {
        std::string name;
        bool old, other, subfolder, commit;
        bool exchanged;
    };
    const Case cases[] = {
        {"old files and another", true, true, false, true, true},
        {"old files only", true, false, false, true, true},
        {"no folder yet", false, false, false, true, true},
        {"a subfolder", true, true, true, true, false},
        {"not committed", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        lttest::TempDir tmp;
        const std::string dir = tmp.path() + "/V";
        if (c.old) {
            fs::create_directory(dir);
            for (const std::string name : {"posets.txt", "lattices.txt", "assign.txt"})
                lttest::writefile(dir + "/" + name, "old " + name);
        }
        if (c.other) lttest::writefile(dir + "/notes.txt", "mine");
        if (c.subfolder) {
            fs::create_directory(dir + "/sub");
            lttest::writefile(dir + "/sub/x", "x");
        }
        const ino_t notes = inode(dir + "/notes.txt");
        {
            platform::FolderSwap f(dir);
            writeall(f, "new");
            if (c.commit) {
                EXPECT_EQ(f.commit(), c.exchanged) << c.name;
            }
        }
        const std::string expect = c.commit ? "new" : "old";
        for (const std::string name : {"posets.txt", "lattices.txt", "assign.txt"})
            if (c.old || c.commit) {
                EXPECT_EQ(tmp.read("V/" + name), expect + " " + name) << c.name;
            }
        if (c.other) {
            EXPECT_EQ(tmp.read("V/notes.txt"), "mine") << c.name;
            EXPECT_EQ(inode(dir + "/notes.txt"), notes) << c.name;
        }
        if (c.subfolder) {
            EXPECT_EQ(tmp.read("V/sub/x"), "x") << c.name;
        }
        // Nothing left beside the folder.
        EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"V"}) << c.name;
    }
}

// A signal's removal of temporaries takes the fresh folder and its files.
TEST(FolderSwap, RemovedWithTheTemporaries) {
    lttest::TempDir tmp;
    const std::string dir = tmp.path() + "/V";
    platform::FolderSwap f(dir);
    platform::OutputFile o(f.staged("posets.txt"));
    o.write("new");
    o.commit();
    platform::OutputFile half(f.staged("lattices.txt"));
    half.write("half");
    half.flush();
    platform::removetemporaries();
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"V"});
    EXPECT_TRUE(entries(dir).empty());
}

TEST(ReadBounded, RefusesPastItsBounds) {
    lttest::TempDir tmp;
    struct Case {
        std::string text;
        uint64_t bytes, line;
        std::string message;  // empty: read
    };
    const Case cases[] = {
        {"abc\ndef\n", 8, 3, ""},
        {"abc\r\ndef", 8, 3, ""},
        {"abc\ndef\n", 7, 3, "larger than latkit reads (7 bytes)"},
        {"abcd\nef\n", 100, 3, "a line longer than latkit reads (3 bytes) at byte 4"},
        {"ab\rcd\ref", 100, 2, ""},
    };
    for (const Case& c : cases) {
        tmp.write("f.txt", c.text);
        try {
            EXPECT_EQ(platform::readbounded(tmp.path() + "/f.txt", c.bytes, c.line), c.text);
            EXPECT_EQ(c.message, "");
        } catch (const platform::AbnormalEnd& e) {
            EXPECT_EQ(e.exitcode, 1);
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
            EXPECT_NE(c.message, "");
        }
    }
    // An endless device: refused at the bound on a line, not read whole.
    try {
        platform::readbounded("/dev/zero");
        ADD_FAILURE() << "/dev/zero read";
    } catch (const platform::AbnormalEnd& e) {
        EXPECT_EQ(e.exitcode, 1);
        EXPECT_NE(e.message.find("/dev/zero: a line longer than latkit reads (16 MiB)"), std::string::npos);
    }
    EXPECT_THROW(platform::readbounded(tmp.path()), platform::AbnormalEnd);
}

}  // namespace
