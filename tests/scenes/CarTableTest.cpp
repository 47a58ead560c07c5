// The car table is the only description of a car: the garage draws it, the gameplay scene drives
// it, and each page of the car panel tells what a drive of its car on a flat test track measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "app/GameApp.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Rendering.h"
#include "platform/ui/Widgets.h"
#include "scenes/CarTable.h"
#include "scenes/GameplayBuild.h"
#include "support/Require.h"
#include "support/ScratchDir.h"
#include "vehicles/ControlsSwitcher.h"

namespace game::test {
namespace {

using tp::test::require;

// One car of the gameplay scene alone on a flat plain, full throttle from a standstill.
struct TestTrack {
    // Fifty steps make one simulated second, which is why the loops below count frames as seconds
    // * 50.
    static constexpr double kStep = 0.02;
    // The plain is laid in tiles: one very large box makes the physics' contacts coarse.
    static constexpr float kTile = 200.0f;
    // Counted ahead of z = 0. The loop starts at -1, adding one tile behind, so the ground runs
    // from z = -200 to z = 2400.
    static constexpr int kTiles = 12;

    tp::Engine engine;
    tp::GameObject* car = nullptr;
    GameplayBuild build;

    // Leaves the car settled with the throttle already down, so the caller's first step is the
    // first one under power.
    explicit TestTrack(int index) {
        engine.scenes().register_scene(
            {0, "Track", {[this, index](tp::Scene& s) {
                 tp::PhysicsWorld::of(s);
                 for (int tile = -1; tile < kTiles; ++tile) {
                     tp::GameObject& ground = s.create_object("Ground");
                     // Each box is 1 high and centred at y = -0.5, which puts its top at y = 0.
                     // Centres lie half a tile in, so neighbours meet edge to edge: tile 0 covers
                     // z from 0 to 200.
                     ground.transform().local_position = {0, -0.5f, (tile + 0.5f) * kTile};
                     ground.add_component<tp::BoxCollider>().size = {kTile, 1, kTile};
                 }
                 car = &build_player_car(s, build, index);
                 car->set_active(true);
             }}});
        engine.scenes().load_now(0);
        for (int f = 0; f < 50; ++f) engine.step(kStep);  // settled on its wheels
        // Pressed only after the settling second, so that second adds nothing to the measured
        // 0-100 time.
        engine.input().set_axis("Vertical", 1.0f);
    }
    ControlsSwitcher& switcher() { return *car->get_component<ControlsSwitcher>(); }
    float kmh() { return to_kmh(car->get_component<tp::Rigidbody>()->speed()); }
};

// A figure of -1 means it was not measured. It also marks "not yet" in the drive loops, so the
// first crossing is kept, and a car that never gets there fails the comparison with its page.
struct Figures {
    float top_speed = -1;    // km/h
    float zero_to_100 = -1;  // s
    float take_off = -1;     // km/h
};

// Makes two separate drives from a standstill: 30 s on the wheels for speed and acceleration, then
// up to 20 s with the wings out for take-off. The inner block destroys the first track before the
// second is built.
Figures measured_drive(int index) {
    Figures m;
    {
        TestTrack t(index);
        // Counting from 1 makes f * kStep the time at the end of the step: 100 km/h first seen at
        // f = 250 is 5.0 s.
        for (int f = 1; f <= 30 * 50; ++f) {
            t.engine.step(TestTrack::kStep);
            if (m.zero_to_100 < 0 && t.kmh() >= 100.0f)
                m.zero_to_100 = static_cast<float>(f * TestTrack::kStep);
            m.top_speed = std::max(m.top_speed, t.kmh());
        }
    }
    TestTrack t(index);
    t.switcher().Fly();  // wings out from the start: it flies once it is fast enough
    for (int f = 0; f < 20 * 50 && m.take_off < 0; ++f) {
        t.engine.step(TestTrack::kStep);
        // Read after the step in which the control changed, so the figure can lie slightly above
        // the speed that triggered the change.
        if (t.switcher().currentControl == Control::Aeroplane) m.take_off = t.kmh();
    }
    return m;
}

// The figures car i's page shows, read back from its texts.
Figures page_figures(tp::Engine& engine, int i) {
    tp::GameObject& page = require(engine.scenes().find("CarStats[" + std::to_string(i) + "]"), "car page");
    // Returns the text by value; the temporary lives until the end of the full expression, long
    // enough for sscanf to read its c_str().
    auto line = [&page](const char* name) {
        return require(require(page.find_child(name), name).get_component<tp::Text>(), "its text").text;
    };
    Figures f;
    // `%d` needs ints, so the two speeds are read here and converted afterwards. A result of 1
    // from sscanf means the words before the number matched and the number was read.
    int top = 0, take_off = 0;
    EXPECT_EQ(std::sscanf(line("CarSpeed").c_str(), "Top speed %d km/h", &top), 1) << line("CarSpeed");
    EXPECT_EQ(std::sscanf(line("CarAcceleration").c_str(), "0-100 km/h in %f s", &f.zero_to_100), 1);
    EXPECT_EQ(std::sscanf(line("CarWings").c_str(), "Wings: take off above %d km/h", &take_off), 1);
    f.top_speed = static_cast<float>(top);
    f.take_off = static_cast<float>(take_off);
    return f;
}

TEST(CarTable, each_car_panel_page_tells_what_a_drive_of_its_car_measures) {
    // Declared before the app so that it is destroyed after it, while the app's data directory is
    // still in place.
    tp::test::ScratchDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path(), .in_memory_prefs = true});
    app.engine().scenes().load_now(2);
    for (int i = 0; i < kPoliceCarCount; ++i) {
        SCOPED_TRACE(car_settings(i).name);
        const Figures page = page_figures(app.engine(), i);
        const Figures drive = measured_drive(i);
        RecordProperty(std::string(car_settings(i).name) + "_0_100_s", std::to_string(drive.zero_to_100));
        // The limiter's speed, reached within a few per cent on the flat.
        EXPECT_LE(drive.top_speed, page.top_speed + 1.0f);
        // With the line above, a page showing 200 km/h accepts a measured top speed from 194 to
        // 201.
        EXPECT_GE(drive.top_speed, page.top_speed * 0.97f);
        EXPECT_NEAR(drive.zero_to_100, page.zero_to_100, 0.25f);
        EXPECT_GE(drive.take_off, page.take_off - 0.5f);
        // The band is wider above than below, as the speed is sampled after the change: a page
        // showing 120 accepts 119.5 to 122.
        EXPECT_LE(drive.take_off, page.take_off + 2.0f);
    }
}

// Where the wheels stand on a car (x across, z along): its children named "Wheel" or "Wheel<n>".
std::vector<glm::vec2> wheel_places(tp::GameObject& car) {
    // An empty tail passes the digit test, so plain "Wheel" counts along with "Wheel2", while a
    // name such as "WheelArch" is left out.
    std::vector<glm::vec2> at;
    for (const auto& child : car.children())
        if (child->name.rfind("Wheel", 0) == 0 &&
            std::all_of(child->name.begin() + 5, child->name.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            at.push_back({child->transform().local_position.x, child->transform().local_position.z});
    // Sorting by x, then z (held in the vec2's y), makes two cars comparable whatever order their
    // children were created in.
    std::sort(at.begin(), at.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return at;
}

TEST(CarTable, the_garage_car_and_the_driven_car_are_the_same_car) {
    tp::test::ScratchDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path(), .in_memory_prefs = true});
    tp::Engine& engine = app.engine();
    // Holds what is compared later, so that no reference to a garage object is needed once scene 2
    // is loaded.
    struct Seen {
        tp::MeshPtr body;
        tp::TexturePtr livery;
        std::vector<glm::vec2> wheels;
    };
    std::vector<Seen> garage;
    engine.scenes().load_now(1);
    for (int i = 0; i < kPoliceCarCount; ++i) {
        tp::GameObject& car =
            require(engine.scenes().find("DummyCars[" + std::to_string(i) + "]"), "garage car");
        const auto& body = *require(car.find_child("Body"), "body").get_component<tp::MeshRenderer>();
        // Pushed in index order, so garage[i] is car i when the driven cars are checked.
        garage.push_back({body.mesh, body.material.texture, wheel_places(car)});
    }
    engine.scenes().load_now(2);
    for (int i = 0; i < kPoliceCarCount; ++i) {
        const CarSettings& model = car_settings(i);
        SCOPED_TRACE(model.name);
        tp::GameObject& car =
            require(engine.scenes().find("PlayerPrefabs[" + std::to_string(i) + "]"), "car");
        const auto& body = *require(car.find_child("Body"), "body").get_component<tp::MeshRenderer>();
        const Seen& g = garage[static_cast<size_t>(i)];
        // Meshes are compared by bounds and vertex count, so the two scenes may each build their
        // own; the livery has to compare equal as a texture pointer.
        EXPECT_EQ(body.mesh->bounds_min, g.body->bounds_min);
        EXPECT_EQ(body.mesh->bounds_max, g.body->bounds_max);
        EXPECT_EQ(body.mesh->vertices.size(), g.body->vertices.size());
        EXPECT_EQ(body.material.texture, g.livery) << "one livery";
        const auto driven = wheel_places(car);
        // Checked first because two empty lists would compare equal, and cars without wheels would
        // pass the next line.
        ASSERT_EQ(driven.size(), 4u);
        EXPECT_EQ(driven, g.wheels) << "the wheels stand where the garage draws them";
        for (tp::WheelCollider* w : car.get_component<ControlsSwitcher>()->wheelColliders.value())
            EXPECT_FLOAT_EQ(w->radius(), model.shape.wheel_radius);
        const auto* hull = car.get_component<tp::BoxCollider>();
        // Only the hull's width and length are held to the table; its height is not compared here.
        EXPECT_FLOAT_EQ(hull->size.x, model.shape.size.x);
        EXPECT_FLOAT_EQ(hull->size.z, model.shape.size.z);
    }
}

}  // namespace
}  // namespace game::test
