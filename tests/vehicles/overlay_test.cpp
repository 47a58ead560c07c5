// The start scene's developer overlay as the game places it: it chooses the quality once, outlives
// the start scene, and its read-out keeps counting over the menu.
#include <gtest/gtest.h>

#include <regex>

#include "platform/render/Quality.h"
#include "support/AppFixture.h"
#include "vehicles/MyHalvoSingleton.h"

namespace game::test {
namespace {

class Overlay : public AppFixture {};

TEST_F(Overlay, chooses_the_quality_by_memory_once_and_outlives_the_start_scene) {
    app_ = std::make_unique<app::GameApp>(app::AppOptions{.data_dir = dir_.path(), .in_memory_prefs = true});
    app_->device().system_memory_mb = 1500;  // over the low limit, within the medium one
    app_->start();
    app_->step();
    EXPECT_EQ(tp::quality_level(engine()), 2);
    EXPECT_EQ(prefs().get_int("Start", 0), 1);
    tp::GameObject* overlay = engine().scenes().find("DeveloperOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(MyHalvoSingleton::of(engine()), overlay->get_component<MyHalvoSingleton>());

    run(3);  // into the menu
    ASSERT_EQ(active_scene(), 1);
    EXPECT_EQ(engine().scenes().find("DeveloperOverlay"), overlay);
    EXPECT_EQ(&overlay->scene(), &engine().scenes().persistent());
    EXPECT_TRUE(std::regex_match(text("FPS"), std::regex("[1-9][0-9]* FPS"))) << text("FPS");
}

}  // namespace
}  // namespace game::test
