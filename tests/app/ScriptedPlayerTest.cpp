// A scripted run in a player (the desktop window, the browser page) behaves as the headless
// runner does where a script can tell: it prints each URL the game opens, and the date-bound
// rules (the app-open advert's 4 hours) follow the game's clock, not the system's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <sstream>
#include <string>

#include "ads/AppOpenAdManager.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/device/Device.h"
#include "support/ScratchDir.h"

namespace {

app::AppOptions player_options(bool scripted) {
    app::AppOptions o{.headless = false, .scripted = scripted, .in_memory_prefs = true};
    o.settings_json = R"({"ads": {"app_open_id": "sim-app-open-0"}})";
    return o;
}

TEST(ScriptedPlayer, prints_every_url_the_game_opens_as_the_headless_runner_does) {
    // No xdg-open to find: nothing leaves the test, the URL is still handed on and printed.
    tp::test::ScratchDir empty;
    const char* path = getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", empty.path().c_str(), 1);
    app::GameApp game(player_options(true));
    std::ostringstream out;
    {
        app::ScriptRunner runner(game, out);
        game.device().open_url("https://example.test/privacy?a=1");  // false here: no xdg-open
        EXPECT_FALSE(game.device().open_url("javascript:alert(1)"));
    }
    setenv("PATH", saved.c_str(), 1);
    EXPECT_NE(out.str().find("open: https://example.test/privacy?a=1\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("open: javascript"), std::string::npos) << out.str();
}

TEST(ScriptedPlayer, the_app_open_advert_is_dated_by_the_game_clock_in_a_scripted_run_only) {
    using Clock = game::AppOpenAdManager::Clock;
    const auto epoch = Clock::time_point(std::chrono::seconds(1767225600));  // 2026-01-01 UTC
    for (const bool scripted : {true, false}) {
        app::GameApp game(player_options(scripted));
        game.start();
        game.run_seconds(3.0);
        const auto& manager = game::AppOpenAdManager::of(game.engine());
        ASSERT_TRUE(manager.ad) << "the start scene loads an app-open advert";
        const bool on_game_clock =
            manager.loadTime >= epoch && manager.loadTime < epoch + std::chrono::minutes(1);
        EXPECT_EQ(on_game_clock, scripted) << (scripted ? "scripted" : "played");
    }
}

}  // namespace
