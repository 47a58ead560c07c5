// Images the game is given: PNG and JPEG bytes become RGBA rows top-down, decoded at once or on the
// queue's worker with the texture landing on the main thread. (Hostile images: tests/promo.)
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/core/MainThreadQueue.h"
#include "platform/image/ImageDecoder.h"
#include "support/ScratchDir.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// A picture of w x h whose pixel (x, y) is paint(x, y), written by SDL_image as PNG or JPEG.
std::string picture(int w, int h, bool png, const std::function<Rgba(int, int)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = paint(x, y);
            std::copy(c.begin(), c.end(), static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4);
        }
    tp::test::ScratchDir dir;
    const auto file = dir.path() / (png ? "p.png" : "p.jpg");
    EXPECT_EQ(png ? IMG_SavePNG(s, file.c_str()) : IMG_SaveJPG(s, file.c_str(), 100), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Rgba pixel(const tp::Texture& t, int x, int y) {
    const uint8_t* p = &t.rgba[static_cast<size_t>((y * t.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// Every pixel of a small PNG its own colour and opacity.
Rgba distinct(int x, int y) {
    return {static_cast<uint8_t>(40 * x + 10), static_cast<uint8_t>(100 * y + 20),
            static_cast<uint8_t>(30 * x + 60 * y), static_cast<uint8_t>(255 - 60 * x)};
}

TEST(DecodeImage, a_png_gives_every_pixel_exactly_row_by_row_from_the_top) {
    const tp::TexturePtr t = tp::decode_image(picture(3, 2, true, distinct));
    ASSERT_FALSE(t->placeholder);
    ASSERT_EQ(t->width, 3);
    ASSERT_EQ(t->height, 2);
    ASSERT_EQ(t->rgba.size(), 3u * 2u * 4u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(*t, x, y), distinct(x, y)) << x << "," << y;
}

TEST(DecodeImage, a_jpeg_keeps_its_top_on_top_opaque_and_near_its_colours) {
    const Rgba top{200, 40, 40, 255}, bottom{30, 60, 210, 255};
    const tp::TexturePtr t =
        tp::decode_image(picture(16, 16, false, [&](int, int y) { return y < 8 ? top : bottom; }));
    ASSERT_FALSE(t->placeholder);
    ASSERT_EQ(t->width, 16);
    for (auto [y, want] : {std::pair{2, top}, std::pair{13, bottom}}) {
        const Rgba got = pixel(*t, 8, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 24) << "row " << y;
        EXPECT_EQ(got[3], 255);
    }
}

TEST(ImageDecodeQueue, a_texture_lands_at_the_main_thread_queue_never_during_the_call) {
    for (bool on_worker : {false, true}) {
        SCOPED_TRACE(on_worker ? "worker" : "at once");
        tp::MainThreadQueue main_thread;
        tp::ImageDecodeQueue queue(main_thread, on_worker);
        const auto result = queue.decode(picture(3, 2, true, distinct));
        EXPECT_FALSE(result->done) << "only the main thread hands it over";
        EXPECT_EQ(tp::ImageDecodeQueue::decoding(), 1u);
        // The worker's pace is the machine's: drain until it lands, for at most a generous while.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!result->done && std::chrono::steady_clock::now() < give_up) {
            main_thread.drain();
            std::this_thread::yield();
        }
        ASSERT_TRUE(result->done);
        EXPECT_EQ(result->texture->width, 3);
        EXPECT_EQ(tp::ImageDecodeQueue::decoding(), 0u);
    }
}

}  // namespace
