// Test world for the physics and vehicle tests: an engine with one live, empty scene, stepped in
// 1/60 s frames on the virtual clock, and builders for ground, ramps and a four-wheeled car.
#pragma once

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "support/Require.h"

namespace tp::testing {

// Owns its engine, so fixtures share no state, and the references handed out by the builders end
// with the fixture. Scene and world are looked up on each call instead of being stored.
class PhysicsFixture {
public:
    PhysicsFixture() {
        engine.scenes().register_scene({0, "test", {}});
        engine.scenes().load_now(0);
    }

    Scene& scene() { return tp::test::require(engine.scenes().active(), "loaded scene"); }
    PhysicsWorld& world() { return PhysicsWorld::of(scene()); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.0 / 60.0);
    }
    // Rounds to the nearest whole frame, so a product just under a whole number does not lose one:
    // 0.3 s gives 18 frames. Meant for times of zero or more.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    GameObject& box(const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
        GameObject& o = scene().create_object(name);
        o.transform().local_position = position;
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.is_trigger = trigger;
        return o;
    }

    // One unit thick and centred at -0.5, which puts the top face at y 0; the expected heights in
    // the tests count from there.
    GameObject& ground(float size = 2000.0f) { return box("Ground", {0, -0.5f, 0}, {size, 1, size}); }

    // A box with a Rigidbody added, which makes it dynamic; box() alone leaves a static collider.
    GameObject& body(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f),
                     float mass = 1.0f) {
        GameObject& o = box(name, position, size);
        o.add_component<Rigidbody>().set_mass(mass);
        return o;
    }

    // Plain pointers into objects the scene owns; they must not outlive the fixture.
    struct Car {
        GameObject* root = nullptr;
        Rigidbody* body = nullptr;
        WheelCollider* wheels[4] = {};
    };

    // A car whose wheels rest half way down their travel: origin 0.2 above the road at rest.
    Car car(glm::vec3 position, float mass = 1200.0f, JointSpring spring = {35000.0f, 4500.0f, 0.5f}) {
        Car c;
        c.root = &scene().create_object("Car");
        c.root->transform().local_position = position;
        auto& shell = c.root->add_component<BoxCollider>();
        // The shell spans 0.2 to 0.8 above the origin. At rest that leaves 0.4 of air under it, so
        // the wheels carry the car.
        shell.size = {1.8f, 0.6f, 4.0f};
        shell.center = {0.0f, 0.5f, 0.0f};
        c.body = &c.root->add_component<Rigidbody>();
        c.body->set_mass(mass);
        c.body->set_center_of_mass({0.0f, 0.1f, 0.0f});
        // Front left, front right, rear left, rear right, with +Z as forward. Tests steer wheels 0
        // and 1 and rely on this order. At rest a mount is 0.5 above the road: 0.35 of radius plus
        // 0.15 of remaining travel.
        const glm::vec3 spots[4] = {
            {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            GameObject& w = c.root->add_child("Wheel" + std::to_string(i));
            w.transform().local_position = spots[i];
            auto& wc = w.add_component<WheelCollider>();
            wc.set_radius(0.35f);
            wc.set_suspension_distance(0.3f);
            wc.set_suspension_spring(spring);
            c.wheels[i] = &wc;
        }
        return c;
    }

    Engine engine;
};

}  // namespace tp::testing
