// decode_image: PNG or JPEG bytes into a texture (RGBA8, rows top-down), on libpng and libjpeg (no
// SDL: the headless runner maps no SDL library). The size comes first from stb_image's header reader, and
// anything larger than kMaxImageSide a side or kMaxImagePixels in all is refused before a pixel is allocated.
// ImageDecodeQueue decodes on a worker thread and hands each texture back through the
// main-thread queue, so a large banner never holds up a frame.
// Depends on: core (Texture, Log, MainThreadQueue), libpng, libjpeg, stb_image. Limits: bytes that
// are not a PNG or JPEG, or that declare too large an image, give a small placeholder texture
// (placeholder = true) and one log line, so a caller always gets something it can show.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/MainThreadQueue.h"
#include "platform/core/Texture.h"

namespace tp {

inline constexpr uint32_t kMaxImageSide = 4096;
inline constexpr uint64_t kMaxImagePixels = uint64_t{16} << 20;

// Any thread.
TexturePtr decode_image(std::string_view bytes);

// A blank (fully transparent) texture of that size.
TexturePtr blank_texture(int width, int height);

class ImageDecodeQueue {
public:
    // Filled in on the main thread, at the main-thread queue point of a frame.
    struct Result {
        bool done = false;
        TexturePtr texture;
    };

    // on_worker false: each image is decoded at once on the calling thread, its result landing in
    // the next frame all the same, so a run on a script's clock lands it in the same frame each time.
    // The browser build has no threads: there it always decodes on the calling thread.
    explicit ImageDecodeQueue(MainThreadQueue& main_thread, bool on_worker = true)
        : main_thread_(main_thread), on_worker_(on_worker && kHaveThreads) {}
    // Waits for the image being decoded; images still queued are dropped, never done.
    ~ImageDecodeQueue();
    ImageDecodeQueue(const ImageDecodeQueue&) = delete;
    ImageDecodeQueue& operator=(const ImageDecodeQueue&) = delete;

    std::shared_ptr<const Result> decode(std::string bytes);

    // Images of every queue not yet landed: a runner waiting for the game to settle waits for them.
    static size_t decoding();

private:
#ifdef __EMSCRIPTEN__
    static constexpr bool kHaveThreads = false;
#else
    static constexpr bool kHaveThreads = true;
#endif
    void work();
    void finish(std::shared_ptr<Result> result, const std::string& bytes);

    MainThreadQueue& main_thread_;
    const bool on_worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::shared_ptr<Result>, std::string>> jobs_;
    bool stopping_ = false;
    std::thread worker_;  // started with the first image
};

}  // namespace tp
