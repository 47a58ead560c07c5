// libFuzzer target: any bytes as a banner image URL. The cache file name made from it must stay a
// plain file name directly inside the data directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "promo/BannerCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const auto parts = game::split_image_url(url);
    const auto name = game::make_cache_file_name(parts.base, parts.stamp);
    const std::string& f = name.file_name;
    if (f.empty() || f.size() > 255 || f == "." || f == ".." || f.front() == '.') std::abort();
    for (unsigned char c : f)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c >= 0x80) std::abort();
    if (name.stem + "_" + std::to_string(parts.stamp) + name.extension != f) std::abort();
    const std::filesystem::path dir = "/data/tarpeth";
    if ((dir / f).parent_path() != dir || (dir / f).lexically_normal() != dir / f) std::abort();
    return 0;
}
