// GameplayFixture: the game with the gameplay scene (scene 2) loaded straight away on an in-memory
// store. A test may write keys before the scene is built and change the controller's fields (a
// small TotalFuel) before its first frame. Presses and keys go through the engine's input as a
// player's would, one frame each. Time is the headless host's: 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "flow/carSelection.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "prefs/ScratchDir.h"
#include "vehicles/ControlsSwitcher.h"

namespace game::test {

class GameplayFixture : public ::testing::Test {
public:
    static constexpr double kFrame = 0.0166667;

    // Builds the app, lets `arrange` write keys, builds scene 2, lets `configure` set fields, runs
    // the scene's first frame.
    void open_gameplay(const std::function<void(tp::PrefsStore&)>& arrange = {},
                       const std::function<void(carSelection&)>& configure = {}) {
        app_ = std::make_unique<app::GameApp>(app::AppOptions{.data_dir = dir_.path(), .in_memory_prefs = true});
        if (arrange) arrange(app_->prefs());
        engine().scenes().load_now(2);
        ASSERT_NE(carSelection::Instance, nullptr);
        if (configure) configure(cs());
        app_->step();
    }
    // As above, then past the loading screen: the countdown has just started.
    void open_and_drive(const std::function<void(tp::PrefsStore&)>& arrange = {},
                        const std::function<void(carSelection&)>& configure = {}) {
        open_gameplay(arrange, configure);
        run(carSelection::kLoadingSeconds);
        ASSERT_TRUE(shown("Gameplay"));
    }

    tp::Engine& engine() { return app_->engine(); }
    tp::PrefsStore& prefs() { return app_->prefs(); }
    carSelection& cs() { return *carSelection::Instance; }
    ControlsSwitcher& switcher() { return *cs().switcher(); }
    tp::Rigidbody& body() { return *cs().Player->get_component<tp::Rigidbody>(); }

    void press(const std::string& name) {
        ASSERT_NE(engine().scenes().find(name, /*active_only=*/true), nullptr) << "no active " << name;
        engine().input().queue_press(name);
        app_->step();
    }
    void key(const std::string& name) {
        engine().input().queue_key_down(name);
        app_->step();
    }
    void run(double seconds) { app_->run_seconds(seconds); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->step();
    }

    tp::GameObject& object(const std::string& name) {
        tp::GameObject* o = engine().scenes().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool shown(const std::string& name) { return object(name).active_in_hierarchy(); }
    std::string text(const std::string& name) { return object(name).get_component<tp::Text>()->text; }
    float fill(const std::string& name) { return object(name).get_component<tp::Image>()->fill_amount(); }
    int active_scene() { return engine().scenes().active()->build_index(); }
    float time_scale() { return engine().time().time_scale; }

    tp::test::ScratchDir dir_;
    std::unique_ptr<app::GameApp> app_;
};

}  // namespace game::test
