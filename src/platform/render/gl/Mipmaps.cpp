/*
 * Halves an RGBA8 image by one level. One table of blends is worked out for the columns and one
 * for the rows, and each output texel mixes four source texels through them, channel by channel.
 * Nothing is kept between calls, so feeding each result back in yields a chain that ends with an
 * empty level.
 */
#include "platform/render/gl/Mipmaps.h"

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

// Where a texel centre of the smaller level falls in the larger one, as two texels and a blend.
struct Tap {
    int a = 0, b = 0;
    float t = 0.0f;  // weight of b
};

std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> out(static_cast<size_t>(to));
    const float scale = static_cast<float>(from) / static_cast<float>(to);
    for (int i = 0; i < to; ++i) {
        // Texel centres lie at i + 0.5, hence the half added and taken off again. From 5 texels to
        // 2 the scale is 2.5, so texel 0 samples at 0.75 and texel 1 at 3.25.
        const float x =
            std::clamp((static_cast<float>(i) + 0.5f) * scale - 0.5f, 0.0f, static_cast<float>(from - 1));
        const int a = static_cast<int>(std::floor(x));
        // A source one texel wide gives a = b = 0, so the second read stays inside the row.
        out[static_cast<size_t>(i)] = {a, std::min(a + 1, from - 1), x - static_cast<float>(a)};
    }
    return out;
}

}  // namespace

MipLevel next_mip_level(const uint8_t* rgba, int w, int h) {
    MipLevel m;
    if (w <= 1 && h <= 1) return m;
    m.width = std::max(1, w / 2);
    m.height = std::max(1, h / 2);
    m.rgba.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height) * 4);
    const std::vector<Tap> across = taps(w, m.width), down = taps(h, m.height);
    auto at = [&](int x, int y, int c) {
        return static_cast<float>(rgba[(static_cast<size_t>(y) * w + x) * 4 + c]);
    };
    for (int y = 0; y < m.height; ++y) {
        const Tap& ty = down[static_cast<size_t>(y)];
        for (int x = 0; x < m.width; ++x) {
            const Tap& tx = across[static_cast<size_t>(x)];
            for (int c = 0; c < 4; ++c) {
                const float top = at(tx.a, ty.a, c) + (at(tx.b, ty.a, c) - at(tx.a, ty.a, c)) * tx.t;
                const float bottom = at(tx.a, ty.b, c) + (at(tx.b, ty.b, c) - at(tx.a, ty.b, c)) * tx.t;
                const float v = top + (bottom - top) * ty.t;
                // A blend of bytes stays within 0..255, so the cast cannot wrap; rounding keeps
                // the levels from darkening step by step.
                m.rgba[(static_cast<size_t>(y) * m.width + x) * 4 + c] = static_cast<uint8_t>(std::lround(v));
            }
        }
    }
    return m;
}

}  // namespace tp
