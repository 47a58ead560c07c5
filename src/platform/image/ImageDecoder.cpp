/*
 * Turns PNG or JPEG bytes into RGBA textures, at once through decode_image or in the background
 * through ImageDecodeQueue. Both go through decode_bytes, which checks signature and header size
 * before SDL_image decodes, and which answers a failure with a placeholder and a line of text
 * rather than an error. The queue's worker takes jobs in order under the mutex, decodes outside
 * it, and posts the texture to the main-thread queue, where the shared Result is filled in. A
 * global counter follows queued images from request to landing.
 */
#include "platform/image/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stb_image.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/core/Log.h"

namespace tp {

namespace {

constexpr int kPlaceholderSize = 8;

// Atomic because the worker and the threads calling decode_image or blank_texture draw from the
// same sequence: the first texture gets 1, the next 2, so no two share a number.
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
            // Squares of 4 by 4 pixels: at (0,0) the sum is 0 and the pixel dark, at (4,0) it is 1
            // and bright, at (4,4) it is 2 and dark again.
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

enum class Format { other, png, jpeg };

// The feed serves PNG and JPEG; every other format SDL_image knows stays undecoded.
Format format_of(std::string_view b) {
    // Bytes shorter than the signature give a shorter substr, which compares unequal, so short
    // input needs no length check of its own.
    if (b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Format::png;
    if (b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return Format::jpeg;
    return Format::other;
}

// Sets the message and makes the placeholder together, so a refusal in decode_bytes cannot return
// one without the other.
TexturePtr refused(std::string& line, std::string text) {
    line = std::move(text);
    return placeholder();
}

// The decode itself, on any thread: what it has to say goes to `line`, for the caller to log on
// the thread that logs.
TexturePtr decode_bytes(std::string_view bytes, std::string& line) {
    auto refuse = [&](const std::string& why) {
        return refused(line, "Image: could not decode " + std::to_string(bytes.size()) + " bytes (" + why +
                                 "); using a placeholder");
    };
    if (bytes.empty()) return refuse("no bytes");
    // Both stb_image and SDL take the length as an int, so the casts below rely on this limit.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return refuse("too many bytes");
    const Format format = format_of(bytes);
    if (format == Format::other) return refuse("not a PNG or JPEG image");

    // A small file can declare a vast image; the size from the header is checked before the
    // decoder allocates the pixels.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w,
                               &h, &channels) ||
        w <= 0 || h <= 0)
        return refuse("its header gives no image size");
    const auto width = static_cast<uint32_t>(w), height = static_cast<uint32_t>(h);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width > kMaxImageSide || height > kMaxImageSide)
        return refused(line, "Image: refusing a " + size + " image (larger than " + std::to_string(kMaxImageSide) +
                                 " pixels a side); using a placeholder");
    if (uint64_t{width} * height > kMaxImagePixels)
        return refused(line, "Image: refusing a " + size + " image (more than " + std::to_string(kMaxImagePixels) +
                                 " pixels); using a placeholder");

    // Several queues' workers and a caller of decode_image can get here together; call_once lets
    // one of them initialise while the others wait.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    // SDL reads straight from the caller's bytes without copying them, so they must stay alive
    // until the close below. The loaders leave the stream open, hence the explicit close on
    // success and failure alike.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* raw = nullptr;
    if (rw) {
        raw = format == Format::png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!raw) {
        const char* why = IMG_GetError();
        return refuse(why && *why ? why : "the decoder failed");
    }
    // The limits were checked against the size stb_image read. A decoder that arrives at another
    // size has produced an image those checks did not cover.
    if (raw->w != w || raw->h != h) {
        SDL_FreeSurface(raw);
        return refuse("the decoded size differs from the header's");
    }
    // RGBA32 means the bytes lie in the order R, G, B, A in memory whatever the machine's byte
    // order, which is the layout the texture holds.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba)
        return refused(line, std::string("Image: could not convert the decoded image (") + SDL_GetError() +
                                 "); using a placeholder");
    auto t = std::make_shared<Texture>();
    t->width = rgba->w;
    t->height = rgba->h;
    // Texture rows are packed, while a surface's pitch may include padding: a 3-pixel row is 12
    // bytes here, yet the next surface row starts a full pitch further on. That is why the rows
    // are copied one by one.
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

// Goes up in ImageDecodeQueue::decode and down when the result lands, or in the destructor for
// jobs dropped unstarted. A path that misses its decrement would leave decoding() above zero for
// good.
std::atomic<size_t> g_decoding{0};

}  // namespace

TexturePtr decode_image(std::string_view bytes) {
    std::string line;
    TexturePtr t = decode_bytes(bytes, line);
    if (!line.empty()) log(line);
    return t;
}

TexturePtr blank_texture(int width, int height) {
    auto t = std::make_shared<Texture>();
    t->width = width;
    t->height = height;
    // The sides are widened before they are multiplied, so the byte count is not worked out in
    // int.
    t->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    t->version = next_version();
    return t;
}

ImageDecodeQueue::~ImageDecodeQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The dropped jobs will not reach finish, so their share of the counter is given back
        // here. An image already being decoded is no longer in jobs_ and is counted down when it
        // lands.
        g_decoding -= jobs_.size();
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// The caller keeps the returned Result and watches done. In both modes it is still false on return
// from here unless the main-thread queue has run in between.
std::shared_ptr<const ImageDecodeQueue::Result> ImageDecodeQueue::decode(std::string bytes) {
    auto result = std::make_shared<Result>();
    if (!on_worker_) {
        ++g_decoding;
        finish(result, bytes);
        return result;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back(result, std::move(bytes));
        // Counted while the lock is held: the worker needs the same lock to take the job, so the
        // increment comes before the matching decrement.
        ++g_decoding;
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
    return result;
}

size_t ImageDecodeQueue::decoding() { return g_decoding; }

void ImageDecodeQueue::work() {
    for (;;) {
        std::shared_ptr<Result> result;
        std::string bytes;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested before sleeping, so a job queued or a stop requested before
            // the worker gets here is not missed.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            result = std::move(jobs_.front().first);
            bytes = std::move(jobs_.front().second);
            jobs_.pop_front();
        }
        // Runs with the mutex released, so decode() can queue more images while a long decode is
        // under way.
        finish(std::move(result), bytes);
    }
}

// Runs on the worker, or on the caller's thread when there is none. The posted function holds the
// Result and not this queue, so it can still land after the queue is destroyed; the main-thread
// queue itself must outlive the worker.
void ImageDecodeQueue::finish(std::shared_ptr<Result> result, const std::string& bytes) {
    std::string line;
    TexturePtr texture = decode_bytes(bytes, line);
    // The log and the game are the main thread's: the texture and its line land there.
    main_thread_.post([result = std::move(result), texture = std::move(texture), line = std::move(line)]() mutable {
        if (!line.empty()) log(line);
        result->texture = std::move(texture);
        result->done = true;
        --g_decoding;
    });
}

}  // namespace tp
