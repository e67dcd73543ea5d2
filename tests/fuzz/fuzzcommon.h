// Shared pieces of the fuzz targets: a per-process scratch file under /tmp
// that each run overwrites, a console that reads nothing and writes to
// /dev/null, and a lattice table file of three small lattices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/console.h"

namespace ltfuzz {

// The path /tmp/ltfuzz-TAG-PID.txt, the same for the whole process.
inline std::string scratchpath(const char* tag) {
    return "/tmp/ltfuzz-" + std::string(tag) + "-" + std::to_string(getpid()) + ".txt";
}

inline void writefile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

inline void writefile(const std::string& path, const std::string& text) {
    writefile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A console over /dev/null: every prompt meets the end of its input at once.
inline platform::Console& nullconsole() {
    static std::FILE* in = std::fopen("/dev/null", "rb");
    static std::FILE* out = std::fopen("/dev/null", "wb");
    static platform::Console con(in, out);
    return con;
}

// A lattice table file (as Ordanik writes it in numeric mode) of the chain
// C2, the diamond M3 and the pentagon N5, for the targets that read
// assignment files over a fixed list of lattices.
inline const char* const c2m3n5 = R"(\Poset=C2, i.e., the 1-st/-nd/-rd/-th poset is a LATTICE:
\size=2
\elements (1st, 2nd, ...):
 0, 1,
\edges:
 1-2,
\ordering:
 1<1, 1<2, 2<2,
\Join table(with numbers) for C2:
 1+1=1, 1+2=2, 2+1=2, 2+2=2,
\Meet table(with numbers) for C2:
 1*1=1, 1*2=1, 2*1=1, 2*2=2,
          \endlattice

\Poset=M3, i.e., the 2-st/-nd/-rd/-th poset is a LATTICE:
\size=5
\elements (1st, 2nd, ...):
 0, a, b, c, 1,
\edges:
 1-2, 1-3, 1-4, 2-5, 3-5, 4-5,
\ordering:
 1<1, 1<2, 1<3, 1<4, 1<5, 2<2, 2<5, 3<3, 3<5, 4<4,
 4<5, 5<5,
\Join table(with numbers) for M3:
 1+1=1, 1+2=2, 1+3=3, 1+4=4, 1+5=5, 2+1=2, 2+2=2, 2+3=5, 2+4=5, 2+5=5,
 3+1=3, 3+2=5, 3+3=3, 3+4=5, 3+5=5, 4+1=4, 4+2=5, 4+3=5, 4+4=4, 4+5=5,
 5+1=5, 5+2=5, 5+3=5, 5+4=5, 5+5=5,
\Meet table(with numbers) for M3:
 1*1=1, 1*2=1, 1*3=1, 1*4=1, 1*5=1, 2*1=1, 2*2=2, 2*3=1, 2*4=1, 2*5=2,
 3*1=1, 3*2=1, 3*3=3, 3*4=1, 3*5=3, 4*1=1, 4*2=1, 4*3=1, 4*4=4, 4*5=4,
 5*1=1, 5*2=2, 5*3=3, 5*4=4, 5*5=5,
          \endlattice

\Poset=N5, i.e., the 3-st/-nd/-rd/-th poset is a LATTICE:
\size=5
\elements (1st, 2nd, ...):
 0, a, b, c, 1,
\edges:
 1-2, 1-3, 2-4, 3-5, 4-5,
\ordering:
 1<1, 1<2, 1<3, 1<4, 1<5, 2<2, 2<4, 2<5, 3<3, 3<5,
 4<4, 4<5, 5<5,
\Join table(with numbers) for N5:
 1+1=1, 1+2=2, 1+3=3, 1+4=4, 1+5=5, 2+1=2, 2+2=2, 2+3=5, 2+4=4, 2+5=5,
 3+1=3, 3+2=5, 3+3=3, 3+4=5, 3+5=5, 4+1=4, 4+2=4, 4+3=5, 4+4=4, 4+5=5,
 5+1=5, 5+2=5, 5+3=5, 5+4=5, 5+5=5,
\Meet table(with numbers) for N5:
 1*1=1, 1*2=1, 1*3=1, 1*4=1, 1*5=1, 2*1=1, 2*2=2, 2*3=1, 2*4=2, 2*5=2,
 3*1=1, 3*2=1, 3*3=3, 3*4=1, 3*5=3, 4*1=1, 4*2=2, 4*3=1, 4*4=4, 4*5=4,
 5*1=1, 5*2=2, 5*3=3, 5*4=4, 5*5=5,
          \endlattice
)";

}  // namespace ltfuzz
