/*
 * Reads through one descriptor, so the file that is checked is the file that is read.
 */
#include "platform/core/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tp {

// `why` must be empty on entry: the loop takes any text in it as a failure.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::string& why) {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before the type
    // check.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    const char* too_large = "larger than 1 MiB";
    std::optional<std::string> text;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxSmallFileBytes) {
        why = too_large;
    } else {
        text.emplace();
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = std::strerror(errno);
            // Tested before appending, so exactly 1048576 bytes pass and one more is refused.
            if (n > 0 && text->size() + static_cast<size_t>(n) > kMaxSmallFileBytes) why = too_large;
            if (n <= 0 || !why.empty()) break;
            text->append(buf, static_cast<size_t>(n));
        }
        if (!why.empty()) text.reset();
    }
    ::close(fd);
    return text;
}

}  // namespace tp
