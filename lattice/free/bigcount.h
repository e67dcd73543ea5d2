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

// Counts of pieces of a count (the parts of a run, a checkpoint's records,
// the messages of a distributed run): 128 bits without sign.
using Count128 = unsigned __int128;

inline BigCount big(Count128 v) {
    BigCount r = static_cast<uint64_t>(v >> 64);
    r <<= 64;
    r += static_cast<uint64_t>(v);
    return r;
}

// All digits, in decimal.
inline std::string decimal(Count128 v) {
    std::string d;
    do {
        d.insert(d.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v > 0);
    return d;
}

// The count written in decimal digits (no sign, no blanks); false when the
// text is not one or passes 2^128 - 1.
inline bool parsedecimal(const std::string& text, Count128& v) {
    if (text.empty() || text.size() > 39) return false;
    const Count128 most = ~Count128{0};
    v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (v > (most - digit) / 10) return false;
        v = v * 10 + digit;
    }
    return true;
}

// The count as 128 bits when it fits, with fits false (and the value 0) when not.
inline Count128 to128(const BigCount& n, bool& fits) {
    fits = n >= 0 && n < (BigCount(1) << 128);
    if (!fits) return 0;
    const uint64_t lo = static_cast<uint64_t>(n & BigCount(UINT64_MAX));
    const uint64_t hi = static_cast<uint64_t>(n >> 64);
    return (static_cast<Count128>(hi) << 64) | lo;
}

// The count when it fits in 64 bits, else UINT64_MAX with fits false.
inline uint64_t tou64(const BigCount& n, bool& fits) {
    fits = n <= BigCount(UINT64_MAX);
    return fits ? static_cast<uint64_t>(n) : UINT64_MAX;
}

}  // namespace lat
