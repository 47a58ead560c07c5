#include "platform/sdk/AnalyticsSdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Log.h"

namespace tp {
namespace {

// Counts the bytes that start a code point. For "é", stored as C3 A9, C3 counts and A9 is skipped,
// giving 1.
size_t utf8_length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;  // continuation bytes belong to the code point before them
    return n;
}

// Plain range tests keep the answer independent of the locale, unlike std::isalpha, and accept
// negative char values.
bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_name_char(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

// Appended piece by piece: GCC 12's -Wrestrict misfires on "\"" + std::string(s) in Release builds.
std::string in_quotes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

// Empty when all of it went out, else why not.
std::string write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        if (n == 0) return "nothing was written";
        text.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

}  // namespace

std::vector<std::string> analytics_limit_problems(std::string_view name, const AnalyticsParams& params) {
    std::vector<std::string> problems;
    if (name.empty()) {
        problems.push_back("the name is empty");
    } else {
        if (name.size() > kMaxEventNameLength)
            problems.push_back("the name is " + std::to_string(name.size()) + " characters long, at most " +
                               std::to_string(kMaxEventNameLength));
        if (!is_ascii_letter(name.front())) problems.push_back("the name does not start with a letter");
        for (char c : name)
            if (!is_name_char(c)) {
                problems.push_back("the name holds characters other than letters, digits and underscores");
                // One phrase covers the whole name, however many characters are wrong.
                break;
            }
    }
    if (params.size() > kMaxEventParams)
        problems.push_back(std::to_string(params.size()) + " parameters, at most " +
                           std::to_string(kMaxEventParams));
    for (const auto& [key, value] : params) {
        const size_t len = utf8_length(value);
        if (len > kMaxParamValueLength)
            problems.push_back("the value of " + in_quotes(key) + " is " + std::to_string(len) +
                               " characters long, at most " + std::to_string(kMaxParamValueLength));
    }
    return problems;
}

JsonlAnalytics::JsonlAnalytics(std::filesystem::path data_dir) {
    // An empty path_ is the mark for memory only; log_event() tests it before touching the disk.
    if (!data_dir.empty()) path_ = data_dir / "analytics" / "events.jsonl";
}

JsonlAnalytics::~JsonlAnalytics() {
    if (fd_ >= 0) ::close(fd_);
}

// Neither the folder nor the file is taken through a symbolic link, and a pipe planted at the
// name is refused instead of holding up the frame.
void JsonlAnalytics::open_file() {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) return write_failed(ec.message());
    auto reason = [] { return std::string(errno == ELOOP ? "a symbolic link" : std::strerror(errno)); };
    const int dir = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return write_failed(reason());
    const int fd = ::openat(dir, path_.filename().c_str(),
                            O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    const std::string why = fd < 0 ? reason() : "";
    ::close(dir);
    if (fd < 0) return write_failed(why);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return write_failed("not a regular file");
    }
    fd_ = fd;
    end_with_whole_line();
}

// A line cut short (a full disk, a kill in the middle of a write) is taken off: the next event
// would run onto it, and neither would read as JSON.
void JsonlAnalytics::end_with_whole_line() {
    const int fd = fd_;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return;
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n') return;
    off_t keep = st.st_size - 1;
    char buf[4096];
    while (keep > 0) {
        const off_t from = std::max<off_t>(0, keep - static_cast<off_t>(sizeof buf));
        const ssize_t n = ::pread(fd, buf, static_cast<size_t>(keep - from), from);
        if (n <= 0) return;
        const void* nl = ::memrchr(buf, '\n', static_cast<size_t>(n));
        if (nl) {
            keep = from + (static_cast<const char*>(nl) - buf) + 1;
            break;
        }
        keep = from;
    }
    if (::ftruncate(fd, keep) != 0) {
        log("Analytics: " + path_.string() + " ends in a cut line that could not be taken off (" +
            std::strerror(errno) + ")");
        return;
    }
    log("Analytics: " + path_.string() + " ended in a line cut short; took off its " +
        std::to_string(st.st_size - keep) + " bytes");
}

void JsonlAnalytics::write_failed(std::string_view reason) {
    failed_ = true;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    log("Analytics: cannot write " + path_.string() + " (" + std::string(reason) +
        "); events are kept in memory only");
}

void JsonlAnalytics::log_event(std::string_view name, const AnalyticsParams& params) {
    AnalyticsEvent event{std::string(name), params, clock_ ? clock_() : 0.0};

    const auto problems = analytics_limit_problems(name, params);
    if (!problems.empty()) {
        std::string line = "Analytics: event " + in_quotes(name) + " breaks the service limits: ";
        for (size_t i = 0; i < problems.size(); ++i) line += (i ? "; " : "") + problems[i];
        log(line + "; recorded anyway");
    }

    if (!path_.empty() && !failed_) {
        if (fd_ < 0) open_file();
        if (fd_ >= 0) {
            nlohmann::json j;
            j["event"] = event.name;
            j["params"] = nlohmann::json::array();
            for (const auto& [key, value] : event.params)
                j["params"].push_back({{"name", key}, {"value", value}});
            j["time"] = std::round(event.time * 1e6) / 1e6;  // summed frame times carry float noise
            // Bytes that are not UTF-8 come from outside text; they are written as U+FFFD, not thrown on.
            const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
            if (const std::string why = write_all(fd_, text); !why.empty()) {
                end_with_whole_line();  // what part of the line got out comes off again
                write_failed(why);
            }
        }
    }
    events_.push_back(std::move(event));
}

}  // namespace tp
