// A direct factor of a product: a lattice and its three chosen elements,
// the components of the generators x, y, z.
#pragma once

namespace lat {

// Lattice number lat of a list, and its elements x, y, z.
struct Factor {
    int lat = 0;
    int x = 0, y = 0, z = 0;
};

}  // namespace lat
