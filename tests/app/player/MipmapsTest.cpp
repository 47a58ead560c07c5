// Mipmaps made on the CPU match what the driver's glGenerateMipmap makes, level by level, for even,
// odd and one-texel-wide sizes (the look of every texture depends on them). Needs a GL context
// (the offscreen video driver); skipped without one. Built where the player is.
#ifdef TARPETH_TEST_PLAYER_BACKEND
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/render/gl/Gl.h"
#include "platform/render/gl/Mipmaps.h"
#include "support/GlContext.h"

namespace {

TEST(Mipmaps, cpu_levels_match_the_drivers_generated_ones) {
    test::GlContext gl("mipmaps");
    if (!gl.context) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    std::mt19937 random(11);
    const struct { int w, h; } sizes[] = {{64, 64}, {128, 32}, {37, 20}, {5, 3}, {1, 9}, {256, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        // Smooth gradients with noise on them, as the game's textures are made.
        std::vector<uint8_t> pixels(static_cast<size_t>(size.w) * static_cast<size_t>(size.h) * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7 / 4) % 200 + random() % 56);
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.w, size.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        tp::MipLevel level{size.w, size.h, pixels};
        int worst = 0, levels = 0;
        for (GLint n = 1;; ++n) {
            level = tp::next_mip_level(level.rgba.data(), level.width, level.height);
            if (level.rgba.empty()) break;
            ++levels;
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_HEIGHT, &h);
            ASSERT_EQ(w, level.width);
            ASSERT_EQ(h, level.height);
            std::vector<uint8_t> driver(level.rgba.size());
            glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            for (size_t i = 0; i < driver.size(); ++i)
                worst = std::max(worst, std::abs(driver[i] - level.rgba[i]));
        }
        EXPECT_LE(worst, 2) << "after " << levels << " levels";
        glDeleteTextures(1, &id);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
#endif
