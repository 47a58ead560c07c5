#include "platform/image/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <atomic>
#include <cstring>
#include <memory>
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

bool is_png(std::string_view b) { return b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }
bool is_jpeg(std::string_view b) {
    return b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
           static_cast<uint8_t>(b[2]) == 0xFF;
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

}  // namespace

TexturePtr decode_image(std::string_view bytes) {
    // A small file can declare a vast image; refuse it before the decoder allocates the pixels.
    if (auto size = declared_size(bytes);
        size && (size->first > kMaxImageSide || size->second > kMaxImageSide)) {
        log("Image: refusing a " + std::to_string(size->first) + "x" + std::to_string(size->second) +
            " image (larger than " + std::to_string(kMaxImageSide) + " pixels a side); using a placeholder");
        return placeholder();
    }
    Decoded d;
    if (bytes.empty())
        d.error = "no bytes";
    else if (is_png(bytes))
        d = decode_png(bytes);
    else if (is_jpeg(bytes))
        d = decode_jpeg(bytes);
    else
        d.error = "Unsupported image format";
    if (!d.texture) {
        log("Image: could not decode " + std::to_string(bytes.size()) + " bytes (" + d.error + "); using a placeholder");
        return placeholder();
    }
    d.texture->version = next_version();
    return d.texture;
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
