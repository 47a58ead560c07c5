#include "promo/BannerCache.h"

#include <charconv>
#include <fstream>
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

bool BannerCache::exists(const fs::path& file) {
    ++accesses_;
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(file, ec));
}

bool BannerCache::remove(const fs::path& file) {
    ++accesses_;
    std::error_code ec;
    return fs::remove(file, ec);
}

bool BannerCache::write(const fs::path& file, std::string_view bytes, std::string& error) {
    ++accesses_;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) {
        error = "could not write " + file.string();
        return false;
    }
    return true;
}

bool BannerCache::touch(const fs::path& file, std::string& error) {
    ++accesses_;
    std::error_code ec;
    fs::last_write_time(file, now(), ec);
    if (ec) error = ec.message();
    return !ec;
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
    const auto current = now();
    for (const auto& f : files) {
        ++accesses_;
        std::error_code tec;
        const auto written = fs::last_write_time(f, tec);
        if (tec) continue;
        if (current >= written + kCacheMaxAge) {
            std::error_code rec;
            if (fs::remove(f, rec) && deleted) ++*deleted;
        }
    }
    return CleanResult::Cleaned;
}

}  // namespace game
