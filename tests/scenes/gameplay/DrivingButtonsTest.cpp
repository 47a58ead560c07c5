// The gameplay controller's respawn after a fall into water, and the reset, boost, fly, siren and
// home buttons.
#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animation.h"
#include "platform/vehicle/AeroplaneController.h"
#include "vehicles/policeSirens.h"

namespace game::test {
namespace {

// Presses the driving buttons, or calls the controller behind them, on a car already on the road,
// and checks the effect on its body, its active parts, the saved values and the loaded scene. The
// water tests follow one timed cycle: the body is frozen behind a black screen, moved to the
// nearest respawn point, released, and only then is the screen cleared. The two helpers read live
// positions, so the car has to be placed before the fall and compared after it. Most waits are
// chosen to land between two steps of a cycle.
class DrivingButtons : public GameplayFixture {
public:
    glm::vec3 point(size_t i) { return cs().respawn().Respawn_Objects[i]->transform().position(); }
    glm::vec3 car() { return cs().Player->transform().position(); }
};

TEST_F(DrivingButtons, falling_into_water_respawns_at_the_nearest_point_once_behind_the_black_screen) {
    open_and_drive();
    // Stops the test here if the points are missing, since point() indexes the list without a
    // bounds check.
    ASSERT_EQ(cs().respawn().Respawn_Objects.size(), 6u);
    // Over the river, nearest to point 4 (north bank) but not on it.
    body().transform().set_position(point(4) + glm::vec3{6, -4, -20});
    // Called directly, so the timing below starts at a known moment; the next test reaches the
    // respawn through the water itself.
    cs().DroppedIntoWater();
    EXPECT_TRUE(shown("BlackScreen"));
    EXPECT_TRUE(tp::has_all(body().constraints(), tp::RigidbodyConstraints::FreezeAll));
    run(0.5);
    // Comes 0.5 s into the first cycle and must not start another: a cycle begun here would keep
    // the screen black past the 2.8 s check below.
    cs().DroppedIntoWater();  // in the water again while the screen is black
    run(0.8);                 // 1.3 s in: moved once
    EXPECT_LT(glm::distance(car(), point(4)), 0.25f);  // settling on its wheels since
    // The car is free again by 1.3 s while the screen stays black, so the settling on its wheels
    // is hidden.
    EXPECT_EQ(body().constraints(), tp::RigidbodyConstraints::None);
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_TRUE(shown("BlackScreen"));
    run(1.3);                 // 2.6 s
    EXPECT_TRUE(shown("BlackScreen"));
    run(0.2);                 // 2.8 s: the fade is over, no second respawn follows
    EXPECT_FALSE(shown("BlackScreen"));
    EXPECT_FALSE(cs().respawn().respawingOnce);

    // A second fall elsewhere still picks among all points.
    body().transform().set_position(point(0) + glm::vec3{-3, -4, 15});
    cs().DroppedIntoWater();
    run(1.3);
    EXPECT_LT(glm::distance(car(), point(0)), 0.25f);
    // Dist holds the distance measured at the fall, not after the move: the square root of 9 + 16
    // + 225 is about 15.81, while the car now stands within 0.25 of the point.
    EXPECT_NEAR(cs().respawn().Dist[0], glm::length(glm::vec3{-3, -4, 15}), 1e-3f);
}

TEST_F(DrivingButtons, driving_into_the_river_triggers_the_respawn) {
    open_and_drive();
    // Dropped above the water next to a bank road.
    body().transform().set_position(point(1) + glm::vec3{0, 0, 20});
    run(1);
    EXPECT_TRUE(shown("BlackScreen")) << "the water's respawn zone was reached";
    // Together with the second above this makes 4 s, longer than the 2.8 s within which the cycle
    // in the test above is over.
    run(3);
    EXPECT_FALSE(shown("BlackScreen"));
    EXPECT_LT(glm::distance(car(), point(1)), 3.0f) << "back on the bank";
}

TEST_F(DrivingButtons, each_reset_turns_the_car_ten_degrees_and_lifts_it_one_unit) {
    open_and_drive();
    tp::Transform& t = cs().Player->transform();
    // Starts with pitch and roll as well as yaw, to show that a reset levels the car and adds its
    // ten degrees to the yaw only: 30 becomes 40.
    t.set_euler_angles({8, 30, -5});
    const glm::vec3 before = t.position();
    press("ResetPlayer");
    EXPECT_NEAR(t.euler_angles().y, 40.0f, 0.01f);
    EXPECT_NEAR(t.euler_angles().x, 0.0f, 0.01f);
    EXPECT_NEAR(t.euler_angles().z, 0.0f, 0.01f);
    EXPECT_NEAR(t.position().y, before.y + 1.0f, 0.05f);
    EXPECT_NEAR(t.position().x, before.x, 0.05f);
    for (int i = 0; i < 35; ++i) cs().ResetPlayer();
    const float yaw = t.euler_angles().y;
    // With the press above, 36 turns of 10 degrees make 360, so the yaw is back at 30; it may read
    // as 390 when not wrapped, so the nearer of the two counts.
    EXPECT_NEAR(std::min(std::abs(yaw - 30.0f), std::abs(yaw - 390.0f)), 0.0f, 0.05f) << "36 resets: a full turn";
}

TEST_F(DrivingButtons, boost_alternates_the_engine_power_between_20_shown_and_17_hidden) {
    open_and_drive();
    auto* plane = switcher()._apController;
    ASSERT_NE(plane, nullptr);
    plane->max_engine_power = 3.0f;  // whatever it was before
    press("Booster");
    EXPECT_TRUE(switcher().Boost->active_self());
    EXPECT_FLOAT_EQ(plane->max_engine_power, 20.0f);
    press("Booster");
    EXPECT_FALSE(switcher().Boost->active_self());
    EXPECT_FLOAT_EQ(plane->max_engine_power, 17.0f);
    // The third press proves a real alternation, not a single step from 20 down to 17.
    press("Booster");
    EXPECT_FLOAT_EQ(plane->max_engine_power, 20.0f);
}

TEST_F(DrivingButtons, fly_and_siren_buttons_reach_the_driven_car) {
    open_and_drive();
    press("Fly");
    EXPECT_TRUE(switcher().IsFly);
    EXPECT_EQ(switcher().anim->current_clip(), "WingsOn");
    press("SirenSet");
    EXPECT_FALSE(cs().policeSirens->moop_enabled);
    // The image follows the siren's flag: hidden while the flag is off, shown while it is on.
    EXPECT_FALSE(shown("SirenOffPng"));
    press("SirenSet");
    EXPECT_TRUE(cs().policeSirens->moop_enabled);
    EXPECT_TRUE(shown("SirenOffPng"));
}

TEST_F(DrivingButtons, a_car_driven_again_after_a_switch_sounds_its_siren_again) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kCash, 3000); });
    // Kept as a pointer because policeSirens is replaced when another car is selected; the first
    // car's source must still be reachable to see it fall silent and start again.
    tp::AudioSource* first = cs().policeSirens->sirenAudio;
    run(1.1);
    ASSERT_TRUE(first->is_playing());
    cs().SelectPlayer(2);
    run(1.1);
    EXPECT_FALSE(first->is_playing()) << "a hidden car is silent";
    EXPECT_TRUE(cs().policeSirens->sirenAudio->is_playing());
    cs().SelectPlayer(0);
    run(1.1);
    EXPECT_TRUE(first->is_playing());
}

TEST_F(DrivingButtons, home_from_a_pause_restores_game_time_marks_home_and_loads_the_menu) {
    open_and_drive();
    press("Quit(Open)");
    press("HomeAD");
    EXPECT_EQ(prefs().get_int(keys::kHome, 0), 1);
    // Opening the quit panel set the time scale to 0; it must be 1 again here, or the menu would
    // start with game time stopped.
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
    EXPECT_EQ(active_scene(), 1);
    // The controller is gone with its scene, so cs() must not be used after this point.
    EXPECT_EQ(carSelection::of(engine()), nullptr);
}

}  // namespace
}  // namespace game::test
