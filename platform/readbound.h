// The bound on what latkit's readers take in. Every file latkit reads (lattice
// table and assignment files, poset files, checkpoints, part files) is read
// whole through readbounded(), which refuses, with exit code 1 and the file's
// name, a file larger than maxreadbytes or a line longer than maxlinebytes.
// The bounds are far above any real input (a table file of every lattice of
// up to 12 elements is about 1 GB; a checkpoint of 2^20 pieces about 50 MB) and
// keep a device such as /dev/zero or an endless pipe from filling memory.
// A folder and a file that cannot be opened are code 2.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

constexpr uint64_t maxreadbytes = uint64_t{4} << 30;  // 4 GiB
constexpr uint64_t maxlinebytes = uint64_t{16} << 20;  // 16 MiB, a line end not counted

// The whole file at path, within the bounds above (or those given, for tests).
std::string readbounded(const std::string& path, uint64_t maxbytes = maxreadbytes,
                        uint64_t maxline = maxlinebytes);

// The same for a file that is open (fd, read from where it stands).
std::string readbounded(int fd, const std::string& path, uint64_t maxbytes = maxreadbytes,
                        uint64_t maxline = maxlinebytes);

}  // namespace platform
