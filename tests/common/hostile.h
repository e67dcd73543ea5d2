// Pieces shared by the hostile-input tests of both programs: input files
// with their line ends changed or cut off after a line, and the check that a
// run on such input ended in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/expect.h"

namespace lttest {

// text with every line end (LF, CR LF or CR) replaced by the next of ends, in turn.
inline std::string withlineends(const std::string& text, const std::vector<std::string>& ends) {
    std::string out;
    size_t k = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ends[k++ % ends.size()];
        } else {
            out += text[i];
        }
    }
    return out;
}

// Every prefix of text that ends at a line end, the empty one included.
inline std::vector<std::string> linecuts(const std::string& text) {
    std::vector<std::string> cuts{""};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') cuts.push_back(text.substr(0, i + 1));
    return cuts;
}

// Any orderly end: the normal end (exit code 0, and closed, the console or
// the written file, ends with closing), the error stop with the same message
// on the console and in the written file, or the conversion failure.
inline void expectorderly(const RunResult& r, const std::string& file, const std::string& closed,
                          const std::string& closing, const std::string& what) {
    ASSERT_EQ(r.signal, 0) << what;
    if (r.exitcode == 0) {
        EXPECT_TRUE(endswith(closed, closing)) << what;
        return;
    }
    expectorderlyfailure(r, file, what);
}

}  // namespace lttest
