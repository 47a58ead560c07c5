// A text page is kept in one copy per frame in flight: an upload never lands in a copy that one of
// the frames still in flight draws from, and every copy, when its frame draws from it, shows each
// place as it was last written. Built where the player is.
#ifdef TARPETH_TEST_PLAYER_BACKEND
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

#include "platform/render/gl/FramePacer.h"
#include "platform/render/gl/PageCopies.h"

namespace {

constexpr std::size_t kCopies = tp::FramePacer::kFramesAhead + 1;
using Copies = tp::PageCopies<kCopies>;
using Pixels = std::map<std::pair<int, int>, uint8_t>;  // what a copy holds, by place

TEST(PageCopies, uploads_skip_the_copies_of_frames_in_flight_and_every_copy_catches_up_before_it_is_drawn) {
    std::mt19937 random(7);
    Copies copies;
    std::array<Pixels, kCopies> texture;
    std::array<long, kCopies> drawn_in{-100, -100, -100};  // the last frame that drew from each copy
    Pixels truth;
    long frame = 0;
    auto write = [&](std::size_t c, const tp::PageUpload& u) {
        ASSERT_LE(drawn_in[c], frame - static_cast<long>(tp::FramePacer::kFramesAhead) - 1)
            << "copy " << c << " is still drawn by a frame in flight";
        texture[c][{u.x, u.y}] = u.pixels[0];
    };
    for (; frame < 400; ++frame) {
        // Some frames draw without a new text, some add one or several, some draw nothing at all.
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0) continue;
        for (int n = kind == 3 ? static_cast<int>(random() % 4) : 0; n > 0; --n) {
            const int x = static_cast<int>(random() % 8);
            const auto value = static_cast<uint8_t>(random());
            copies.add(frame, {x, 0, 1, 1, {value}}, write);
            truth[{x, 0}] = value;
        }
        const std::size_t c = copies.use(frame, write);
        drawn_in[c] = frame;
        ASSERT_EQ(texture[c], truth) << "frame " << frame;
        if (frame % 97 == 0) {
            // Nothing placed is in use: what follows must still show in every copy.
            copies.reset();
            truth.clear();
            for (auto& t : texture) t.clear();
        }
    }
    EXPECT_LE(copies.pending(), 8u * kCopies) << "the log keeps only what some copy lacks";
}

}  // namespace
#endif
