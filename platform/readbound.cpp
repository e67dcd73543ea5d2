/*
 * Reads a whole file into memory, refusing a file over a byte bound or one with a line over a
 * length bound; both refusals, and failed reads, end the run through fileend or badinputend. The
 * path overload only opens the descriptor and passes it to the descriptor overload, which does all
 * checking and reading.
 */
#include "platform/readbound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/abend.h"

namespace platform {

namespace {

// Formats a bound in the largest unit that divides it exactly: 4 << 30 gives "4 GiB", 16 << 20
// gives "16 MiB", 1000 gives "1000 bytes".
std::string bytes(uint64_t n) {
    if (n % (uint64_t{1} << 30) == 0) return std::to_string(n >> 30) + " GiB";
    if (n % (uint64_t{1} << 20) == 0) return std::to_string(n >> 20) + " MiB";
    return std::to_string(n) + " bytes";
}

}  // namespace

std::string readbounded(int fd, const std::string& path, uint64_t maxbytes, uint64_t maxline) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) fileend("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) fileend("cannot read " + path + ": it is a folder, not a file");
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxbytes)
        badinputend(path + ": larger than latkit reads (" + bytes(maxbytes) + ")");
    std::string text;
    if (S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
    uint64_t line = 0;  // the length of the line read so far
    char buf[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR) continue;
            fileend("cannot read " + path + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        // The line length carries over from one chunk to the next, so a line split between two
        // reads is measured whole. CR and LF both reset it, and the reported position counts bytes
        // from 1.
        for (ssize_t k = 0; k < got; ++k)
            if (buf[k] == '\n' || buf[k] == '\r')
                line = 0;
            else if (++line > maxline)
                badinputend(path + ": a line longer than latkit reads (" + bytes(maxline) + ") at byte " +
                            std::to_string(text.size() + static_cast<uint64_t>(k) + 1));
        // Checked after each chunk because fstat gives no usable size for pipes and devices, so
        // the check before the loop catches only regular files.
        if (text.size() + static_cast<uint64_t>(got) > maxbytes)
            badinputend(path + ": larger than latkit reads (" + bytes(maxbytes) + ")");
        text.append(buf, static_cast<size_t>(got));
    }
    return text;
}

std::string readbounded(const std::string& path, uint64_t maxbytes, uint64_t maxline) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fileend("cannot read " + path + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    return readbounded(fd, path, maxbytes, maxline);
}

}  // namespace platform
