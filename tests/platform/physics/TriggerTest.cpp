/*
 * Checks when trigger overlaps are reported and to whom. Listeners append a line per event to one
 * shared vector, so comparing that vector checks order, count and wording together. Scenes cover
 * passing through, a sensor carried by a car, hiding and showing, resting inside, and wheels
 * rolling over a trigger. An exit is reported when objects part, but not when one of them is
 * hidden or destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsFixture.h"

namespace tp::testing {
namespace {

struct ContactLog : Component {
    std::vector<std::string>* out = nullptr;
    std::function<void(GameObject&)> on_enter;
    void on_trigger_enter(GameObject& other) override {
        // Written before the callback runs, so the event is on record even if the callback hides
        // the other object.
        out->push_back(game_object().name + " enter " + other.name + "/" + other.tag);
        if (on_enter) on_enter(other);
    }
    void on_trigger_exit(GameObject& other) override {
        out->push_back(game_object().name + " exit " + other.name + "/" + other.tag);
    }
};

// Sets the output before the first frame; the handlers use the pointer without checking it. The
// vector must stay alive while frames run.
ContactLog& listen(GameObject& o, std::vector<std::string>& out) {
    auto& l = o.add_component<ContactLog>();
    l.out = &out;
    return l;
}

TEST(Trigger, body_falling_through_reports_enter_and_exit_to_both_objects_once) {
    PhysicsFixture f;
    std::vector<std::string> log;
    GameObject& zone = f.box("Zone", {0, 5, 0}, {4, 2, 4}, /*trigger=*/true);
    zone.tag = "Respawn";
    GameObject& crate = f.body("Crate", {0, 9, 0});
    crate.tag = "Player";
    listen(zone, log);
    listen(crate, log);
    // A second listener on the same crate: if it heard anything, the crate's lines would appear
    // twice.
    auto& quiet = crate.add_component<ContactLog>();
    quiet.out = &log;
    quiet.set_enabled(false);  // disabled components hear nothing

    f.seconds(2.5);  // falls through the zone: a trigger blocks nothing
    EXPECT_LT(crate.transform().position().y, 0.0f);
    // The zone fills y 4 to 6. The crate enters when its bottom passes 6 and leaves when its top
    // passes 4. In both pairs the zone's line comes before the crate's.
    const std::vector<std::string> expected = {"Zone enter Crate/Player", "Crate enter Zone/Respawn",
                                               "Zone exit Crate/Player", "Crate exit Zone/Respawn"};
    EXPECT_EQ(log, expected);
}

TEST(Trigger, trigger_carried_by_a_body_reports_the_body_object_entering_static_ground) {
    PhysicsFixture f;
    std::vector<std::string> log;
    GameObject& ground = f.ground();
    ground.tag = "Road";
    auto car = f.car({0, 2, 0});
    GameObject& sensor = car.root->add_child("Sensor");
    // The box reaches 0.25 below the car's origin. With the origin at 0.2 at rest, it stays 0.05
    // deep in the road.
    sensor.transform().local_position = {0, -0.1f, 0};
    auto& box = sensor.add_component<BoxCollider>();
    box.size = {1, 0.3f, 1};
    box.is_trigger = true;
    // Listens on the car, not on the sensor: events of a child's trigger go to the object with the
    // body, and the ground sees that object too.
    listen(*car.root, log);
    listen(ground, log);
    f.seconds(2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Car enter Ground/Road");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Ground enter Car/Untagged"), 1);
}

TEST(Trigger, hiding_an_object_drops_its_overlaps_without_exit_and_showing_it_enters_again) {
    PhysicsFixture f;
    std::vector<std::string> log;
    GameObject& coin = f.box("Coin", {0, 0.5f, 0}, {1, 1, 1}, /*trigger=*/true);
    coin.tag = "Coin";
    f.ground();
    GameObject& crate = f.body("Crate", {0, 3, 0});
    auto& l = listen(crate, log);
    // Hides the coin from inside the event that reports it, which the world has to survive in the
    // middle of its reporting.
    l.on_enter = [](GameObject& other) { other.set_active(false); };  // picks the coin up
    f.seconds(2);
    EXPECT_EQ(log, std::vector<std::string>{"Crate enter Coin/Coin"});
    EXPECT_FALSE(coin.active_self());

    // Cleared first, or the coin would be hidden again at the next contact. The crate is hidden
    // before the coin comes back, so the second enter can come only from showing the crate.
    l.on_enter = nullptr;
    crate.set_active(false);
    coin.set_active(true);
    f.seconds(0.5);
    crate.set_active(true);  // still resting inside the coin
    f.seconds(0.5);
    const std::vector<std::string> expected = {"Crate enter Coin/Coin", "Crate enter Coin/Coin"};
    EXPECT_EQ(log, expected);
}

TEST(Trigger, a_body_resting_inside_stays_inside_and_destroying_it_is_clean) {
    PhysicsFixture f;
    std::vector<std::string> log;
    GameObject& zone = f.box("Zone", {0, 0, 0}, {10, 10, 10}, /*trigger=*/true);
    listen(zone, log);
    GameObject& crate = f.body("Crate", {0, 0, 0});
    // There is no ground here, so gravity would pull the crate out of the zone.
    crate.get_component<Rigidbody>()->set_use_gravity(false);
    f.seconds(3);  // resting long enough to fall asleep: still inside
    ASSERT_EQ(log, std::vector<std::string>{"Zone enter Crate/Untagged"});
    crate.destroy();
    f.seconds(0.5);
    EXPECT_EQ(log.size(), 1u);
    zone.destroy();
    f.seconds(0.2);
    EXPECT_EQ(f.world().static_count(), 0u);
}

TEST(Trigger, rays_and_wheels_pass_through_triggers) {
    PhysicsFixture f;
    f.ground();
    // The box is 0.8 high and the front wheels stand inside it. If they rested on it, the nose
    // would ride up and the origin would not settle at 0.2.
    f.box("Coin", {0, 0.4f, 1.3f}, {4, 0.8f, 1}, /*trigger=*/true);  // around the front wheels
    auto car = f.car({0, 0.5f, 0});
    f.seconds(2);
    EXPECT_NEAR(car.root->transform().position().y, 0.2f, 0.01f);
    auto hit = f.world().raycast({3, 5, 1.3f}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name, "Ground");
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace tp::testing
