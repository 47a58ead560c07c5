// StartFixture: runs of the game on one persistent data directory, as a player would start and
// restart the app, with the start scene driven by button presses on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "flow/StartScene.h"
#include "game/PersistentKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/Require.h"
#include "support/ScratchDir.h"

namespace game::test {

class StartFixture : public ::testing::Test {
protected:
    struct Opened {
        std::string url;
        double at;  // game time
    };

    // A new run of the app on the same data directory; `review` is stored first when given.
    void launch(std::optional<int> review = std::nullopt) {
        app_.reset();
        opened.clear();
        app_ = std::make_unique<app::GameApp>(app::AppOptions{.data_dir = dir_.path()});
        app_->settings().store_page_url = kStorePage;
        app_->on_open_url = [this](const std::string& url) { opened.push_back({url, now()}); };
        if (review) app_->prefs().set_int(keys::kReview, *review);
        app_->start();
        app_->step();  // the controller's start runs in the first frame
    }

    app::GameApp& app() { return tp::test::require(app_.get(), "game app (not started)"); }
    double now() const { return app_->engine().time().time; }
    void run(double seconds) { app_->run_seconds(seconds); }
    // Runs until the game clock reads `t` (within one frame).
    void run_until(double t) {
        while (now() + 1e-9 < t - app_->options().dt / 2) app_->step();
    }

    // Taps an active button; returns the game time of the frame that handled it.
    double press(const std::string& name) {
        tp::GameObject* o = app_->engine().scenes().find(name, /*active_only=*/true);
        EXPECT_NE(o, nullptr) << "no active button " << name;
        app_->engine().input().queue_press(app_->engine().find_clickable(name));
        app_->step();
        return now();
    }

    int scene() const {
        return tp::test::require(app_->engine().scenes().active(), "loaded scene").build_index();
    }
    bool shown(const std::string& name) const {
        tp::GameObject* o = app_->engine().scenes().find(name);
        return o && o->active_in_hierarchy();
    }
    std::optional<int> review() const { return app_->prefs().find(keys::kReview); }
    StartScene* controller() const {
        tp::GameObject* o = app_->engine().scenes().find("StartScene");
        return o ? o->get_component<StartScene>() : nullptr;
    }
    int lit_stars() const {
        int n = 0;
        for (int i = 0; i < StartScene::kStarCount; ++i) n += shown("starImage[" + std::to_string(i) + "]");
        return n;
    }

    static constexpr const char* kStorePage = "https://store.example.test/tarpeth";
    std::vector<Opened> opened;
    tp::test::ScratchDir dir_;

private:
    std::unique_ptr<app::GameApp> app_;
};

}  // namespace game::test
