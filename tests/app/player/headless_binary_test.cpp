// The headless runner's binary links no SDL, GL, font or sound library (they are the player's, in
// tarpeth-player), so it starts fast on a machine without them, nor libcurl (loaded on the first
// download); and it hands a player run on.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>

#include "support/RunBinary.h"

namespace {

std::string output_of(const std::string& command) {
    return tp::test::run_command(command).output;
}

TEST(HeadlessBinary, maps_no_sdl_gl_font_sound_or_curl_library) {
    const std::string libs = output_of("ldd " TARPETH_BINARY_DIR "/src/app/tarpeth");
    ASSERT_NE(libs.find("libc.so"), std::string::npos) << libs;
    for (const char* player_only :
         {"SDL", "libGL", "libOpenGL", "libEGL", "freetype", "asound", "pulse", "X11", "libcurl", "libssl"})
        EXPECT_EQ(libs.find(player_only), std::string::npos) << player_only << " in\n" << libs;
}

TEST(HeadlessBinary, a_run_without_headless_goes_to_the_player_beside_it) {
    if (!std::filesystem::exists(TARPETH_BINARY_DIR "/src/app/tarpeth-player"))
        GTEST_SKIP() << "no player built";
    // The player's own answer to an unreadable script shows the run reached it.
    const auto data = std::filesystem::temp_directory_path() / "tarpeth-headless-binary-test";
    std::filesystem::create_directories(data);
    const std::string out = output_of("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " TARPETH_BINARY_DIR
                                      "/src/app/tarpeth --script /nonexistent/script.tarpeth --data-dir " +
                                      data.string());
    std::filesystem::remove_all(data);
    EXPECT_EQ(out.find("built without the desktop player"), std::string::npos) << out;
    EXPECT_NE(out.find("/nonexistent/script.tarpeth"), std::string::npos) << out;
}

}  // namespace
