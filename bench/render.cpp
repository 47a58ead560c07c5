// Frames per second of the gameplay scene drawn by the desktop player on Mesa's software renderer
// with the offscreen video driver, pinned to two cores (a phone-class machine), in a landscape
// (1280x720) and an upright (720x1280) window. Each orientation runs, side by side in one case, the
// same drive three ways: drawing only a cleared frame and the UI (the baseline), driving, and flying
// over the city; the ratio shows what the 3D view costs over the baseline. The player runs as its
// own process and reports the wall and CPU time of the scripted frames and the draw calls of the
// last one (TARPETH_FRAME_STATS=1: "frames N in S s cpu C s draws D" on standard error); CPU time
// tells the work apart from what other programs on the same cores take. The three runs are repeated
// in rounds (TARPETH_BENCH_ROUNDS, default 3) and each figure is the median over the rounds, the
// ratios taken within a round: a shared machine's load comes and goes within seconds.
// Also the headless frame cost of the same drive. Skips the player cases when the binary was built
// without it.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 300;

// Consent, the menu, the garage with its interstitial closed, play, the gas held.
const char* kDriveScript =
    "press Continue\nwait 3\npress MainMenuToGarage\nwait 3.2\nads close\nwait 1\npress Play\nwait 6\n"
    "axis Vertical 1\nwait 1\n";
// The same, then wings out a third of the way up the avenue: the measured frames climb from
// about 15 to 80 m over the city and end before its north edge, with most of it in view.
const char* kFlyScript =
    "press Continue\nwait 3\npress MainMenuToGarage\nwait 3.2\nads close\nwait 1\npress Play\nwait 6\n"
    "axis Vertical 1\nwait 4\npress Fly\nwait 1.5\n";

fs::path player_binary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "src" / "app" / "tarpeth";
}

// The cores to pin to: a list like "12,13" or "2-3"; anything else falls back to 0,1.
std::string bench_cpus() {
    const char* env = getenv("TARPETH_BENCH_CPUS");
    const std::string cpus = env ? env : "";
    if (cpus.empty() || cpus.find_first_not_of("0123456789,-") != std::string::npos) return "0,1";
    return cpus;
}

int bench_rounds() {
    const char* env = getenv("TARPETH_BENCH_ROUNDS");
    return std::clamp(env ? atoi(env) : 3, 1, 50);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

struct PlayerRun {
    double seconds = -1;
    double cpu_seconds = -1;
    int draws = 0;
    int width = 0, height = 0;  // the window's drawable pixels
    double scale = 0;           // the share of them, across and up, the 3D view is drawn at
};

// The last `frames` frames of one player run of the drive; seconds < 0 when it failed.
PlayerRun run_player(const std::string& window, const char* drive, bool ui_only, int frames,
                     std::string& why) {
    PlayerRun run;
    char dir_pattern[] = "/tmp/tarpeth-bench-XXXXXX";
    if (!mkdtemp(dir_pattern)) return run;
    const fs::path dir = dir_pattern;
    {
        std::ofstream script(dir / "drive.tarpeth");
        script << drive << "frames " << frames << "\nquit\n";
    }
    const std::string command =
        "taskset -c " + bench_cpus() +
        " env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TARPETH_FRAME_STATS=1 " +
        "TARPETH_WINDOW=" + window + " TARPETH_DRAW_UI_ONLY=" + (ui_only ? "1 " : "0 ") +
        player_binary().string() + " --data-dir " + (dir / "data").string() + " --script " +
        (dir / "drive.tarpeth").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = system(command.c_str());
    std::ifstream out(dir / "out.txt");
    std::string line, text;
    const std::string wanted = "frames " + std::to_string(frames) + " in ";
    while (std::getline(out, line)) {
        text += line + "\n";
        if (line.rfind(wanted, 0) != 0) continue;
        double secs = 0, cpu = 0, scale = 0;
        int draws = 0, width = 0, height = 0;
        if (sscanf(line.c_str() + wanted.size(), "%lf s cpu %lf s draws %d window %dx%d scale %lf", &secs,
                   &cpu, &draws, &width, &height, &scale) >= 1) {
            run.seconds = secs;
            run.cpu_seconds = cpu;
            run.draws = draws;
            run.width = width;
            run.height = height;
            run.scale = scale;
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (status != 0 || run.seconds <= 0 || text.find("GL error") != std::string::npos) {
        why = "player run failed: " + text.substr(0, 300);
        run.seconds = -1;
    }
    return run;
}

// Baseline, driving and flying, one after the other in the same case.
void orientation_case(benchmark::State& state, const std::string& window) {
    if (!fs::exists(player_binary())) return state.SkipWithError("no player binary");
    if (system("command -v taskset > /dev/null 2>&1") != 0) return state.SkipWithError("no taskset");
    for (auto _ : state) {
        std::vector<double> secs[3], cpu[3], ratio_driving, ratio_flying;
        PlayerRun runs[3];
        for (int round = 0; round < bench_rounds(); ++round) {
            std::string why;
            runs[0] = run_player(window, kDriveScript, true, kFrames, why);
            runs[1] = run_player(window, kDriveScript, false, kFrames, why);
            runs[2] = run_player(window, kFlyScript, false, kFrames, why);
            for (int i = 0; i < 3; ++i) {
                if (runs[i].seconds < 0) return state.SkipWithError(why.c_str());
                secs[i].push_back(runs[i].seconds);
                cpu[i].push_back(runs[i].cpu_seconds);
            }
            ratio_driving.push_back(runs[1].seconds / runs[0].seconds);
            ratio_flying.push_back(runs[2].seconds / runs[0].seconds);
        }
        const char* names[3] = {"ui_only", "driving", "flying"};
        for (int i = 0; i < 3; ++i) {
            state.counters[std::string("fps_") + names[i]] = kFrames / median(secs[i]);
            state.counters[std::string("cpu_ms_") + names[i]] = median(cpu[i]) * 1000.0 / kFrames;
        }
        state.SetIterationTime(median(secs[1]) / kFrames);
        state.counters["ratio_driving"] = median(ratio_driving);
        state.counters["ratio_flying"] = median(ratio_flying);
        state.counters["rounds"] = static_cast<double>(ratio_driving.size());
        state.counters["draws_driving"] = runs[1].draws;
        state.counters["draws_flying"] = runs[2].draws;
        state.counters["window_w"] = runs[1].width;
        state.counters["window_h"] = runs[1].height;
        state.counters["render_scale"] = runs[1].scale;
    }
}

void BM_player_landscape_1280x720(benchmark::State& s) {
    orientation_case(s, "1280x720");
}
void BM_player_portrait_720x1280(benchmark::State& s) {
    orientation_case(s, "720x1280");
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

BENCHMARK(BM_player_landscape_1280x720)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_player_portrait_720x1280)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_headless_gameplay_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
