// Frames per second of the gameplay scene at 1280x720 while driving, drawn by the desktop player on
// Mesa's software renderer: with the offscreen video driver and under Xvfb, each beside the same
// window drawing only a cleared frame and the UI (the ratio shows what the 3D view costs); and the
// headless frame cost of the same drive. The player runs as its own process and reports the wall
// time of the scripted frames (TARPETH_FRAME_STATS=1: "frames N in S s" on standard error).
// Skips the player cases when the binary was built without it (or Xvfb is missing).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 300;

// Consent, the menu, the garage with its interstitial closed, play, the gas held.
const char* kDriveScript =
    "press Continue\nwait 3\npress MainMenuToGarage\nwait 3.2\nads close\nwait 1\npress Play\nwait 6\n"
    "axis Vertical 1\nwait 1\n";
// The same, then wings out and climbing: most of the city in view.
const char* kFlyScript =
    "press Continue\nwait 3\npress MainMenuToGarage\nwait 3.2\nads close\nwait 1\npress Play\nwait 6\n"
    "axis Vertical 1\nwait 9\npress Fly\nwait 3\n";

fs::path player_binary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "src" / "app" / "tarpeth";
}

// Wall seconds of the last `frames` frames of one player run of the drive; < 0 when it failed.
double run_player(const std::string& prefix, const char* drive, bool ui_only, int frames, std::string& why) {
    char dir_pattern[] = "/tmp/tarpeth-bench-XXXXXX";
    if (!mkdtemp(dir_pattern)) return -1;
    const fs::path dir = dir_pattern;
    {
        std::ofstream script(dir / "drive.tarpeth");
        script << drive << "frames " << frames << "\nquit\n";
    }
    const std::string command =
        prefix +
        " env SDL_AUDIODRIVER=dummy TARPETH_FRAME_STATS=1 TARPETH_DRAW_UI_ONLY=" + (ui_only ? "1 " : "0 ") +
        player_binary().string() + " --data-dir " + (dir / "data").string() + " --script " +
        (dir / "drive.tarpeth").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = system(command.c_str());
    std::ifstream out(dir / "out.txt");
    std::string line, text;
    double seconds = -1;
    const std::string wanted = "frames " + std::to_string(frames) + " in ";
    while (std::getline(out, line)) {
        text += line + "\n";
        if (line.rfind(wanted, 0) == 0) seconds = std::atof(line.c_str() + wanted.size());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (status != 0 || seconds <= 0 || text.find("GL error") != std::string::npos) {
        why = "player run failed: " + text.substr(0, 300);
        return -1;
    }
    return seconds;
}

void player_case(benchmark::State& state, const std::string& prefix, bool ui_only,
                 const char* drive = kDriveScript) {
    if (!fs::exists(player_binary())) {
        state.SkipWithError("no player binary");
        return;
    }
    for (auto _ : state) {
        std::string why;
        const double seconds = run_player(prefix, drive, ui_only, kFrames, why);
        if (seconds < 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(seconds / kFrames);
        state.counters["fps"] = kFrames / seconds;
    }
}

constexpr const char* kOffscreen = "SDL_VIDEODRIVER=offscreen";
constexpr const char* kXvfb = "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_VIDEODRIVER=x11";

bool have_xvfb() {
    return system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

void BM_player_gameplay_offscreen(benchmark::State& s) {
    player_case(s, std::string("env ") + kOffscreen, false);
}
void BM_player_ui_only_offscreen(benchmark::State& s) {
    player_case(s, std::string("env ") + kOffscreen, true);
}
void BM_player_flying_offscreen(benchmark::State& s) {
    player_case(s, std::string("env ") + kOffscreen, false, kFlyScript);
}
void BM_player_gameplay_xvfb(benchmark::State& s) {
    if (!have_xvfb()) return s.SkipWithError("no xvfb-run");
    player_case(s, kXvfb, false);
}
void BM_player_ui_only_xvfb(benchmark::State& s) {
    if (!have_xvfb()) return s.SkipWithError("no xvfb-run");
    player_case(s, kXvfb, true);
}

// The same drive in the headless runner: the game's own frame cost, without drawing.
void BM_headless_gameplay_frame(benchmark::State& state) {
    char dir_pattern[] = "/tmp/tarpeth-bench-XXXXXX";
    if (!mkdtemp(dir_pattern)) return state.SkipWithError("no temp dir");
    {
        app::GameApp app(app::AppOptions{.data_dir = dir_pattern, .in_memory_prefs = true});
        std::ostringstream sink;
        app::ScriptRunner runner(app, sink);
        app.start();
        std::istringstream script(kDriveScript);
        runner.run(script);
        for (auto _ : state) app.step();
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    std::error_code ec;
    fs::remove_all(dir_pattern, ec);
}

BENCHMARK(BM_player_gameplay_offscreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_player_ui_only_offscreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_player_flying_offscreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_player_gameplay_xvfb)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_player_ui_only_xvfb)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_headless_gameplay_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
