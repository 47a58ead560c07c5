// AppFixture: the game app on a scratch data directory, driven as a player would drive it: presses
// and keys go through the engine's input, one frame each. A derived fixture builds app_ with its
// options and loads its scene; the helpers here only look things up and step. A helper that finds
// nothing fails the test (support/Require.h).
// Depends on app::GameApp, core objects and scenes, ui widgets, GoogleTest. Limits: every helper
// expects app_ to be built.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameApp.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "support/Require.h"
#include "support/ScratchDir.h"

namespace game::test {

class AppFixture : public ::testing::Test {
public:
    tp::Engine& engine() { return app_->engine(); }
    tp::PrefsStore& prefs() { return app_->prefs(); }

    void press(const std::string& name) {
        ASSERT_NE(engine().scenes().find(name, /*active_only=*/true), nullptr) << "no active " << name;
        engine().input().queue_press(engine().find_clickable(name));
        app_->step();
    }
    void key(const std::string& name) {
        engine().input().queue_key_down(name);
        app_->step();
    }
    void run(double seconds) { app_->run_seconds(seconds); }

    tp::GameObject& object(const std::string& name) {
        return tp::test::require(engine().scenes().find(name), "object named " + name);
    }
    bool shown(const std::string& name) { return object(name).active_in_hierarchy(); }
    std::string text(const std::string& name) {
        return tp::test::require(object(name).get_component<tp::Text>(), "Text on " + name).text;
    }
    int active_scene() { return tp::test::require(engine().scenes().active(), "loaded scene").build_index(); }

    tp::test::ScratchDir dir_;
    std::unique_ptr<app::GameApp> app_;
};

}  // namespace game::test
