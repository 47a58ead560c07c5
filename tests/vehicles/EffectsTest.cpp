// What a player sees and hears around the car in the real scene: marks, smoke and squeal in a
// slide, sparks and a thump on a wall, a splash before the water's black screen, a sparkle at a
// coin, and the boost's speed lines and wider view.
#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/render/Rendering.h"
#include "platform/vehicle/CarController.h"
#include "vehicles/VehicleEffects.h"

namespace game::test {
namespace {

// Drives the real gameplay scene and watches the player's VehicleEffects for the short-lived signs
// of each event. SetUp() opens the scene, then a test places or drives the car, steps frame by
// frame and remembers whether an effect was on in any of them, since it may be over before the
// loop ends. Input stays as it was last set, so a test has to release the gas itself. The wall
// test at the end does without the game scene and builds a bare physics rig, because it needs to
// choose the frame time.
class Effects : public GameplayFixture {
public:
    void SetUp() override {
        open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    }
    VehicleEffects& fx() { return *cs().Player->get_component<VehicleEffects>(); }
    tp::CarController& car() { return *cs().Player->get_component<tp::CarController>(); }
    // Gives up after 600 frames without failing, so a car that never gets there shows in the
    // caller's own checks. The gas is still on when it returns.
    void gas_to(float speed) {
        engine().input().set_axis("Vertical", 1.0f);
        for (int i = 0; i < 60 * 10 && body().speed() < speed; ++i) app_->step();
    }
};

TEST_F(Effects, a_hand_brake_turn_at_speed_marks_the_road_smokes_and_squeals) {
    gas_to(22.0f);
    // Straight driving leaves no marks and no smoke, so whatever is found after the turn comes
    // from the slide.
    EXPECT_EQ(fx().skid_marks_laid(), 0);
    EXPECT_FALSE(fx().smoking());
    engine().input().set_axis("Vertical", 0.0f);
    engine().input().set_axis("Horizontal", 1.0f);
    engine().input().set_key_held("Space", true);
    bool smoked = false;
    float loudest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        app_->step();
        smoked = smoked || fx().smoking();
        loudest = std::max(loudest, fx().squeal_volume());
    }
    EXPECT_GT(fx().skid_marks_laid(), 4);
    EXPECT_TRUE(smoked);
    EXPECT_GT(loudest, 0.1f);
}

TEST_F(Effects, falling_into_the_water_splashes_before_the_black_screen) {
    // Puts the car beside the second respawn object instead of driving it there; the fall does the
    // rest.
    body().transform().set_position(cs().respawn().Respawn_Objects[1]->transform().position() +
                                    glm::vec3{0, 0, 20});
    bool splashed_first = false;
    for (int i = 0; i < 90 && !shown("BlackScreen"); ++i) {
        app_->step();
        // A splash that first shows in the same frame as the black screen does not count: it has
        // to be seen while the screen is still clear.
        splashed_first = splashed_first || (fx().splashing() && !shown("BlackScreen"));
    }
    // The loop also ends after 90 frames, so this tells a real black screen from a timeout.
    EXPECT_TRUE(shown("BlackScreen"));
    EXPECT_TRUE(splashed_first);
}

TEST_F(Effects, a_hard_landing_on_the_road_makes_no_splash) {
    // A fall from 8 units up: a splash that went by falling speed or impact alone would show here.
    body().transform().set_position(cs().PosForCity->transform().position() + glm::vec3{0, 8, 0});
    bool splashed = false;
    for (int i = 0; i < 90; ++i) {
        app_->step();
        splashed = splashed || fx().splashing();
    }
    EXPECT_FALSE(splashed);
    EXPECT_FALSE(shown("BlackScreen"));
}

TEST_F(Effects, a_coin_sparkles_and_on_the_road_the_boost_shows_its_flame_and_changes_nothing_else) {
    tp::GameObject& coin = object("Coin0");
    body().transform().set_position(coin.transform().position() - glm::vec3{0, 0.3f, 0});
    bool sparkled = false;
    for (int i = 0; i < 20; ++i) {
        app_->step();
        sparkled = sparkled || fx().sparkling();
    }
    EXPECT_TRUE(sparkled);

    // The same three seconds of full gas from the start, without the boost and with it.
    auto drive = [&] {
        // Both runs must begin from the same place, heading and standstill, or the second would
        // carry over the first one's speed and position.
        body().transform().set_position(cs().PosForCity->transform().position());
        body().transform().set_rotation(cs().PosForCity->transform().rotation());
        body().set_velocity({0, 0, 0});
        engine().input().set_axis("Vertical", 0.0f);
        // A second without gas lets the car settle and the camera's view recover from the previous
        // run before measuring begins.
        run(1.0);
        engine().input().set_axis("Vertical", 1.0f);
        run(3.0);
        return std::pair{body().speed(), object("FollowCamera").get_component<tp::Camera>()->field_of_view};
    };
    const auto [plain_speed, plain_view] = drive();
    press("Booster");
    const auto [boost_speed, boost_view] = drive();
    EXPECT_TRUE(switcher().Boost->active_self()) << "the flame shows";
    EXPECT_FALSE(fx().speed_lines());
    EXPECT_NEAR(boost_speed, plain_speed, 0.3f);
    EXPECT_NEAR(boost_view, plain_view, 0.2f);
    // The button toggles, so the second press puts the flame out.
    press("Booster");
    EXPECT_FALSE(switcher().Boost->active_self());
}

// At 60 frames a second and at 20 (several physics steps in one frame, as on a slow phone).
class EffectsOnAWall : public ::testing::TestWithParam<double> {};

TEST_P(EffectsOnAWall, a_hit_thumps_once_and_throws_sparks_that_die_out) {
    const double frame = GetParam();
    tp::testing::PhysicsFixture f;
    f.ground();
    auto c = f.car({0, 0.3f, 0});
    auto& drive = c.root->add_component<tp::CarController>();
    for (size_t i = 0; i < 4; ++i) drive.wheel_colliders[i] = c.wheels[i];
    auto& fx = c.root->add_component<VehicleEffects>();
    fx.thump_clip = tp::clips::thump("thump");
    f.box("Wall", {0.0f, 1.0f, 12.0f}, {10.0f, 2.0f, 0.5f});
    // Lets the car settle on its wheels first, and shows that standing on the ground throws no
    // sparks.
    f.frames(10);
    EXPECT_FALSE(fx.sparking());
    // The wall's centre is 12 units ahead, at most 0.8 s away at this speed, so the hit falls
    // within the one second stepped below.
    c.body->set_velocity({0.0f, 0.0f, 15.0f});
    bool sparked = false;
    for (double t = 0; t < 1.0; t += frame) {
        f.engine.step(frame);
        sparked = sparked || fx.sparking();
    }
    // At 0.05 s a frame, several physics steps can report the same contact before the next update;
    // they still have to add up to one thump.
    EXPECT_EQ(fx.thumps(), 1);
    EXPECT_TRUE(sparked);
    f.seconds(1);
    EXPECT_FALSE(fx.sparking()) << "the sparks die out";
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, EffectsOnAWall, ::testing::Values(1.0 / 60.0, 0.05));

}  // namespace
}  // namespace game::test
