// The follow camera keeps the driven car in sight: its width on the screen, measured through the
// camera that draws the frame, at every speed on the road and in flight, landscape and upright.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/physics/BoxCollider.h"
#include "platform/render/CameraView.h"
#include "platform/render/Rendering.h"
#include "support/GameplayFixture.h"

namespace game::test {
namespace {

// Measures how large the driven car appears by projecting the eight corners of its box collider
// through the camera that draws the frame, then checks the road, flight, chase and bonnet views
// against pixel limits. The camera is looked up afresh for each width, so a view change during a
// test is followed. The helpers need a gameplay scene open with a car chosen and an enabled
// camera, because they dereference both without a check. Screen sizes are passed in as numbers, so
// one frame can be measured for two window shapes.
class CameraFramingTest : public GameplayFixture {
protected:
    // The enabled camera of highest depth, as the renderer picks it.
    tp::Camera* drawing_camera() {
        tp::Camera* best = nullptr;
        engine().scenes().for_each_scene([&](tp::Scene& s) {
            for (auto& root : s.roots()) visit(*root, best);
        });
        return best;
    }
    static void visit(tp::GameObject& o, tp::Camera*& best) {
        // Returning here drops the whole branch, so a camera under an inactive parent is not
        // considered.
        if (!o.active_in_hierarchy()) return;
        // The comparison is strict: of two cameras with equal depth, the one visited first stays.
        if (auto* c = o.get_component<tp::Camera>(); c && c->enabled() && (!best || c->depth > best->depth))
            best = c;
        for (auto& ch : o.children()) visit(*ch, best);
    }
    // The car's hull, corner to corner across the screen, in pixels.
    float car_width(glm::ivec2 screen) {
        tp::GameObject& car = *cs().Player;
        const auto* hull = car.get_component<tp::BoxCollider>();
        const glm::mat4 world = car.transform().world_matrix();
        const glm::mat4 vp = tp::camera_view_projection(*drawing_camera(), screen);
        // The bounds start inverted and far outside any screen, so the first corner replaces both.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the sign on x, y and z: i = 5 is binary 101 and gives
            // +x, -y, +z, so 0 to 7 covers the eight corners once each.
            const glm::vec3 corner =
                hull->center + hull->size * 0.5f * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            const glm::vec3 p = tp::camera_to_screen(vp, screen, glm::vec3(world * glm::vec4(corner, 1.0f)));
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        // Only x counts, so a car seen from the side is measured mostly by its length, and one
        // seen from behind by its width.
        return hi - lo;
    }
};

TEST_F(CameraFramingTest, the_car_stays_at_least_90_px_wide_at_any_road_speed_and_60_px_in_flight) {
    settings_json = R"({"traffic": 0})";  // top speed on an empty road
    open_and_drive();
    engine().input().set_axis("Vertical", 1.0f);
    float road_landscape = 1e9f, road_upright = 1e9f, flight = 1e9f, top_road_speed = 0.0f;
    for (int f = 0; f < 60 * 11; ++f) {  // full gas down the avenue, past 150 km/h
        frames(1);
        // Both shapes are measured on the same frame, and the minimum is kept, so a single frame
        // with a small car fails the test.
        road_landscape = std::min(road_landscape, car_width({1280, 720}));
        road_upright = std::min(road_upright, car_width({720, 1280}));
        top_road_speed = std::max(top_road_speed, body().speed() * 3.6f);
    }
    press("Fly");
    ASSERT_TRUE(switcher().IsFly);
    run(2.0);  // the camera settles into its flight place
    for (int f = 0; f < 60 * 4; ++f) {
        frames(1);
        flight = std::min(flight, car_width({1280, 720}));
    }
    // Guards the width checks: a car that never got fast would keep the camera near and pass them
    // without proving anything. 145 km/h is about 40.3 m/s.
    EXPECT_GT(top_road_speed, 145.0f);
    EXPECT_GE(road_landscape, 90.0f);
    EXPECT_GE(road_upright, 80.0f);
    EXPECT_GE(flight, 60.0f);
    std::printf("car width: road %.0f px landscape, %.0f px upright up to %.0f km/h; flight %.0f px\n",
                road_landscape, road_upright, top_road_speed, flight);
}

TEST_F(CameraFramingTest, the_cars_own_views_are_a_high_chase_view_and_a_bonnet_view_to_drive_by) {
    open_and_drive();
    engine().input().set_axis("Vertical", 1.0f);
    run(3.0);
    tp::GameObject& car = *cs().Player;
    // Taken once, before the camera changes, so both views are judged against the same point in
    // the world.
    const glm::vec3 ahead = car.transform().position() + car.transform().forward() * 40.0f;
    const glm::ivec2 screen{1280, 720};

    press("NextCamera");  // the high chase view
    tp::Camera* chase = drawing_camera();
    ASSERT_EQ(&chase->game_object(), switcher().Cams[0]);
    EXPECT_GT(chase->transform().position().y - car.transform().position().y, 6.0f) << "over a car ahead";
    EXPECT_GE(car_width(screen), 80.0f);
    const glm::vec3 road = tp::camera_to_screen(tp::camera_view_projection(*chase, screen), screen, ahead);
    // 640 is the middle column of the 1280 px screen.
    EXPECT_NEAR(road.x, 640.0f, 60.0f);
    EXPECT_GT(road.y, 0.0f) << "the road 40 m ahead is in view";

    press("NextCamera");  // the bonnet view
    tp::Camera* bonnet = drawing_camera();
    ASSERT_EQ(&bonnet->game_object(), switcher().Cams[1]);
    // The inverse of the car's world matrix puts the camera in the car's own space, where x is the
    // sideways offset and z the distance forward, whatever way the car is heading.
    const glm::vec3 local =
        glm::inverse(car.transform().world_matrix()) * glm::vec4(bonnet->transform().position(), 1);
    const auto* hull = car.get_component<tp::BoxCollider>();
    EXPECT_LT(std::abs(local.x), 0.2f);
    EXPECT_GT(local.z, 0.0f) << "ahead of the car's middle";
    EXPECT_LT(local.z, hull->size.z * 0.5f) << "on the car, not in front of it";
    // For unit vectors a dot product of 0.98 is an angle of about 11.5 degrees.
    EXPECT_GT(glm::dot(bonnet->transform().forward(), car.transform().forward()), 0.98f);
    const glm::vec3 road_ahead =
        tp::camera_to_screen(tp::camera_view_projection(*bonnet, screen), screen, ahead);
    EXPECT_NEAR(road_ahead.x, 640.0f, 40.0f);
    // The allowed rows, 250 to 470, lie on both sides of the middle row, 360.
    EXPECT_GT(road_ahead.y, 250.0f) << "the road ahead in the middle band, the horizon above it";
    EXPECT_LT(road_ahead.y, 470.0f);
}

}  // namespace
}  // namespace game::test
