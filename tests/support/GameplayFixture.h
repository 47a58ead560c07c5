// GameplayFixture: the game with the gameplay scene (scene 2) loaded straight away on an in-memory
// store. A test may write keys before the scene is built and change the controller's fields (a
// small TotalFuel) before its first frame. Presses and keys go through the engine's input as a
// player's would, one frame each. Time is the headless host's: 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/GameApp.h"
#include "flow/FuelTank.h"
#include "flow/Respawn.h"
#include "flow/carSelection.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "support/AppFixture.h"
#include "support/Require.h"
#include "vehicles/ControlsSwitcher.h"

namespace game::test {

class GameplayFixture : public AppFixture {
public:
    static constexpr double kFrame = 0.0166667;
    // Settings for the app a test opens (a test that measures the car on an empty road sets
    // {"traffic": 0}).
    std::optional<std::string> settings_json;

    // Builds the app, lets `arrange` write keys, builds scene 2, lets `configure` set fields, runs
    // the scene's first frame.
    void open_gameplay(const std::function<void(tp::PrefsStore&)>& arrange = {},
                       const std::function<void(carSelection&)>& configure = {}) {
        app_ = std::make_unique<app::GameApp>(app::AppOptions{
            .data_dir = dir_.path(), .settings_json = settings_json, .in_memory_prefs = true});
        if (arrange) arrange(app_->prefs());
        engine().scenes().load_now(2);
        ASSERT_NE(carSelection::of(engine()), nullptr);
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

    carSelection& cs() { return tp::test::require(carSelection::of(engine()), "gameplay controller"); }
    ControlsSwitcher& switcher() {
        return tp::test::require(cs().switcher(), "driven car's ControlsSwitcher");
    }
    tp::Rigidbody& body() {
        tp::GameObject& car = tp::test::require(cs().Player, "driven car");
        return tp::test::require(car.get_component<tp::Rigidbody>(), "Rigidbody on the driven car");
    }

    // Another car from the HUD's car list, as a player picks it (the car must be unlocked).
    void drive_car(int car) {
        press("Show(CarSelection)");
        press("OpenStats(" + std::to_string(car) + ")");
        press("SelectPlayer(" + std::to_string(car) + ")");
        ASSERT_EQ(cs().no, car);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->step();
    }

    float fill(const std::string& name) {
        return tp::test::require(object(name).get_component<tp::Image>(), "Image on " + name).fill_amount();
    }
    float time_scale() { return engine().time().time_scale; }
};

}  // namespace game::test
