// Seeded random sessions in the headless runner: taps on whatever button is on screen, keys, axes,
// held buttons, drags, waits, pause and resume, advert answers and network switches, and damaged
// answers to every download (cut feeds, bytes that are no image, errors and odd statuses). Each
// seed plays two sessions on one data folder; after each quit the store must open clean with every
// value the session left, and the analytics file must hold whole JSON lines, one per event.
// A finding fails with its seed and the script that led to it (the script is made from the seed
// and what the game showed, so a seed replays the same; TARPETH_MONKEY_SEED=N runs that one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Recorder.h"
#include "app/RunnerCommands.h"
#include "app/ScriptRunner.h"
#include "platform/core/Clickable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/WebClient.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFeedUrl = "http://127.0.0.1:9/monkey/feed.json";
constexpr int kCommandsPerSession = 300;
constexpr int kSessionsPerSeed = 2;

std::string monkey_feed() {
    std::string slots;
    for (int i = 1; i <= 6; ++i) {
        slots += std::string(i > 1 ? "," : "") + R"({"slotid":")" + std::to_string(i) +
                 R"(","adurl":"https://example.com/app)" + std::to_string(i) +
                 R"(","imgurl":"http://127.0.0.1:9/monkey/)" + std::to_string(i) + R"(.png"})";
    }
    return R"({"slots":[)" + slots + "]}";
}

class Monkey {
public:
    explicit Monkey(uint32_t seed) : rng_(seed) {}

    std::string next_line(app::GameApp& game) {
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng_);
        if (pick < 34) {
            const auto buttons = active_buttons(game);
            if (!buttons.empty()) return "press " + buttons[index(buttons.size())];
        }
        if (pick < 48)
            return "wait " + std::to_string(std::uniform_int_distribution<int>(0, 30)(rng_) / 10.0);
        if (pick < 58) {
            static const char* keys[] = {"Escape",     "F",  "G",    "W",      "A",       "S",
                                         "D",          "Up", "Down", "Left",   "Right",   "Space",
                                         "Left_Shift", "F8", "F9",   "Return", "Keypad_1"};
            const std::string key = keys[index(std::size(keys))];
            static const char* forms[] = {"", " down", " up"};
            return "key " + key + forms[index(3)];
        }
        if (pick < 64) {
            const double v = std::uniform_int_distribution<int>(-10, 10)(rng_) / 10.0;
            return std::string("axis ") + (index(2) ? "Horizontal " : "Vertical ") + std::to_string(v);
        }
        if (pick < 69) {
            static const char* names[] = {"Gas", "Brake", "Left", "Right", "Handbrake"};
            return std::string("hold ") + names[index(std::size(names))] + (index(2) ? " on" : " off");
        }
        if (pick < 72)
            return "drag " + std::to_string(coin(400) - 200) + " " + std::to_string(coin(400) - 200);
        if (pick < 76) return index(2) ? "pause" : "resume";
        if (pick < 84) {
            static const char* ads[] = {"ads reward",   "ads close",     "ads fill on",
                                        "ads fill off", "ads latency 0", "ads latency 2"};
            return ads[index(std::size(ads))];
        }
        if (pick < 87) return index(2) ? "net off" : "net on";
        if (pick < 97) return damaged_download();
        return "frames " + std::to_string(coin(5));
    }

private:
    size_t index(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    int coin(int n) { return std::uniform_int_distribution<int>(0, n)(rng_); }

    static std::vector<std::string> active_buttons(app::GameApp& game) {
        std::vector<std::string> out;
        auto visit = [&out](auto& self, const tp::GameObject& o) -> void {
            if (!o.active_in_hierarchy()) return;
            for (auto& c : o.components())
                if (auto* k = dynamic_cast<tp::Clickable*>(c.get()); k && k->interactable())
                    out.push_back(o.name);
            for (auto& child : o.children()) self(self, *child);
        };
        game.engine().scenes().for_each_scene([&](tp::Scene& s) {
            for (auto& root : s.roots()) visit(visit, *root);
        });
        return out;
    }

    std::string damaged_download() {
        tp::WebOutcome o;
        const bool feed = index(2) == 0;
        o.url = feed ? kFeedUrl : "http://127.0.0.1:9/monkey/" + std::to_string(1 + index(6)) + ".png";
        const std::string whole =
            feed ? monkey_feed() : std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x40", 20);
        switch (index(6)) {
            case 0:
                o.status = 200, o.body = whole.substr(0, index(whole.size()));
                break;  // cut short
            case 1:
                o.status = 200, o.body = whole;
                break;
            case 2:
                o.status = 200;
                for (size_t i = 0, n = index(300); i < n; ++i) o.body += static_cast<char>(index(256));
                break;
            case 3:
                o.status = static_cast<long>(index(2)) ? 404 : 500;
                break;
            case 4:
                o.error = "connection reset";
                break;
            default:
                o.status = 200, o.body = std::string(index(64), '{');
                break;
        }
        return app::download_line(o);
    }

    std::mt19937 rng_;
};

// What a quit must leave: a store that opens clean with what the session stored, an analytics
// file of whole JSON lines. Empty when it holds.
std::string check_after_quit(const fs::path& data, const std::vector<std::pair<std::string, int32_t>>& stored,
                             size_t events_before) {
    std::ostringstream finding;
    tp::LogCapture log;
    auto store = tp::PrefsStore::open(data);
    if (!store->persistent()) finding << "the store did not open for writing: " << store->problem() << "\n";
    for (const auto& line : log.lines()) finding << "opening the store logged: " << line << "\n";
    for (const auto& [key, value] : stored) {
        const auto now = store->find(key);
        // Coins still owed when a scene ends are added as it goes: the balance may only grow.
        if (!now || (key == "Cash" ? *now < value : *now != value))
            finding << "stored " << key << " = " << value << " reads back as "
                    << (now ? std::to_string(*now) : std::string("unset")) << "\n";
    }
    if (store->get_int("Cash", 0) < 0) finding << "Cash is negative\n";
    std::ifstream in(data / "analytics" / "events.jsonl");
    size_t lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j["event"].is_string() || !j["params"].is_array() ||
            !j["time"].is_number())
            finding << "analytics line " << lines + 1 << " is not a whole event: " << line.substr(0, 200)
                    << "\n";
    }
    if (lines < events_before)
        finding << "analytics lost lines: " << lines << " after " << events_before << "\n";
    return finding.str();
}

// One seed: its sessions, each quit checked. Returns the scenes the sessions reached.
std::set<int> play_seed(uint32_t seed) {
    std::cerr << "monkey: seed " << seed << std::endl;  // before anything that could crash
    tp::test::ScratchDir dir;
    const std::string settings = std::string(R"({"promo_feed_url":")") + kFeedUrl +
                                 R"(","promo_backscreen_feed_url":")" + kFeedUrl + R"("})";
    Monkey monkey(seed);
    std::set<int> scenes;
    std::string script;
    for (int session = 0; session < kSessionsPerSeed; ++session) {
        std::vector<std::pair<std::string, int32_t>> stored;
        size_t events = 0;
        {
            app::GameApp game(
                app::AppOptions{.data_dir = dir.path(), .settings_json = settings, .seed = seed + session});
            std::ostringstream out;
            app::ScriptRunner runner(game, out);
            game.start();
            script += "# session " + std::to_string(session) + "\nnet replay\n";
            runner.execute("net replay");
            for (int i = 0; i < kCommandsPerSession && !runner.ended(); ++i) {
                const std::string line = monkey.next_line(game);
                script += line + "\n";
                runner.execute(line);
                if (tp::Scene* s = game.engine().scenes().active()) scenes.insert(s->build_index());
            }
            stored = game.prefs().entries();
            if (auto* sdk = dynamic_cast<tp::JsonlAnalytics*>(game.engine().services().analytics))
                events = sdk->events().size();
        }
        const std::string finding = check_after_quit(dir.path(), stored, events);
        if (!finding.empty()) {
            ADD_FAILURE() << "monkey seed " << seed << ", after session " << session << ":\n"
                          << finding << "script:\n"
                          << script;
            break;
        }
    }
    return scenes;
}

class MonkeySessions : public ::testing::TestWithParam<uint32_t> {};

// The sanitizer build is where a random session finds the most (a use after free, an overflow):
// it plays 18 times the seeds, about a minute in all; the plain build a few seconds.
#if defined(__has_feature)  // clang
#define TARPETH_MONKEY_ASAN __has_feature(address_sanitizer)
#elif defined(__SANITIZE_ADDRESS__)  // gcc
#define TARPETH_MONKEY_ASAN 1
#else
#define TARPETH_MONKEY_ASAN 0
#endif
constexpr uint32_t kSeedsPerCase = TARPETH_MONKEY_ASAN ? 36 : 2;

// Each case plays its own seeds; ctest runs the cases side by side.
TEST_P(MonkeySessions, random_sessions_leave_a_clean_store_and_whole_analytics_lines) {
    std::set<int> scenes;
    if (const char* one = std::getenv("TARPETH_MONKEY_SEED")) {
        if (GetParam() != 0) GTEST_SKIP();
        scenes = play_seed(static_cast<uint32_t>(std::strtoul(one, nullptr, 10)));
        return;
    }
    for (uint32_t k = 0; k < kSeedsPerCase; ++k) {
        const auto reached = play_seed(20270103u + GetParam() * kSeedsPerCase + k);
        scenes.insert(reached.begin(), reached.end());
    }
    EXPECT_GE(scenes.size(), 2u) << "the sessions never left the first scene";
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeySessions, ::testing::Range(0u, 6u));

}  // namespace
