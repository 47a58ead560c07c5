/*
 * Checks how CameraSwitch cycles through a vehicle's views and how WaterFlowOrbitCamera circles,
 * zooms and limits its pitch around a target. Two rigs build a small scene inside their
 * constructors, so their pointers are ready when a test begins; the HUD tests use the real
 * gameplay scene instead. The switch tests call NextCamera() directly and need no frames. The
 * orbit tests queue input first and then step, because the camera acts on it during a frame and
 * glides towards its goal over later ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PropsFixture.h"
#include "flow/carSelection.h"
#include "game/PersistentKeys.h"
#include "platform/render/Rendering.h"
#include "support/GameplayFixture.h"
#include "vehicles/CameraSwitch.h"
#include "vehicles/ControlsSwitcher.h"
#include "vehicles/WaterFlowOrbitCamera.h"

namespace {

// Two vehicles with their own views, parked on hidden objects so that only the switch runs.
struct CameraRig {
    PropsWorld w;
    game::carSelection cs;  // never live: it only carries Player
    game::CameraSwitch* sw = nullptr;
    tp::GameObject* hud = nullptr;
    // The expected order of views for each vehicle, kept apart from the switcher's own list so the
    // tests can compare against it. The scene owns the objects.
    std::vector<tp::GameObject*> views[2];
    tp::GameObject* vehicles[2] = {};

    CameraRig() {
        w.load([&](tp::Scene& s) {
            for (int v = 0; v < 2; ++v) {
                auto& car = s.create_object("Car" + std::to_string(v));
                auto& switcher = car.add_component<game::ControlsSwitcher>();
                for (int i = 0; i < 3; ++i) {
                    auto& view = car.add_child("View" + std::to_string(i));
                    view.add_component<tp::Camera>();
                    switcher.Cams.push_back(&view);
                    views[v].push_back(&view);
                }
                car.set_active(false);
                vehicles[v] = &car;
            }
            // Player decides whose views the switch takes, so it is set before the builder ends;
            // the slots are filled from it during loading.
            cs.Player = vehicles[0];
            hud = &s.create_object("CameraButton");
            sw = &hud->add_component<game::CameraSwitch>();
            // The switch fills the slots that exist and adds none, so the size set here, not the
            // vehicle's camera count, fixes how many views are cycled.
            sw->objects.assign(3, nullptr);
            sw->cams.assign(3, nullptr);
            sw->drive = &cs;
        });
    }
    // Gives the index of the view whose object is active and whose camera is enabled, or -1 if
    // there is none, and fails the test if two qualify. It reads active_self because the parent
    // cars are hidden, which leaves the views' own flags as the thing to compare.
    int shown() const {
        int which = -1;
        for (int i = 0; i < 3; ++i)
            if (sw->objects[static_cast<size_t>(i)]->active_self() &&
                sw->cams[static_cast<size_t>(i)]->get_component<tp::Camera>()->enabled()) {
                EXPECT_EQ(which, -1) << "two views shown";
                which = i;
            }
        return which;
    }
};

TEST(CameraSwitch, four_presses_over_three_views_show_1_2_0_1) {
    CameraRig rig;
    EXPECT_EQ(rig.sw->objects, rig.views[0]);
    EXPECT_EQ(rig.sw->cams, rig.views[0]);
    std::vector<int> seen;
    // The index starts at 0, so the first press already moves on to view 1, and the third wraps
    // from 2 to 0.
    for (int press = 0; press < 4; ++press) {
        rig.sw->NextCamera();
        seen.push_back(rig.shown());
        EXPECT_EQ(rig.sw->currentActiveObject, seen.back());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

TEST(CameraSwitch, activating_again_after_a_vehicle_change_takes_the_new_vehicles_views_keeping_the_index) {
    CameraRig rig;
    rig.sw->NextCamera();
    rig.cs.Player = rig.vehicles[1];
    // Changing Player alone is not what this test relies on: switching the button off and on makes
    // the switch read the views again. The index stays at 1, so the next press shows view 2 of the
    // new vehicle.
    rig.hud->set_active(false);
    rig.hud->set_active(true);
    EXPECT_EQ(rig.sw->objects, rig.views[1]);
    EXPECT_EQ(rig.sw->cams, rig.views[1]);
    EXPECT_EQ(rig.sw->currentActiveObject, 1);
    rig.sw->NextCamera();
    EXPECT_EQ(rig.shown(), 2);
}

TEST(CameraSwitch, a_vehicle_with_more_cameras_than_slots_fills_the_slots_there_are) {
    CameraRig rig;
    // Two slots against three cameras: the third view is left out and the cycle becomes 0, 1, 0,
    // which is why two presses end at index 0.
    rig.sw->objects.assign(2, nullptr);
    rig.sw->cams.assign(2, nullptr);
    rig.hud->set_active(false);
    rig.hud->set_active(true);
    EXPECT_EQ(rig.sw->objects, (std::vector<tp::GameObject*>{rig.views[0][0], rig.views[0][1]}));
    rig.sw->NextCamera();
    rig.sw->NextCamera();
    EXPECT_EQ(rig.sw->currentActiveObject, 0);
}

struct OrbitRig {
    PropsWorld w;
    game::WaterFlowOrbitCamera* orbit = nullptr;
    tp::GameObject* cam = nullptr;
    tp::GameObject* target = nullptr;

    OrbitRig() {
        w.load([&](tp::Scene& s) {
            target = &s.create_object("Car");
            target->transform().local_position = {2, 0, 3};
            cam = &s.create_object("OrbitCamera");
            cam->transform().local_position = {2, 0, -9};  // 12 away, level with the car
            orbit = &cam->add_component<game::WaterFlowOrbitCamera>();
            // The target is set inside the builder because start() measures the starting distance
            // to it.
            orbit->TargetLookAt = &target->transform();
        });
    }
    glm::vec3 at() const { return cam->transform().position(); }
};

TEST(WaterFlowOrbitCamera, first_frame_raises_the_pitch_to_the_lower_limit_and_glides_there) {
    OrbitRig rig;
    rig.w.frames(1);
    EXPECT_FLOAT_EQ(rig.orbit->mouseY, 15.0f);
    EXPECT_FLOAT_EQ(rig.orbit->startingDistance, 12.0f);
    // The camera begins level with the car, at pitch 0, and the lower limit lifts it to 15
    // degrees. The car stands at height 0, so the goal is 12 * sin(15°), about 3.11.
    const float goal_y = 12.0f * std::sin(glm::radians(15.0f));
    EXPECT_NEAR(rig.orbit->desiredPosition.y, goal_y, 1e-3f);
    EXPECT_GT(rig.at().y, 0.0f);  // on its way, not there
    EXPECT_LT(rig.at().y, goal_y * 0.9f);
    rig.w.frames(120);
    EXPECT_NEAR(glm::length(rig.at() - rig.target->transform().position()), 12.0f, 0.05f);
    EXPECT_NEAR(rig.at().y, goal_y, 0.05f);
    // It looks at the car.
    const glm::vec3 to_car = glm::normalize(rig.target->transform().position() - rig.at());
    // A dot product above 0.999 means the view direction is within about 2.6 degrees of the car.
    EXPECT_GT(glm::dot(rig.cam->transform().forward(), to_car), 0.999f);
}

TEST(WaterFlowOrbitCamera, idles_at_5_degrees_a_second_in_the_last_drag_direction) {
    OrbitRig rig;
    rig.w.frames(120);  // 2 s untouched, positive at start
    // 120 frames are 2 s, and 2 s at 5 degrees a second give 10 degrees.
    EXPECT_NEAR(rig.orbit->mouseX, 10.0f, 0.2f);
    rig.w.engine.input().queue_drag({-30.0f, 0.0f});
    rig.w.frames(1);
    EXPECT_EQ(rig.orbit->MultiPlier, -1.0f);
    // Taken after the drag, so the check below measures just one second of idling and does not
    // depend on how many degrees the drag itself was worth.
    const float after_drag = rig.orbit->mouseX;
    rig.w.frames(60);
    EXPECT_NEAR(rig.orbit->mouseX, after_drag - 5.0f, 0.1f);
    rig.w.engine.input().queue_drag({10.0f, 50.0f});  // right and up: pitch falls to the limit
    rig.w.frames(1);
    EXPECT_EQ(rig.orbit->MultiPlier, 1.0f);
    EXPECT_FLOAT_EQ(rig.orbit->mouseY, 15.0f);
}

TEST(WaterFlowOrbitCamera, scroll_zooms_within_limits_ignores_tiny_steps_and_reset_restores_the_start) {
    OrbitRig rig;
    rig.w.frames(10);
    // Below the threshold the step is dropped, so the wanted distance stays exactly at the start
    // value of 12.
    rig.w.engine.input().queue_scroll(0.005f);
    rig.w.frames(1);
    EXPECT_FLOAT_EQ(rig.orbit->desiredDistance, 12.0f);
    rig.w.engine.input().queue_scroll(0.6f);  // nearer by 3
    rig.w.frames(1);
    EXPECT_NEAR(rig.orbit->desiredDistance, 9.0f, 0.01f);
    // At 5 units of distance per unit of scroll this would ask for 9 - 25 = -16, so the near limit
    // of 5 takes over.
    rig.w.engine.input().queue_scroll(5.0f);
    rig.w.frames(1);
    EXPECT_FLOAT_EQ(rig.orbit->desiredDistance, 5.0f);
    // Scrolling changes desiredDistance at once, while Distance glides after it and needs these
    // frames to arrive.
    rig.w.frames(60);
    EXPECT_NEAR(rig.orbit->Distance, 5.0f, 0.01f);
    rig.w.engine.input().queue_scroll(-100.0f);  // the far limit stays 15: the start was nearer
    rig.w.frames(1);
    EXPECT_FLOAT_EQ(rig.orbit->desiredDistance, 15.0f);

    rig.w.engine.input().queue_drag({40.0f, -80.0f});
    rig.w.frames(1);
    // Reset() sets the angle and both distances immediately, but the camera's position follows
    // over later frames. The last check measures distance, not a position, because the idle turn
    // keeps moving the camera round the car.
    rig.orbit->Reset();
    EXPECT_EQ(rig.orbit->mouseX, 0.0f);
    EXPECT_FLOAT_EQ(rig.orbit->Distance, 12.0f);
    EXPECT_FLOAT_EQ(rig.orbit->desiredDistance, 12.0f);
    rig.w.frames(180);
    EXPECT_NEAR(glm::length(rig.at() - rig.target->transform().position()), 12.0f, 0.05f);
}

TEST(WaterFlowOrbitCamera, a_camera_placed_beyond_the_far_limit_raises_it_and_without_target_stays_put) {
    OrbitRig rig;
    rig.cam->transform().local_position = {2, 0, -27};
    // Loading has already started the component at 12 away. Started again from z = -27, it
    // measures 30 to the car at z = 3, which is beyond the limit of 15 and raises it.
    rig.orbit->start();  // as if placed there
    EXPECT_FLOAT_EQ(rig.orbit->DistanceMax, 30.0f);
    rig.orbit->TargetLookAt = nullptr;
    const glm::vec3 before = rig.at();
    rig.w.frames(30);
    EXPECT_EQ(rig.at(), before);
}

// The HUD's camera button as the gameplay scene places it: the car's two views, then the follow
// camera, which is on at first; another car from the car list brings its own views.
class HudCameraButton : public game::test::GameplayFixture {
public:
    // Returns the object of the one view that is on, or null if none is. On the way it requires
    // each slot's object and camera to be on or off together, and no second view to be on.
    tp::GameObject* on_view() {
        tp::GameObject* which = nullptr;
        const auto& sw = *object("NextCamera").get_component<game::CameraSwitch>();
        for (size_t i = 0; i < sw.objects.size(); ++i) {
            const bool camera_on = sw.cams[i]->get_component<tp::Camera>()->enabled();
            EXPECT_EQ(sw.objects[i]->active_self(), camera_on) << "view " << i;
            if (camera_on) {
                EXPECT_EQ(which, nullptr) << "two views on";
                which = sw.objects[i];
            }
        }
        return which;
    }
};

TEST_F(HudCameraButton, cycles_the_cars_views_and_the_follow_camera_and_takes_a_new_cars_views) {
    open_and_drive([](tp::PrefsStore& p) {
        p.set_int(game::keys::kTutorial, 1);
        p.set_int(game::keys::kCash, 600);  // car 1 unlocked
    });
    // A copy, so it still holds the first car's views after switcher() leads to the second car.
    const std::vector<tp::GameObject*> first = switcher().Cams;
    ASSERT_EQ(first.size(), 2u);
    tp::GameObject* follow = &object("FollowCamera");
    std::vector<tp::GameObject*> seen;
    // The follow camera sits in the last slot and is on at first, so the first press wraps round
    // to the car's view 0.
    for (int p = 0; p < 3; ++p) {
        press("NextCamera");
        seen.push_back(on_view());
    }
    EXPECT_EQ(seen, (std::vector<tp::GameObject*>{first[0], first[1], follow}));

    // Changed while on one of the car's own views: the new car's view of that place comes on, not
    // a screen with no camera.
    press("NextCamera");
    drive_car(1);
    // If both cars shared a view, the next check would pass without any change having happened, so
    // the test stops here in that case.
    ASSERT_NE(switcher().Cams[0], first[0]);
    EXPECT_EQ(on_view(), switcher().Cams[0]);
    press("NextCamera");
    EXPECT_EQ(on_view(), switcher().Cams[1]);
}

}  // namespace
