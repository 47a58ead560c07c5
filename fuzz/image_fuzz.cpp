// libFuzzer target: any bytes as a banner image, through the size check and the decoder. Either a
// placeholder comes back, or an image within the size limits whose pixels fill it exactly.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/image/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (tp::set_log_sink({}), true);
    (void)quiet;
    const tp::TexturePtr t = tp::decode_image(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!t || t->width <= 0 || t->height <= 0) std::abort();
    if (t->placeholder) return 0;
    if (static_cast<uint32_t>(t->width) > tp::kMaxImageSide || static_cast<uint32_t>(t->height) > tp::kMaxImageSide)
        std::abort();
    if (t->rgba.size() != static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4) std::abort();
    return 0;
}
