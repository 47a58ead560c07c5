// The same script, seed and data (an empty data directory, no network: the promotion feeds point
// at a file that is not there) give the same output byte for byte: run after run in one process,
// as two engines taking turns in one process, and as two processes side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/core/Log.h"
#include "support/RunBinary.h"
#include "support/ScratchDir.h"

namespace {

const std::string kBinary = tp::test::kTarpethBinary;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string demo_script() {
    return read_file(std::string(TARPETH_SOURCE_DIR) + "/scripts/demo.tarpeth");
}

// Nothing is fetched from a server that may or may not run on this machine.
const char* kNoNetwork = R"({"promo_feed_url": "file:///nonexistent/tarpeth/feed.json",
                              "promo_backscreen_feed_url": "file:///nonexistent/tarpeth/feed.json"})";

std::string run_in_process(uint32_t seed) {
    tp::test::ScratchDir dir;
    app::GameApp game(app::AppOptions{.data_dir = dir.path(), .settings_json = kNoNetwork, .seed = seed});
    std::ostringstream out;
    {
        app::ScriptRunner runner(game, out);
        game.start();
        std::istringstream in(demo_script());
        EXPECT_EQ(runner.run(in), 0) << out.str();
    }
    return out.str();
}

TEST(Determinism, the_demo_twice_in_one_process_prints_the_same_bytes) {
    const std::string first = run_in_process(7);
    const std::string second = run_in_process(7);
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, second);
}

// Two games in one process, a script line each in turn: neither sees the other's controllers,
// rewards, adverts or promotion state, so each prints what one game prints alone.
TEST(Determinism, two_engines_taking_turns_in_one_process_print_what_one_prints_alone) {
    const std::string alone = run_in_process(7);
    struct Game {
        tp::test::ScratchDir dir;
        app::GameApp app{app::AppOptions{.data_dir = dir.path(), .settings_json = kNoNetwork, .seed = 7}};
        std::ostringstream out;
        app::ScriptRunner runner{app, out};
    };
    Game a, b;
    // The log has one sink for the process: each line goes to the game whose turn it is.
    auto turn = [](Game& g, const std::string& line) {
        tp::set_log_sink([&g](std::string_view l) { g.out << "log: " << tp::printed_line(l) << '\n'; });
        g.runner.execute(line);
    };
    a.app.start();
    b.app.start();
    std::istringstream in(demo_script());
    for (std::string line; std::getline(in, line);) {
        turn(a, line);
        turn(b, line);
    }
    EXPECT_EQ(a.out.str(), alone);
    EXPECT_EQ(b.out.str(), alone);
}

TEST(Determinism, two_processes_side_by_side_print_what_one_prints_alone) {
    tp::test::ScratchDir dir;
    const auto script = dir.path() / "demo.tarpeth";
    std::ofstream(script) << demo_script();
    std::ofstream(dir.path() / "settings.json") << kNoNetwork;
    auto command = [&](const std::string& name) {
        std::filesystem::create_directories(dir.path() / name);
        return kBinary + " --headless --seed 7 --data-dir " + (dir.path() / name).string() + " --settings " +
               (dir.path() / "settings.json").string() + " --script " + script.string() + " > " +
               (dir.path() / (name + ".out")).string() + " 2>&1";
    };
    ASSERT_EQ(std::system(command("alone").c_str()), 0) << read_file(dir.path() / "alone.out");
    // Both at once, from one shell: they share the machine, the clock and the temp folder.
    const std::string both =
        "(" + command("a") + ") & a=$!; (" + command("b") + "); b=$?; wait $a && [ $b -eq 0 ]";
    ASSERT_EQ(std::system(both.c_str()), 0)
        << read_file(dir.path() / "a.out") << read_file(dir.path() / "b.out");
    const std::string alone = read_file(dir.path() / "alone.out");
    EXPECT_GT(alone.size(), 1000u);
    EXPECT_EQ(read_file(dir.path() / "a.out"), alone);
    EXPECT_EQ(read_file(dir.path() / "b.out"), alone);
}

}  // namespace
