#include "platform/image/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace tp {

namespace {

constexpr int kPlaceholderSize = 8;

uint64_t next_version() {
    static std::atomic<uint64_t> version{1};
    return version++;
}

TexturePtr placeholder() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = kPlaceholderSize;
    t->rgba.resize(static_cast<size_t>(kPlaceholderSize * kPlaceholderSize * 4));
    for (int y = 0; y < kPlaceholderSize; ++y)
        for (int x = 0; x < kPlaceholderSize; ++x) {
            uint8_t* p = &t->rgba[static_cast<size_t>((y * kPlaceholderSize + x) * 4)];
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = dark ? 96 : 255;
            p[1] = dark ? 0 : 0;
            p[2] = dark ? 96 : 255;
            p[3] = 255;
        }
    t->placeholder = true;
    t->version = next_version();
    return t;
}

uint32_t be(std::string_view b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

// The size a PNG or JPEG says it has, read from its header before anything is decoded.
std::optional<std::pair<uint32_t, uint32_t>> declared_size(std::string_view b) {
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && b.substr(12, 4) == "IHDR")
        return std::pair{be(b, 16, 4), be(b, 20, 4)};
    if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
        size_t at = 2;
        while (at + 9 <= b.size()) {
            if (static_cast<uint8_t>(b[at]) != 0xFF) return std::nullopt;
            const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
            const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) return std::pair{be(b, at + 7, 2), be(b, at + 5, 2)};
            at += 2 + be(b, at + 2, 2);
        }
    }
    return std::nullopt;
}

}  // namespace

TexturePtr decode_image(std::string_view bytes) {
    // A small file can declare a vast image; refuse it before the decoder allocates the pixels.
    if (auto size = declared_size(bytes);
        size && (size->first > kMaxImageSide || size->second > kMaxImageSide)) {
        log("Image: refusing a " + std::to_string(size->first) + "x" + std::to_string(size->second) +
            " image (larger than " + std::to_string(kMaxImageSide) + " pixels a side); using a placeholder");
        return placeholder();
    }
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });

    SDL_Surface* raw = nullptr;
    if (!bytes.empty() && bytes.size() <= static_cast<size_t>(INT32_MAX)) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (rw) raw = IMG_Load_RW(rw, 1);
    }
    if (!raw) {
        const char* why = bytes.empty() ? "no bytes" : IMG_GetError();
        log("Image: could not decode " + std::to_string(bytes.size()) + " bytes (" + (why ? why : "") +
            "); using a placeholder");
        return placeholder();
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) {
        log(std::string("Image: could not convert the decoded image (") + SDL_GetError() + "); using a placeholder");
        return placeholder();
    }
    auto t = std::make_shared<Texture>();
    t->width = rgba->w;
    t->height = rgba->h;
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    t->rgba.resize(row * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&t->rgba[row * static_cast<size_t>(y)],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    t->version = next_version();
    return t;
}

TexturePtr blank_texture(int width, int height) {
    auto t = std::make_shared<Texture>();
    t->width = width;
    t->height = height;
    t->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    t->version = next_version();
    return t;
}

}  // namespace tp
