// MenuFixture: the game with the menu scene (scene 1) loaded straight away, on an in-memory store
// that a test may fill before the scene starts. Presses and keys go through the engine's input as
// a player's would, one frame each.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "flow/MainMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "support/AppFixture.h"
#include "support/Require.h"

namespace game::test {

class MenuFixture : public AppFixture {
protected:
    // Builds the app, lets `arrange` write keys, then loads scene 1 and runs its first frame.
    void open_menu(const std::function<void(tp::PrefsStore&)>& arrange = {}) {
        // The menu's promotion banners read a feed: point them at a file that is not there, so no
        // test depends on what listens on a local port.
        const std::string no_feed = "file://" + (dir_.path() / "no-feed.json").string();
        app::AppOptions options{.data_dir = dir_.path(), .in_memory_prefs = true};
        options.settings_json =
            R"({"promo_feed_url": ")" + no_feed + R"(", "promo_backscreen_feed_url": ")" + no_feed + R"("})";
        app_ = std::make_unique<app::GameApp>(std::move(options));
        ASSERT_EQ(app_->settings().promo_feed_url, no_feed);
        if (arrange) arrange(app_->prefs());
        engine().scenes().load_now(1);
        app_->step();
        ASSERT_NE(MainMenu::of(engine()), nullptr);
    }

    MainMenu& menu() { return tp::test::require(MainMenu::of(engine()), "menu controller"); }
};

}  // namespace game::test
