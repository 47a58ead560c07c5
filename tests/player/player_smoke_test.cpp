// Starts the real player binary with the offscreen video driver (no display needed) and a silent
// audio driver, drives it by script through the three scenes, and checks what it drew.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* kBinary = TARPETH_BINARY_DIR "/src/app/tarpeth";

struct RunResult {
    int exit_code = -1;
    std::string output;
};

RunResult run(const std::string& command) {
    RunResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Spread of the grey levels of a picture: 0 for a blank (single-colour) frame.
double spread(const fs::path& png, int& width) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return -1;
    width = s->w;
    double sum = 0, sum2 = 0;
    long n = 0;
    for (int y = 0; y < s->h; y += 2) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; x += 2) {
            const double g = 0.3 * row[x * 4] + 0.59 * row[x * 4 + 1] + 0.11 * row[x * 4 + 2];
            sum += g;
            sum2 += g * g;
            ++n;
        }
    }
    SDL_FreeSurface(s);
    const double mean = sum / static_cast<double>(n);
    return std::sqrt(std::max(0.0, sum2 / static_cast<double>(n) - mean * mean));
}

TEST(Player, plays_a_script_through_all_three_scenes_drawing_each_with_no_gl_error) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no tarpeth binary at " << kBinary;
    char pattern[] = "/tmp/tarpeth-player-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path script = dir / "smoke.tarpeth";
    {
        std::ofstream out(script);
        out << "frames 2\n"
               "screenshot "
            << (dir / "start.png").string()
            << "\n"
               // A real tap on the consent screen's Continue button, by its place on the screen.
               "tap 860 550\n"
               "frames 1\n"
               "prefs PolicyCheck\n"
               "wait 3\n"
               "scene\n"
               "screenshot "
            << (dir / "menu.png").string()
            << "\n"
               "press MainMenuToGarage\n"
               "wait 1\n"
               "press Play\n"
               "wait 6\n"
               "scene\n"
               "axis Vertical 1\n"
               "wait 2\n"
               "screenshot "
            << (dir / "gameplay.png").string()
            << "\n"
               "quit\n";
    }
    // MESA_GL_VERSION_OVERRIDE caps the context at 3.3, so the player is shown to need no more.
    // The system's GL driver leaks a little at exit (a bare SDL window with a GL context does too)
    // from code that cannot be symbolised for a suppression: leak checks stay off in the child
    // under the sanitizers; address and undefined-behaviour checks stay on.
    const std::string env =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GL_VERSION_OVERRIDE=3.3 "
        "ASAN_OPTIONS=detect_leaks=0 ";
    const RunResult r =
        run(env + kBinary + " --data-dir " + (dir / "data").string() + " --script " + script.string());
    if (r.exit_code == 2 && r.output.find("built without the desktop player") != std::string::npos)
        GTEST_SKIP() << "tarpeth was built without the player";

    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Player: OpenGL 3.3"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("GL error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("does not compile"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("prefs PolicyCheck = 1"), std::string::npos) << "the tap missed Continue";
    EXPECT_NE(r.output.find("scene 1 "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scene 2 "), std::string::npos) << r.output;
    for (const char* shot : {"start.png", "menu.png", "gameplay.png"}) {
        SCOPED_TRACE(shot);
        int width = 0;
        const double s = spread(dir / shot, width);
        EXPECT_EQ(width, 1280);
        EXPECT_GT(s, 8.0) << "a blank frame";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(Player, screenshot_is_an_error_in_the_headless_runner) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no tarpeth binary at " << kBinary;
    char pattern[] = "/tmp/tarpeth-headless-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const RunResult r = run("echo 'screenshot " + (dir / "x.png").string() + "' | " + kBinary +
                            " --headless --data-dir " + (dir / "data").string() + " --script -");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("error: "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
