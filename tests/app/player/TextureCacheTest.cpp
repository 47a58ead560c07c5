// A texture that changes while frames are in flight goes into a copy that none of them draws from,
// and every copy handed out shows the texture as it is now. Needs a GL context (the offscreen video
// driver); skipped without one. Built where the player is.
#ifdef TARPETH_TEST_PLAYER_BACKEND
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "platform/render/gl/Gl.h"
#include "platform/render/gl/TextureCache.h"
#include "support/GlContext.h"

namespace {

std::vector<uint8_t> texture_pixels(GLuint id, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST(TextureCache, a_changed_texture_is_written_into_a_copy_no_frame_in_flight_draws) {
    test::GlContext gl("texture cache");
    if (!gl.context) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    tp::TextureCache cache;
    auto still = std::make_shared<tp::Texture>();
    auto changing = std::make_shared<tp::Texture>();
    for (auto* t : {still.get(), changing.get()}) {
        t->width = 4;
        t->height = 2;
        t->rgba.assign(4 * 2 * 4, 10);
    }
    // Changes every frame, then every third, then not at all: ids of the frames in flight are kept.
    std::deque<GLuint> in_flight;
    std::set<GLuint> seen;
    const GLuint still_id = cache.get(still);
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const bool change = frame < 20 || (frame < 40 && frame % 3 == 0);
        if (change) {
            for (auto& b : changing->rgba) b = static_cast<uint8_t>(frame * 4 + 1);
            ++changing->version;
        }
        const GLuint id = cache.get(changing);
        ASSERT_NE(id, 0u);
        if (change) {
            for (GLuint busy : in_flight) EXPECT_NE(id, busy) << "written while a queued frame draws it";
        }
        EXPECT_EQ(cache.get(changing), id) << "a second draw in the same frame takes the same copy";
        EXPECT_EQ(texture_pixels(id, changing->rgba.size()), changing->rgba);
        EXPECT_EQ(cache.get(still), still_id);
        seen.insert(id);
        in_flight.push_back(id);
        if (in_flight.size() > static_cast<size_t>(tp::TextureCache::kBusyFrames)) in_flight.pop_front();
        cache.end_frame();
    }
    EXPECT_EQ(cache.copies(still.get()), 1u) << "a texture that never changes keeps one";
    EXPECT_LE(seen.size(), tp::TextureCache::kMaxCopies);
    EXPECT_EQ(cache.copies(changing.get()), seen.size());
    // Gone with its texture.
    const tp::Texture* address = changing.get();
    changing.reset();
    cache.end_frame();
    EXPECT_EQ(cache.copies(address), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
#endif
