#include "platform/image/ImageDecoder.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <stb_image.h>

#include <atomic>
#include <climits>
#include <cstring>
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

enum class Format { other, png, jpeg };

// The feed serves PNG and JPEG; every other format stays undecoded.
Format format_of(std::string_view b) {
    if (b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Format::png;
    if (b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return Format::jpeg;
    return Format::other;
}

TexturePtr refused(std::string& line, std::string text) {
    line = std::move(text);
    return placeholder();
}

// Decoded pixels, or why not.
struct Decoded {
    std::shared_ptr<Texture> texture;
    std::string error;
};

Decoded decode_png(std::string_view bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {nullptr, image.message};
    image.format = PNG_FORMAT_RGBA;
    auto t = std::make_shared<Texture>();
    t->width = static_cast<int>(image.width);
    t->height = static_cast<int>(image.height);
    t->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, t->rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return {nullptr, why};
    }
    return {t, {}};
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void jpeg_fail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}  // warnings (a truncated file is filled in) are not errors

Decoded decode_jpeg(std::string_view bytes) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_quiet;
    auto t = std::make_shared<Texture>();
    std::vector<uint8_t> row;
    // Nothing with a destructor is made between here and the decoder's end: longjmp skips them.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {nullptr, err.message};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height, in_px = cmyk ? 4 : 3;
    t->width = static_cast<int>(w);
    t->height = static_cast<int>(h);
    t->rgba.resize(w * h * 4);
    row.resize(w * in_px);
    while (cinfo.output_scanline < cinfo.output_height) {
        const size_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        uint8_t* out = &t->rgba[y * w * 4];
        for (size_t x = 0; x < w; ++x, out += 4) {
            const uint8_t* p = &row[x * in_px];
            if (cmyk) {  // Adobe's inverted CMYK, as decoders write it
                out[0] = static_cast<uint8_t>(p[0] * p[3] / 255);
                out[1] = static_cast<uint8_t>(p[1] * p[3] / 255);
                out[2] = static_cast<uint8_t>(p[2] * p[3] / 255);
            } else {
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            }
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return {t, {}};
}

// The decode itself, on any thread: what it has to say goes to `line`, for the caller to log on
// the thread that logs.
TexturePtr decode_bytes(std::string_view bytes, std::string& line) {
    auto refuse = [&](const std::string& why) {
        return refused(line, "Image: could not decode " + std::to_string(bytes.size()) + " bytes (" + why +
                                 "); using a placeholder");
    };
    if (bytes.empty()) return refuse("no bytes");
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

    Decoded d = format == Format::png ? decode_png(bytes) : decode_jpeg(bytes);
    if (!d.texture) return refuse(d.error.empty() ? "the decoder failed" : d.error);
    if (d.texture->width != w || d.texture->height != h) return refuse("the decoded size differs from the header's");
    d.texture->version = next_version();
    return d.texture;
}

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
    t->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    t->version = next_version();
    return t;
}

ImageDecodeQueue::~ImageDecodeQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        g_decoding -= jobs_.size();
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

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
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            result = std::move(jobs_.front().first);
            bytes = std::move(jobs_.front().second);
            jobs_.pop_front();
        }
        finish(std::move(result), bytes);
    }
}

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
