// Exact counts of any size: the sizes of generated sublattices past 2^64
// (the free distributive lattice on eight generators has about 5.6·10^22
// elements) in Boost.Multiprecision's arbitrary-precision integers.
#pragma once

#include <cstdint>
#include <string>

#include <boost/multiprecision/cpp_int.hpp>

namespace lat {

using BigCount = boost::multiprecision::cpp_int;

// All digits, in decimal.
inline std::string decimal(const BigCount& n) { return n.str(); }

// All digits, with a comma between groups of three: 2,414,682,040,996.
inline std::string decimalcommas(const BigCount& n) {
    const std::string d = n.str();
    std::string out;
    const size_t lead = d.size() % 3 == 0 ? 3 : d.size() % 3;
    for (size_t k = 0; k < d.size(); ++k) {
        if (k > 0 && k >= lead && (k - lead) % 3 == 0 && d[k - 1] != '-') out += ',';
        out += d[k];
    }
    return out;
}

// The count when it fits in 64 bits, else UINT64_MAX with fits false.
inline uint64_t tou64(const BigCount& n, bool& fits) {
    fits = n <= BigCount(UINT64_MAX);
    return fits ? static_cast<uint64_t>(n) : UINT64_MAX;
}

}  // namespace lat
