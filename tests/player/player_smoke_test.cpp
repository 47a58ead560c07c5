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

// Runs the player on a script in a fresh directory; `script` may name files in that directory as DIR.
struct PlayerRun {
    fs::path dir;
    RunResult result;
    bool skipped = false;

    explicit PlayerRun(std::string script) {
        char pattern[] = "/tmp/tarpeth-player-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        for (size_t at = script.find("DIR"); at != std::string::npos; at = script.find("DIR", at))
            script.replace(at, 3, dir.string());
        std::ofstream(dir / "run.tarpeth") << script;
        // MESA_GL_VERSION_OVERRIDE caps the context at 3.3, so the player is shown to need no more.
        // The system's GL driver leaks a little at exit (a bare SDL window with a GL context does
        // too) from code that cannot be symbolised for a suppression: leak checks stay off in the
        // child under the sanitizers; address and undefined-behaviour checks stay on.
        const std::string env =
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GL_VERSION_OVERRIDE=3.3 "
            "ASAN_OPTIONS=detect_leaks=0 ";
        result = run(env + kBinary + " --data-dir " + (dir / "data").string() + " --script " +
                     (dir / "run.tarpeth").string());
        skipped = result.exit_code == 2 &&
                  result.output.find("built without the desktop player") != std::string::npos;
    }
    ~PlayerRun() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    bool said(const std::string& line) const { return result.output.find(line) != std::string::npos; }
};

TEST(Player, plays_a_script_through_all_three_scenes_drawing_each_with_no_gl_error) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no tarpeth binary at " << kBinary;
    PlayerRun p(
        "frames 2\n"
        "screenshot DIR/start.png\n"
        "press Continue\n"
        "wait 3\n"
        "scene\n"
        "screenshot DIR/menu.png\n"
        "press MainMenuToGarage\n"
        "wait 3.2\n"
        "ads close\n"  // the garage's interstitial: the city is not hidden behind one later
        "wait 1\n"
        "press Play\n"
        "wait 6\n"
        "scene\n"
        "axis Vertical 1\n"
        "wait 2\n"
        "screenshot DIR/gameplay.png\n"
        "quit\n");
    if (p.skipped) GTEST_SKIP() << "tarpeth was built without the player";

    const std::string& out = p.result.output;
    EXPECT_EQ(p.result.exit_code, 0) << out;
    EXPECT_TRUE(p.said("Player: OpenGL 3.3")) << out;
    EXPECT_FALSE(p.said("GL error")) << out;
    EXPECT_FALSE(p.said("does not compile")) << out;
    EXPECT_TRUE(p.said("scene 1 ")) << out;
    EXPECT_TRUE(p.said("scene 2 ")) << out;
    for (const char* shot : {"start.png", "menu.png", "gameplay.png"}) {
        SCOPED_TRACE(shot);
        int width = 0;
        const double s = spread(p.dir / shot, width);
        EXPECT_EQ(width, 1280);
        EXPECT_GT(s, 8.0) << "a blank frame";
    }
}

TEST(Player, taps_reach_the_topmost_widget_so_an_advert_covers_the_garage_until_closed) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no tarpeth binary at " << kBinary;
    // Places on the 1280x720 screen (under the banner band): the consent's Continue, the garage's
    // BACK, the advert's Close.
    PlayerRun p(
        "frames 2\n"
        "tap 860 570\n"
        "frames 1\n"
        "prefs PolicyCheck\n"
        "wait 3\n"
        "press MainMenuToGarage\n"
        "wait 3.2\n"
        "ads state\n"
        "tap 110 168\n"
        "frames 2\n"
        "get GaragePanel\n"
        "tap 1160 78\n"
        "frames 2\n"
        "ads state\n"
        "tap 110 168\n"
        "frames 2\n"
        "get GaragePanel\n"
        "quit\n");
    if (p.skipped) GTEST_SKIP() << "tarpeth was built without the player";

    const std::string& out = p.result.output;
    EXPECT_TRUE(p.said("prefs PolicyCheck = 1")) << "the tap missed Continue\n" << out;
    const auto first_panel = out.find("get GaragePanel active=1");
    EXPECT_NE(first_panel, std::string::npos) << "BACK under the advert was clicked\n" << out;
    EXPECT_NE(out.find("ads on_screen=interstitial"), std::string::npos) << out;
    EXPECT_NE(out.find("ads on_screen=none"), std::string::npos) << "Close did not close it\n" << out;
    EXPECT_NE(out.find("get GaragePanel active=0", first_panel), std::string::npos)
        << "BACK, uncovered, did not leave the garage\n"
        << out;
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
