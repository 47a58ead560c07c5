// Draws from a std::mt19937 that give the same numbers with every standard library. <random>
// leaves its distributions to each library, and the desktop's and the browser's differ (so the
// city's lots came out otherwise in the browser): seeded choices draw through these instead. They
// give exactly what GCC's library gives, so the desktop's draws are unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace tp {

// Uniform in [lo, hi): one draw scaled to [0, 1) in float, as std::uniform_real_distribution<float>.
inline float uniform_float(std::mt19937& rng, float lo, float hi) {
    float u = static_cast<float>(rng()) / 4294967296.0f;
    if (u >= 1.0f) u = 0x1.fffffep-1f;  // the largest float below 1
    return u * (hi - lo) + lo;
}

// Uniform in [lo, hi] (hi - lo < 2^32), as std::uniform_int_distribution: the draw times the range's
// size, its high half, drawing again where the low half falls in the biased sliver.
inline size_t uniform_index(std::mt19937& rng, size_t lo, size_t hi) {
    const uint32_t range = static_cast<uint32_t>(hi - lo) + 1u;
    if (range == 0) return lo + rng();  // the whole 32 bits
    uint64_t product = static_cast<uint64_t>(rng()) * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = static_cast<uint64_t>(rng()) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return lo + static_cast<size_t>(product >> 32);
}

}  // namespace tp
