// Starts the real player binary with the offscreen video driver (no display needed) and a silent
// audio driver, drives it by script through the three scenes, and checks what it drew.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

using tp::test::CommandResult;
using tp::test::kTarpethBinary;
using tp::test::run_command;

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

// Bright red and bright blue pixels round the middle of the frame, where the chase camera shows the
// car.
struct LightPixels {
    int red = 0, blue = 0;
};
LightPixels light_pixels(const fs::path& png) {
    LightPixels n;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return {-1, -1};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return {-1, -1};
    for (int y = s->h * 42 / 100; y < s->h * 75 / 100; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = s->w * 42 / 100; x < s->w * 58 / 100; ++x) {
            const int r = row[x * 4], g = row[x * 4 + 1], b = row[x * 4 + 2];
            if (r > 200 && g < 120 && b < 120) ++n.red;
            if (b > 200 && r < 120 && g < 170) ++n.blue;
        }
    }
    SDL_FreeSurface(s);
    return n;
}

// Runs the player on a script in a fresh directory; `script` may name files in that directory as DIR.
struct PlayerRun {
    fs::path dir;
    CommandResult result;
    bool skipped = false;

    explicit PlayerRun(std::string script, const std::string& extra_env = "") {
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
            "ASAN_OPTIONS=detect_leaks=0 " +
            extra_env + " ";
        result = run_command(env + kTarpethBinary + " --data-dir " + (dir / "data").string() + " --script " +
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
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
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
    EXPECT_FALSE(p.said("is not warmed up")) << out;  // no screen waits for a program to compile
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

// The consent screen's Continue button is drawn as every other button is: rounded corners where
// the backdrop shows through, raised on a shadow, its face the choice's colour.
TEST(Player, the_consent_continue_button_has_the_games_button_style) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    PlayerRun p("frames 2\nget continueBg\nget AdPanel\nscreenshot DIR/consent.png\nquit\n");
    if (p.skipped) GTEST_SKIP() << "tarpeth was built without the player";
    int x = 0, y = 0, w = 0, h = 0;
    const size_t at = p.result.output.find("get continueBg");
    ASSERT_NE(at, std::string::npos) << p.result.output;
    ASSERT_EQ(std::sscanf(p.result.output.c_str() + p.result.output.find("rect=", at), "rect=%d,%d,%d,%d", &x,
                          &y, &w, &h),
              4);
    SDL_Surface* loaded = IMG_Load((p.dir / "consent.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto pixel = [s](int px, int py) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + py * s->pitch;
        return std::array<int, 3>{row[px * 4], row[px * 4 + 1], row[px * 4 + 2]};
    };
    const auto face = pixel(x + w / 4, y + h / 4), corner = pixel(x + 1, y + 1);
    const auto backdrop = pixel(x + w / 2, y - 20), below = pixel(x + w / 2, y + h + 1);
    SDL_FreeSurface(s);
    EXPECT_GT(face[0], 200);
    EXPECT_LT(face[1], 60) << "its face is the choice's colour";
    EXPECT_LT(std::abs(corner[0] - backdrop[0]), 30) << "a rounded corner, not a square one";
    EXPECT_LT(below[0] + below[1] + below[2], backdrop[0] + backdrop[1] + backdrop[2])
        << "raised on a shadow";
}

// Scripts run frames as fast as they can, with no vsync to block on: the software rasteriser's
// worker threads must not fall behind by hundreds of queued frames (their buffers once grew to
// gigabytes, then stalled the game for seconds). A UI-only frame is the cheapest to queue.
TEST(Player, a_loop_with_no_vsync_keeps_at_most_a_frame_in_flight_so_memory_stays_flat) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    PlayerRun p("press Continue\nwait 3\nframes 600\nquit\n", "TARPETH_DRAW_UI_ONLY=1");
    if (p.skipped) GTEST_SKIP() << "tarpeth was built without the player";
    ASSERT_EQ(p.result.exit_code, 0) << p.result.output;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 600L * 1024) << "peak resident kB of the player: " << usage.ru_maxrss;
}

// The siren is on when a drive starts: from the chase camera, behind and above, the light bar's red
// and blue flares blink on the car; switched off, the blue is gone and the red falls back to the
// tail lights. Costs one player run of a drive (about 15 s on two cores).
TEST(Player, chase_camera_shows_the_light_bar_blinking_red_and_blue_while_the_siren_is_on) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    // The tutorial done before, so its hints do not cover the car.
    std::string script =
        "prefs Tutorial 1\npress Continue\nwait 3\npress MainMenuToGarage\nwait 3.2\nads close\nwait "
        "1\npress Play\nwait 6\n";
    for (int i = 0; i < 4; ++i) script += "wait 0.1\nscreenshot DIR/on" + std::to_string(i) + ".png\n";
    script += "press SirenSet\nwait 0.5\nscreenshot DIR/off.png\nquit\n";
    PlayerRun p(script);
    if (p.skipped) GTEST_SKIP() << "tarpeth was built without the player";
    ASSERT_EQ(p.result.exit_code, 0) << p.result.output;

    const LightPixels off = light_pixels(p.dir / "off.png");
    ASSERT_GE(off.red, 0);
    EXPECT_LT(off.blue, 10) << "blue light with the siren off";
    int most_red = 0, most_blue = 0, least_red = 1 << 30;
    for (int i = 0; i < 4; ++i) {
        const LightPixels on = light_pixels(p.dir / ("on" + std::to_string(i) + ".png"));
        most_red = std::max(most_red, on.red);
        least_red = std::min(least_red, on.red);
        most_blue = std::max(most_blue, on.blue);
    }
    EXPECT_GT(most_red, off.red + 30) << "no red flare over the tail lights";
    EXPECT_GT(most_blue, 30) << "no blue flare";
    EXPECT_GT(most_red - least_red, 15) << "the red flares do not blink";
}

// Pixels that differ between two pictures of one size; -1 when either cannot be read or the sizes differ.
long differing_pixels(const fs::path& a_png, const fs::path& b_png) {
    SDL_Surface* surfaces[2] = {nullptr, nullptr};
    const fs::path* paths[2] = {&a_png, &b_png};
    for (int i = 0; i < 2; ++i) {
        if (SDL_Surface* loaded = IMG_Load(paths[i]->c_str())) {
            surfaces[i] = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    long n = -1;
    const SDL_Surface *a = surfaces[0], *b = surfaces[1];
    if (a && b && a->w == b->w && a->h == b->h) {
        n = 0;
        for (int y = 0; y < a->h; ++y) {
            const auto* ra = static_cast<const uint32_t*>(a->pixels) + y * a->pitch / 4;
            const auto* rb = static_cast<const uint32_t*>(b->pixels) + y * b->pitch / 4;
            for (int x = 0; x < a->w; ++x) n += ra[x] != rb[x];
        }
    }
    SDL_FreeSurface(surfaces[0]);
    SDL_FreeSurface(surfaces[1]);
    return n;
}

// From the street the buildings hide much of the city, from the air less: leaving out what they
// hide changes no pixel of a drive, a take-off or a flight over the city. Costs two player runs
// (about 30 s on two cores).
TEST(Player, leaving_out_what_hides_behind_the_buildings_changes_no_pixel) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    const std::string script =
        "press Continue\nwait 3\npress MainMenuToGarage\nwait 3.2\nads close\nwait 1\npress Play\nwait 6\n"
        "axis Vertical 1\nwait 1\nscreenshot DIR/drive.png\nwait 3\npress Fly\nwait 1.5\n"
        "screenshot DIR/climb.png\nwait 2.5\nscreenshot DIR/over.png\nquit\n";
    PlayerRun culled(script, "TARPETH_FRAME_STATS=1");
    if (culled.skipped) GTEST_SKIP() << "tarpeth was built without the player";
    PlayerRun whole(script, "TARPETH_NO_OCCLUSION=1");
    ASSERT_EQ(culled.result.exit_code, 0) << culled.result.output;
    ASSERT_EQ(whole.result.exit_code, 0) << whole.result.output;
    // Some run of frames ended on a frame that left out a good part of the city.
    int most = 0;
    const std::string& out = culled.result.output;
    for (size_t at = out.find(" occluded "); at != std::string::npos; at = out.find(" occluded ", at + 1))
        most = std::max(most, std::atoi(out.c_str() + at + 10));
    EXPECT_GT(most, 10) << out;
    for (const char* shot : {"drive.png", "climb.png", "over.png"}) {
        SCOPED_TRACE(shot);
        EXPECT_EQ(differing_pixels(culled.dir / shot, whole.dir / shot), 0);
    }
}

// Neighbouring pixels of a box of a picture that differ, in pairs that one half-size pixel would
// cover (x even, x + 1) and in pairs that straddle two (x odd, x + 1); -1s when it cannot be read.
struct PairDiffs {
    long within = -1, across = -1;
};
PairDiffs pair_diffs(const fs::path& png, int x0, int y0, int x1, int y1) {
    PairDiffs d;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return d;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return d;
    d = {0, 0};
    for (int y = y0; y < y1; ++y) {
        const auto* row = static_cast<const uint32_t*>(s->pixels) + y * s->pitch / 4;
        const auto* below = static_cast<const uint32_t*>(s->pixels) + (y | 1) * s->pitch / 4;
        for (int x = x0; x < x1; ++x) {
            const bool differs = row[x] != row[x + 1];
            (x % 2 == 0 ? d.within : d.across) += differs;
            if (y % 2 == 0) d.within += row[x] != below[x];
        }
    }
    SDL_FreeSurface(s);
    return d;
}

// The lowest level draws the city at half size and shows each of its pixels as a 2x2 block: no
// blend, which a software renderer pays for at every pixel of the window.
TEST(Player, the_lowest_quality_shows_the_half_size_view_in_whole_blocks) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    PlayerRun p(
        "prefs Start 1\nprefs QualityLevel 1\npress Continue\nwait 3\npress MainMenuToGarage\nwait 3.2\n"
        "ads close\nwait 1\npress Play\nwait 6\naxis Vertical 1\nwait 1\nframes 1\nscreenshot "
        "DIR/low.png\nquit\n",
        "TARPETH_WINDOW=1280x720 TARPETH_FRAME_STATS=1");
    if (p.skipped) GTEST_SKIP() << "tarpeth was built without the player";
    ASSERT_EQ(p.result.exit_code, 0) << p.result.output;
    EXPECT_TRUE(p.said("scale 0.500")) << p.result.output;
    // Buildings and sky down the street, between the top panels and clear of the hints.
    const PairDiffs d = pair_diffs(p.dir / "low.png", 420, 100, 830, 224);
    EXPECT_EQ(d.within, 0);
    EXPECT_GT(d.across, 500) << "too plain a view to tell";
}

TEST(Player, taps_reach_the_topmost_widget_so_an_advert_covers_the_garage_until_closed) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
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
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    char pattern[] = "/tmp/tarpeth-headless-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const CommandResult r =
        run_command("echo 'screenshot " + (dir / "x.png").string() + "' | " + kTarpethBinary +
                    " --headless --data-dir " + (dir / "data").string() + " --script -");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("error: "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
