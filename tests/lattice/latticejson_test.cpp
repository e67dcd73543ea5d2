// Lattices as JSON: dumped, parsed back, and compared with the lattice table
// file they came from.
#include <gtest/gtest.h>

#include "formats/tablefile.h"
#include "formats/latticejson.h"
#include "lattice/make.h"

TEST(LatticeJson, AgreesWithTheTableFile) {
    const std::vector<lat::Lattice> ls = lat::readtablefile(std::string(LT_BENCH_INPUTS) + "/small7/lattices.txt");
    const auto j = nlohmann::json::parse(lat::latticesjson(ls).dump());
    ASSERT_EQ(j.size(), ls.size());
    for (size_t k = 0; k < ls.size(); ++k) {
        const lat::Lattice& l = ls[k];
        const auto& o = j[k];
        EXPECT_EQ(o["name"], l.name);
        ASSERT_EQ(o["size"].get<int>(), l.n);
        EXPECT_EQ(o["elements"].get<std::vector<std::string>>(), l.names);
        // The covering pairs rebuild the lattice, with the same tables.
        lat::Lattice back;
        ASSERT_TRUE(lattest::fromedges(l.n, o["covers"].get<std::vector<std::pair<int, int>>>(), back)) << l.name;
        EXPECT_EQ(back.join, l.join) << l.name;
        EXPECT_EQ(back.meet, l.meet) << l.name;
        for (int a = 0; a < l.n; ++a)
            for (int b = 0; b < l.n; ++b) {
                EXPECT_EQ(o["join"][a][b].get<int>(), l.j(a, b));
                EXPECT_EQ(o["meet"][a][b].get<int>(), l.m(a, b));
            }
    }
    // A byte above 127 in a name comes out as UTF-8 of the same code point.
    lat::Lattice c = lattest::chain(2);
    c.name = "C\xA7";
    EXPECT_EQ(lat::latticejson(c)["name"], "C\u00A7");
}
