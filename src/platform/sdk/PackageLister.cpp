/*
 * Filters a text file of package names by prefix. GetPackageList() has read_small_file() load the
 * whole text, then cuts it into lines, trims them and joins the matches; a read failure is logged
 * and gives the same empty text as no match.
 */
#include "platform/sdk/PackageLister.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/core/Log.h"

namespace tp {

namespace {
constexpr size_t kMaxFileBytes = size_t{1} << 20;

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    // A character to keep exists here, so find_last_not_of() cannot return npos.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The whole file, at most kMaxFileBytes, or nullopt with the reason. A pipe or a device (where
// reading could wait for ever or never end) is refused before a byte is read.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::string& why) {
    // O_NONBLOCK lets the open of a pipe return without waiting for a writer, so that the type
    // check below can refuse it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        why = "larger than 1 MiB";
    } else {
        text.emplace();
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = std::strerror(errno);
            // The limit is checked again while reading, since the file may grow after fstat().
            if (n > 0 && text->size() + static_cast<size_t>(n) > kMaxFileBytes) why = "larger than 1 MiB";
            if (n <= 0 || !why.empty()) break;
            text->append(buf, static_cast<size_t>(n));
        }
        // Text read before an error is dropped, so a caller gets the whole file or nothing.
        if (!why.empty()) text.reset();
    }
    ::close(fd);
    return text;
}

}  // namespace

std::string PackageLister::GetPackageList(std::string_view search) const {
    std::string why;
    const std::optional<std::string> text = read_small_file(file_, why);
    if (!text) {
        log("PackageLister: cannot read " + file_.string() + " (" + why + "); no installed packages");
        return {};
    }
    std::string answer;
    std::string_view rest = *text;
    while (!rest.empty()) {
        // A last line without a newline ends at the end of the text: for "b", find() gives npos
        // and end becomes 1.
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view name = trim(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name.empty() || name.front() == '#') continue;
        // substr() clamps to the name's length, so a name shorter than the search does not match,
        // and an empty search matches all names.
        if (name.substr(0, search.size()) == search) {
            answer += name;
            answer += ',';
        }
    }
    return answer;
}

}  // namespace tp
