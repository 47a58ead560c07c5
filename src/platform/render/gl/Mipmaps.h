// Mipmaps: the smaller levels of an RGBA8 texture made on the CPU, as the driver's own mipmap
// generation makes them (each level half the size, rounded down, each texel the bilinear sample of
// the level above at its centre: a 2x2 average where the size is even). A software driver compiles
// its mipmap path at its first use, a long stall in the first frame that shows a texture.
// No GL; rows in the order given.
#pragma once

#include <cstdint>
#include <vector>

namespace tp {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
};

// The level below a w x h one (at least 1 x 1); none for a 1 x 1 level.
MipLevel next_mip_level(const uint8_t* rgba, int w, int h);

}  // namespace tp
