/*
 * Brings a car that fell into water back to the nearest respawn point behind a black screen.
 * DroppedIntoWater starts a routine that freezes the car, waits, calls ReSpawn to move and release
 * it, waits again and clears the screen. The respawingOnce flag spans the whole routine, so
 * further calls in that time are ignored.
 */
#include "flow/Respawn.h"

#include <algorithm>
#include <string>

#include <glm/glm.hpp>

#include "game/DriveEvents.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {
tp::GameObject* driven_car(tp::Engine& engine) {
    const DriveEvents* drive = DriveEvents::of(engine);
    return drive ? drive->driven_vehicle() : nullptr;
}
}  // namespace

// Unfreezing clears every constraint on the body, not just those set by freezing.
void set_car_frozen(tp::GameObject* car, bool frozen) {
    if (!car) return;
    if (auto* body = car->get_component<tp::Rigidbody>())
        body->set_constraints(frozen ? tp::RigidbodyConstraints::FreezeAll : tp::RigidbodyConstraints::None);
}

void Respawn::DroppedIntoWater() {
    if (respawingOnce) return;
    respawingOnce = true;
    start_routine(routine());
}

tp::Routine Respawn::routine() {
    if (BlackScreen) BlackScreen->set_active(true);
    // The freeze is lifted inside ReSpawn, not here, so the car is free again while the screen is
    // still black.
    set_car_frozen(driven_car(engine()), true);
    co_await tp::wait_seconds(kBlackBefore);
    ReSpawn();
    co_await tp::wait_seconds(kBlackAfter);
    if (BlackScreen) BlackScreen->set_active(false);
    respawingOnce = false;
}

void Respawn::ReSpawn() {
    tp::GameObject* car = driven_car(engine());
    if (!car) return;
    const glm::vec3 here = car->transform().position();
    // n also bounds the index into Dist, so the cap must stay ahead of the loop.
    const size_t n = std::min(Respawn_Objects.size(), static_cast<size_t>(kMaxPoints));
    if (Respawn_Objects.size() > n)
        tp::log("carSelection: only the first " + std::to_string(kMaxPoints) + " respawn points are used");
    int best = -1;
    for (size_t i = 0; i < n; ++i) {
        if (!Respawn_Objects[i]) continue;
        Dist[i] = glm::distance(here, Respawn_Objects[i]->transform().position());
        // The strict comparison keeps the earlier point on a tie: distances 12, 5 and 5 pick index
        // 1.
        if (best < 0 || Dist[i] < Dist[static_cast<size_t>(best)]) best = static_cast<int>(i);
    }
    if (best >= 0) {
        tp::GameObject* point = Respawn_Objects[static_cast<size_t>(best)];
        car->transform().set_position(point->transform().position());
        // Face along the bank, as the point is laid out, rather than back into the water.
        car->transform().set_rotation(point->transform().rotation());
    } else {
        tp::log("carSelection: no respawn point; the car stays where it fell");
    }
    // This runs even when no point was found, so the car is released either way. Zeroing both
    // velocities keeps the speed of the fall from carrying on at the new place.
    if (auto* body = car->get_component<tp::Rigidbody>()) {
        body->set_kinematic(false);
        body->set_constraints(tp::RigidbodyConstraints::None);
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
    }
}

}  // namespace game
