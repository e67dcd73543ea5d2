// A direct factor of a product: a lattice and its chosen elements, the
// components of the generators. Three generators are x, y, z; a fourth and
// further ones follow in `further`.
#pragma once

#include <vector>

namespace lat {

// The most generators a factor may have.
constexpr int maxfactorgenerators = 16;

// Lattice number lat of a list, and the components of the generators:
// x, y, z, then further[0], further[1], ... for generators 4, 5, ...
struct Factor {
    int lat = 0;
    int x = 0, y = 0, z = 0;
    std::vector<int> further = {};

    int generators() const { return 3 + static_cast<int>(further.size()); }
    // The component of generator g (from 0).
    int generator(int g) const { return g == 0 ? x : g == 1 ? y : g == 2 ? z : further[g - 3]; }
    // The factor of lattice lat with the components gens (at least three).
    static Factor of(int lat, const std::vector<int>& gens) {
        Factor f;
        f.lat = lat;
        f.x = gens.at(0);
        f.y = gens.at(1);
        f.z = gens.at(2);
        f.further.assign(gens.begin() + 3, gens.end());
        return f;
    }
};

}  // namespace lat
