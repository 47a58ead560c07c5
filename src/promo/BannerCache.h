// BannerCache: the banner images' disk cache. Image URLs are split into a base and a "?" version
// stamp; the cache file's name comes from the base URL's last segment, reduced to a safe name
// (letters, digits, "-", "_", "."; no separators, no leading dot, no control characters, bounded
// length) so a feed can never point a write or a delete outside the data directory.
// Files live directly in the data directory. Each file the cache writes is recorded by an empty
// file of the same name in the subfolder "banner-cache"; the clean-up deletes only recorded files
// whose last write lies 30 days or more back, so other files there are never touched. Nothing
// here follows a symbolic link or waits on a pipe: writes go to a fresh temporary file renamed
// over the name, and a name held by anything but a regular file is left alone. Every file access
// is counted. Depends on: POSIX file calls, std::filesystem. Limits: an empty directory path
// disables the cache; cache files written before records existed are not cleaned up.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace game {

struct ImageUrlParts {
    std::string base;     // the text before the first "?"
    int32_t stamp = 0;    // the second part as a 32-bit decimal; 0 when missing or not a number
};
ImageUrlParts split_image_url(std::string_view image_url);

struct CacheFileName {
    std::string stem;       // name without extension
    std::string extension;  // with its dot, or empty
    std::string file_name;  // stem + "_" + stamp + extension
};
CacheFileName make_cache_file_name(std::string_view base_url, int32_t stamp);

inline constexpr size_t kMaxCacheStemLength = 100;
inline constexpr std::chrono::seconds kCacheMaxAge{30LL * 24 * 3600};

class BannerCache {
public:
    using Clock = std::filesystem::file_time_type::clock;
    explicit BannerCache(std::filesystem::path dir = {});

    const std::filesystem::path& dir() const { return dir_; }
    bool usable() const { return !dir_.empty(); }
    std::filesystem::path path_of(const CacheFileName& name) const { return dir_ / name.file_name; }

    static constexpr const char* kRecordFolder = "banner-cache";

    bool exists(const std::filesystem::path& file);  // a regular file, not a link
    bool remove(const std::filesystem::path& file);
    // The whole file, when it is a regular file of at most max_bytes.
    bool read(const std::filesystem::path& file, size_t max_bytes, std::string& bytes, std::string& error);
    bool write(const std::filesystem::path& file, std::string_view bytes, std::string& error);
    bool touch(const std::filesystem::path& file, std::string& error);  // last write = now

    enum class CleanResult { NoDirectory, NoFiles, Cleaned };
    CleanResult clean_old_files(int* deleted = nullptr);

    uint64_t file_accesses() const { return accesses_; }

    std::function<std::filesystem::file_time_type()> now = [] { return Clock::now(); };

private:
    std::filesystem::path records_dir() const;

    std::filesystem::path dir_;
    uint64_t accesses_ = 0;
};

}  // namespace game
