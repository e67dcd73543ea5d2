// Generated sublattices, homomorphic images, isomorphisms and automorphisms.
#include <gtest/gtest.h>

#include "lattice/core/canon.h"
#include "lattice/core/morphism.h"
#include "lattice/make.h"

using namespace lattest;

TEST(Morphism, GeneratedSublatticeInOrderOfDiscovery) {
    const lat::Lattice l = n5();  // 0 a b c 1, a < c
    // a, b, c generate N5: a, b, c first, then the meets and joins.
    lat::Generated g = lat::generatedby(l, 1, 2, 3);
    EXPECT_EQ(g.elems, (std::vector<int>{1, 2, 3, 0, 4}));
    EXPECT_EQ((std::vector<int>{g.x, g.y, g.z}), (std::vector<int>{0, 1, 2}));
    // Equal generators are one element; a chain a < c generates {a, c}.
    g = lat::generatedby(l, 1, 3, 1);
    EXPECT_EQ(g.elems, (std::vector<int>{1, 3}));
    EXPECT_EQ((std::vector<int>{g.x, g.y, g.z}), (std::vector<int>{0, 1, 0}));
}

TEST(Morphism, KeysAgreeExactlyOnIsomorphicTriples) {
    const lat::Lattice m = m3();
    // The atoms of M3 in any order: one class (the automorphisms permute them).
    EXPECT_EQ(lat::generatedby(m, 1, 2, 3).key, lat::generatedby(m, 3, 1, 2).key);
    // (a, a, b) and (a, b, b) generate isomorphic lattices, but not as triples.
    EXPECT_NE(lat::generatedby(m, 1, 1, 2).key, lat::generatedby(m, 1, 2, 2).key);
    // In N5, a and b are not exchanged by any automorphism.
    const lat::Lattice n = n5();
    EXPECT_NE(lat::generatedby(n, 1, 2, 3).key, lat::generatedby(n, 2, 1, 3).key);
    // The same triple shape in two copies of C2 inside different lattices.
    EXPECT_EQ(lat::generatedby(chain(2), 0, 1, 1).key, lat::generatedby(n, 2, 4, 4).key);
}

TEST(Morphism, HomomorphicImages) {
    const lat::Lattice n = n5(), b = b2(), m = m3(), c2 = chain(2);
    // N5 collapses a and c onto the square: (a, b, c) -> (a, b, a).
    EXPECT_TRUE(lat::isimage(n, 1, 2, 3, b, 1, 2, 1));
    // ... but not onto (a, b, b): a and c must stay together.
    EXPECT_FALSE(lat::isimage(n, 1, 2, 3, b, 1, 2, 2));
    // M3 is simple: its only proper image is one element.
    EXPECT_FALSE(lat::isimage(m, 1, 2, 3, c2, 0, 1, 1));
    EXPECT_TRUE(lat::isimage(m, 1, 2, 3, c2, 1, 1, 1));
    // Every lattice maps onto each of its own triples' isomorphic copies.
    EXPECT_TRUE(lat::isimage(m, 1, 2, 3, m, 2, 3, 1));
}

TEST(Morphism, IsomorphismsAndAutomorphisms) {
    struct Case {
        lat::Lattice l;
        size_t automorphisms;
    };
    const Case cases[] = {{chain(4), 1}, {b2(), 2}, {m3(), 6}, {n5(), 1},
                          {make("B3", "0 a b c d e f 1", "0-a 0-b 0-c a-d a-e b-d b-f c-e c-f d-1 e-1 f-1"), 6}};
    for (const auto& c : cases) {
        lat::Canon canon;
        std::vector<lat::Set> down(c.l.n);
        lat::downrows(c.l.n, c.l.up.data(), down.data());
        lat::canonise(c.l.n, c.l.up.data(), down.data(), canon);
        EXPECT_EQ(canon.groupsize, static_cast<double>(c.automorphisms)) << c.l.name;
        // An isomorphism onto a copy with its elements in reverse order
        // (the least and greatest kept in place).
        lat::Lattice r = c.l;
        std::vector<int> to(c.l.n);
        for (int e = 0; e < c.l.n; ++e) to[e] = e == 0 || e == c.l.n - 1 ? e : c.l.n - 1 - e;
        for (int e = 0; e < c.l.n; ++e) {
            r.up[to[e]] = 0;
            for (int f = 0; f < c.l.n; ++f)
                if (c.l.leq(e, f)) r.up[to[e]] |= lat::bit(to[f]);
        }
        ASSERT_TRUE(lat::fromorder(r.up, r));
        EXPECT_TRUE(ishomomorphism(c.l, r, lat::isomorphism(c.l, r))) << c.l.name;
    }
    // N5 written with its elements in another order.
    const lat::Lattice n = n5(), n2 = make("N5'", "0 b a c 1", "0-a 0-b a-c b-1 c-1");
    const auto iso = lat::isomorphism(n, n2);
    ASSERT_EQ(iso.size(), 5u);
    EXPECT_TRUE(ishomomorphism(n, n2, iso));
    EXPECT_EQ(iso[1], 2);  // a -> a
    EXPECT_TRUE(lat::isomorphism(n, m3()).empty());
    EXPECT_TRUE(lat::isomorphism(n, chain(4)).empty());
}
