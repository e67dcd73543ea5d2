// classfilter N [THREADS]: the lattices of N elements of each class counted
// the slow way, for bench/classbench.sh to set beside the class listings:
// every lattice of N elements is made (the full listing's pieces of
// parents) and tested directly for each class. Prints a line per class,
// "class count", then "seconds S".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "lattice/enumerate/classes.h"
#include "lattice/enumerate/enumerate.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: classfilter N [THREADS]\n");
        return 1;
    }
    const int n = std::atoi(argv[1]);
    const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
    if (n < 3 || n > 16) {
        std::fprintf(stderr, "classfilter: N from 3 to 16\n");
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const size_t classes = lat::classnames().size();
    std::vector<uint64_t> counts(classes, 0);
    lat::LastLevel level(n, threads);
    std::vector<uint64_t> all(level.pieces());
    std::iota(all.begin(), all.end(), 0);
    for (size_t from = 0; from < all.size(); from += 256) {
        const std::vector<uint64_t> batch(all.begin() + from, all.begin() + std::min(all.size(), from + 256));
        for (const lat::Level& l : level.list(batch, std::vector<uint64_t>(batch.size(), 0)))
            for (uint64_t i = 0; i < l.count; ++i)
                for (size_t c = 0; c < classes; ++c)
                    counts[c] += lat::inclass(n, l.rows.data() + i * n, lat::ClassSet{1} << c);
    }
    for (size_t c = 0; c < classes; ++c)
        std::printf("%s %llu\n", lat::classnames()[c].c_str(), static_cast<unsigned long long>(counts[c]));
    std::printf("seconds %.1f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return 0;
}
