// Hostile banner images: formats the feed never serves, headers that declare vast images, a
// refused file in the cache, and a large legal image decoded while the frames go on.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "PromoFixture.h"
#include "platform/core/Log.h"
#include "platform/image/ImageDecoder.h"

namespace promo_test {
namespace {

namespace fs = std::filesystem;
using game::IAS_Manager;

// An image of one colour written by SDL_image, as PNG or JPEG.
std::string encoded(int width, int height, bool png) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
    // SDL_image is given a path to save to, so the bytes take a detour through a file. They are
    // read into the result before the stream closes and the directory object is destroyed, in that
    // order.
    TempDir dir;
    const fs::path file = dir.path / (png ? "i.png" : "i.jpg");
    EXPECT_EQ(png ? IMG_SavePNG(s, file.c_str()) : IMG_SaveJPG(s, file.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives a sound BMP, so that a refusal can only be due to the format and not to damaged data.
std::string bmp(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    TempDir dir;
    const fs::path file = dir.path / "i.bmp";
    EXPECT_EQ(SDL_SaveBMP(s, file.c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A JPEG whose frame header says width x height, with one legal 0xFF fill byte before its first
// marker after the start of image.
std::string jpeg_declaring(int width, int height) {
    std::string j = encoded(16, 16, false);
    // FF C0 opens the frame header of a baseline JPEG. Two length bytes and one precision byte
    // follow it, which puts the height at offsets 5 and 6 and the width at 7 and 8, high byte
    // first: 12000 is written as 2E E0. Only the declared size changes; the picture data is still
    // that of a 16x16 image.
    const size_t sof = j.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    j[sof + 5] = static_cast<char>(height >> 8), j[sof + 6] = static_cast<char>(height & 0xFF);
    j[sof + 7] = static_cast<char>(width >> 8), j[sof + 8] = static_cast<char>(width & 0xFF);
    // Offset 2 is just after the start-of-image marker. The byte goes in last, since it shifts
    // what follows and would make the offset found above wrong.
    return j.insert(2, "\xFF");
}

TEST(ImageBombs, only_png_and_jpeg_are_decoded_and_vast_declared_sizes_are_refused_from_the_header) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    };
    // The sizes 4097x8 and 2x4097 are each one past the limit of 4096 on a single side, so both
    // sides are tested on their own. In a PNG the height is in bytes 20 to 23, and 00 00 10 01 is
    // 4097; cutting the file at 20 bytes leaves the width but no height. The GIF is given its
    // length, 35, because it contains zero bytes that would otherwise end the string.
    const Case cases[] = {
        {"bmp", bmp(2, 2), "(not a PNG or JPEG image)"},
        {"pnm", std::string("P6\n2 2\n255\n") + std::string(12, '\x7f'), "(not a PNG or JPEG image)"},
        {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'/>", "(not a PNG or JPEG image)"},
        {"gif", std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x02\x00"
                            "\x02\x00\x00\x02\x02\x44\x01\x00;", 35),
         "(not a PNG or JPEG image)"},
        {"jpeg with a fill byte", jpeg_declaring(12000, 12000), "refusing a 12000x12000 image (larger than 4096"},
        {"jpeg too wide", jpeg_declaring(4097, 8), "refusing a 4097x8 image"},
        {"png too tall", [] {
             std::string p = make_png(2, 2);
             p.replace(20, 4, std::string("\x00\x00\x10\x01", 4));  // height 4097
             return p;
         }(), "refusing a 2x4097 image"},
        {"png without a size", make_png(2, 2).substr(0, 20), "(its header gives no image size)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        tp::TexturePtr t = tp::decode_image(c.bytes);
        // Catches a decoder that unpacks the picture before judging its size: 12000 x 12000 pixels
        // at four bytes each are 576 million bytes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        // A refused image still yields a texture, marked as a placeholder, so the result can be
        // read without a null check.
        EXPECT_TRUE(t->placeholder);
        // Must stop the test on failure, because the next check prints the first log line and
        // needs it to exist.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains_part(c.line)) << log.lines()[0];
    }
    const tp::TexturePtr jpeg = tp::decode_image(jpeg_declaring(16, 16));  // the fill byte alone is fine
    EXPECT_FALSE(jpeg->placeholder);
    EXPECT_EQ(jpeg->width, 16);
}

TEST(ImageBombs, a_refused_cache_file_is_deleted_once_and_never_written_back) {
    TempDir dir;
    TestServer server;
    // The same bytes are put in the cache and on the server, so the download that replaces the
    // deleted file is refused as well.
    const std::string bomb = jpeg_declaring(12000, 12000);
    server.serve("/img/bomb.jpg", bomb, "image/jpeg");
    server.serve("/ad/empty.json", "{\"slots\":[]}", "application/json");
    server.serve("/ad/1.json", feed({slot("a11", "market://details?id=com.dravik.one", server.url("/img/bomb.jpg?3"))}),
                 "application/json");
    // The name must be the one the manager looks for: "bomb.jpg?3" in the feed is bomb_3.jpg on
    // disk. Under another name the first launch would find nothing to delete.
    std::ofstream(dir.path / "bomb_3.jpg", std::ios::binary) << bomb;
    // Both launches share the directory and the server. The first refuses and deletes the planted
    // file, downloads the image, refuses that too and stores nothing. The second therefore finds
    // no file, logs no deletion and downloads again.
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        PromoWorld w(dir.path);
        w.settings.promo_feed_url = server.url("/ad/1.json");
        // An empty feed keeps the backscreen set from asking for the image, which would upset the
        // request count.
        w.settings.promo_backscreen_feed_url = server.url("/ad/empty.json");
        IAS_Manager& m = w.make_manager();
        ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
        EXPECT_EQ(w.hooked("IAS Image (Main) is corrupt and will be deleted!"), launch == 1);
        EXPECT_FALSE(fs::exists(dir.path / "bomb_3.jpg"));
        // The server counts across both launches, so one download in each gives 1 and then 2.
        EXPECT_EQ(server.count("/img/bomb.jpg"), launch);
        ASSERT_EQ(m.Main_BannerTextures.size(), 1u);
        EXPECT_TRUE(m.Main_BannerTextures[0]->placeholder);
    }
}

TEST(ImageBombs, a_legal_4096_square_banner_decodes_while_no_frame_takes_50_ms) {
    TempDir dir;
    TestServer server;
    server.serve("/img/big.png", encoded(4096, 4096, true), "image/png");
    server.serve("/ad/empty.json", "{\"slots\":[]}", "application/json");
    server.serve("/ad/1.json", feed({slot("a11", "market://details?id=com.dravik.one", server.url("/img/big.png?1"))}),
                 "application/json");
    PromoWorld w(dir.path);
    w.settings.promo_feed_url = server.url("/ad/1.json");
    w.settings.promo_backscreen_feed_url = server.url("/ad/empty.json");
    IAS_Manager& m = w.make_manager();
    // The frames while the image is being decoded, up to the one it lands in.
    auto slowest = std::chrono::steady_clock::duration::zero();
    int frames = 0;
    // Ends the loop if the image never arrives, so that the test fails at the assertion after it
    // and does not hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!m.Main_IASReady() && std::chrono::steady_clock::now() < deadline) {
        // Read before the step, so the frame in which the finished image lands is still measured,
        // though the queue may be empty by its end.
        const bool decoding = tp::ImageDecodeQueue::decoding() > 0;
        // Each frame starts on a fresh time slice, as a frame after the display's wait would: on
        // a busy machine a frame cut off by the scheduler says nothing about the game.
        std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        // Game time moves on by a fixed 1/60 s, however long the step really takes; only the real
        // time is measured.
        w.engine.step(1.0 / 60.0);
        // Frames before decoding starts, such as those during the download, are run but not
        // measured.
        if (!decoding) continue;
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        ++frames;
    }
    ASSERT_TRUE(m.Main_IASReady());
    ASSERT_EQ(m.Main_BannerTextures.size(), 1u);
    EXPECT_EQ(m.Main_BannerTextures[0]->width, 4096);
    EXPECT_EQ(m.Main_BannerTextures[0]->height, 4096);
    // Without this the time limit below could pass on nothing, since slowest stays zero when no
    // frame was measured.
    EXPECT_GT(frames, 1) << "the frames went on while it decoded";
    EXPECT_LT(slowest, std::chrono::milliseconds(50))
        << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms over " << frames << " frames";
}

}  // namespace
}  // namespace promo_test
