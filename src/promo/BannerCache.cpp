#include "promo/BannerCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

namespace game {

namespace fs = std::filesystem;

namespace {

bool safe_name_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

constexpr size_t kMaxExtensionLength = 10;
// Temporary files in the record folder; no cache file name holds a "~".
constexpr const char* kTempPrefix = "~tmp-";

std::string errno_text() { return std::strerror(errno); }

// A file descriptor closed with its owner.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    explicit operator bool() const { return fd >= 0; }
};

// Opens an existing regular file without following a link or waiting on a pipe.
int open_regular(const fs::path& file, int flags, std::string& error) {
    const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = file.string() + ": " + (errno == ELOOP ? std::string("a symbolic link") : errno_text());
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = file.string() + ": not a regular file";
        return -1;
    }
    return fd;
}

// What stands at a name: nothing, a regular file, or something else (link, pipe, folder...).
enum class Entry { none, regular, other };
Entry entry_at(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT ? Entry::none : Entry::other;
    return S_ISREG(st.st_mode) ? Entry::regular : Entry::other;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

ImageUrlParts split_image_url(std::string_view image_url) {
    ImageUrlParts out;
    const size_t q = image_url.find('?');
    out.base = std::string(image_url.substr(0, q));
    if (q == std::string_view::npos) return out;
    std::string_view stamp = image_url.substr(q + 1);
    stamp = stamp.substr(0, stamp.find('?'));
    if (!stamp.empty() && stamp.front() == '+') stamp.remove_prefix(1);
    int32_t v = 0;
    auto [end, ec] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), v);
    if (ec == std::errc() && end == stamp.data() + stamp.size() && !stamp.empty()) out.stamp = v;
    return out;
}

CacheFileName make_cache_file_name(std::string_view base_url, int32_t stamp) {
    const size_t slash = base_url.find_last_of("/\\");
    std::string_view segment = slash == std::string_view::npos ? base_url : base_url.substr(slash + 1);
    std::string_view stem_part = segment, ext_part;
    if (const size_t dot = segment.rfind('.'); dot != std::string_view::npos && dot != 0) {
        stem_part = segment.substr(0, dot);
        ext_part = segment.substr(dot + 1);
    }

    CacheFileName out;
    for (unsigned char c : stem_part) out.stem += safe_name_char(c) ? static_cast<char>(c) : '_';
    // A leading dot would hide the file or, as "." or "..", name a directory.
    out.stem.erase(0, out.stem.find_first_not_of('.'));
    if (out.stem.size() > kMaxCacheStemLength) out.stem.resize(kMaxCacheStemLength);
    if (out.stem.empty()) out.stem = "banner";

    std::string ext;
    for (unsigned char c : ext_part)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ext += static_cast<char>(c);
    if (!ext.empty() && ext.size() <= kMaxExtensionLength) out.extension = "." + ext;

    out.file_name = out.stem + "_" + std::to_string(stamp) + out.extension;
    return out;
}

BannerCache::BannerCache(fs::path dir) : dir_(std::move(dir)) {
    if (!dir_.empty()) {
        std::error_code ec;
        fs::path abs = fs::absolute(dir_, ec);
        if (!ec) dir_ = abs.lexically_normal();
    }
}

fs::path BannerCache::records_dir() const { return dir_ / kRecordFolder; }

bool BannerCache::exists(const fs::path& file) {
    ++accesses_;
    return entry_at(file) == Entry::regular;
}

bool BannerCache::remove(const fs::path& file) {
    ++accesses_;
    const bool removed = ::unlink(file.c_str()) == 0;
    if (removed && file.parent_path() == dir_) ::unlink((records_dir() / file.filename()).c_str());
    return removed;
}

bool BannerCache::read(const fs::path& file, size_t max_bytes, std::string& bytes, std::string& error) {
    ++accesses_;
    const Fd fd(open_regular(file, O_RDONLY, error));
    if (!fd) return false;
    bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = file.string() + ": " + errno_text();
            return false;
        }
        if (n == 0) return true;
        if (bytes.size() + static_cast<size_t>(n) > max_bytes) {
            error = file.string() + ": larger than " + std::to_string(max_bytes) + " bytes";
            return false;
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
}

// The record comes first: a crash in between leaves a record without its file (pruned by the
// clean-up), never a cache file that no clean-up would delete. The bytes go to a fresh temporary
// file beside it and are renamed over the name, so nothing planted at the name is written through.
bool BannerCache::write(const fs::path& file, std::string_view bytes, std::string& error) {
    ++accesses_;
    if (entry_at(file) == Entry::other) {
        error = file.string() + " is not a regular file; left alone";
        return false;
    }
    const fs::path records = records_dir();
    if (::mkdir(records.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "could not create " + records.string() + ": " + errno_text();
        return false;
    }
    const Fd rdir(::open(records.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rdir) {
        error = records.string() + " is not a folder of ours: " + errno_text();
        return false;
    }
    const std::string name = file.filename().string();
    {
        const Fd record(::openat(rdir.fd, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!record) {
            error = "could not record " + name + " in " + records.string() + ": " + errno_text();
            return false;
        }
    }
    // O_EXCL: a fresh name, never one that something else already holds.
    static std::atomic<uint64_t> serial{std::random_device{}()};
    const std::string temp = kTempPrefix + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const Fd out(::openat(rdir.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out) {
        error = "could not create a temporary file in " + records.string() + ": " + errno_text();
        return false;
    }
    if (!write_all(out.fd, bytes)) {
        error = "could not write " + (records / temp).string() + ": " + errno_text();
        ::unlinkat(rdir.fd, temp.c_str(), 0);
        return false;
    }
    if (::renameat(rdir.fd, temp.c_str(), AT_FDCWD, file.c_str()) != 0) {
        error = "could not write " + file.string() + ": " + errno_text();
        ::unlinkat(rdir.fd, temp.c_str(), 0);
        return false;
    }
    return true;
}

bool BannerCache::touch(const fs::path& file, std::string& error) {
    ++accesses_;
    const Fd fd(open_regular(file, O_RDONLY, error));
    if (!fd) return false;
#ifdef __EMSCRIPTEN__  // libc++ 14 has no file_clock::to_sys; its file clock counts from the Unix epoch
    const auto since_epoch = now().time_since_epoch();
#else
    const auto since_epoch = std::chrono::file_clock::to_sys(now()).time_since_epoch();
#endif
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    const timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    const timespec times[2] = {t, t};
    if (::futimens(fd.fd, times) != 0) {
        error = errno_text();
        return false;
    }
    return true;
}

BannerCache::CleanResult BannerCache::clean_old_files(int* deleted) {
    if (deleted) *deleted = 0;
    if (dir_.empty()) return CleanResult::NoDirectory;
    ++accesses_;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        // Plain files only, right here: the store and the analytics file live in subfolders.
        std::error_code sec;
        if (fs::is_regular_file(it->symlink_status(sec))) files.push_back(it->path());
    }
    if (files.empty()) return CleanResult::NoFiles;
    const fs::path records = records_dir();
    if (!fs::is_directory(fs::symlink_status(records, ec))) return CleanResult::Cleaned;  // the cache never wrote here: nothing of its own to delete
    const auto current = now();
    auto old = [&](const fs::path& f) {
        std::error_code tec;
        const auto written = fs::last_write_time(f, tec);
        return !tec && current >= written + kCacheMaxAge;
    };
    // Only what the cache wrote itself: a file of the user's with the same kind of name stays.
    for (const auto& f : files) {
        ++accesses_;
        if (entry_at(records / f.filename()) != Entry::regular || !old(f)) continue;
        if (::unlink(f.c_str()) == 0) {
            ::unlink((records / f.filename()).c_str());
            if (deleted) ++*deleted;
        }
    }
    // Records whose file is gone, and temporary files a crash left behind.
    for (fs::directory_iterator it(records, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool temp = name.rfind(kTempPrefix, 0) == 0;
        if ((temp && old(it->path())) || (!temp && entry_at(dir_ / name) == Entry::none))
            ::unlink(it->path().c_str());
    }
    return CleanResult::Cleaned;
}

}  // namespace game
