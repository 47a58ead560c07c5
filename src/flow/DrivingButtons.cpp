/*
 * Works on the driven car through the session pointer, fetching the car's parts anew on each
 * press, so nothing here needs updating when the car changes.
 */
#include "flow/DrivingButtons.h"

#include <glm/glm.hpp>

#include "flow/GameplaySession.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/AeroplaneController.h"
#include "vehicles/ControlsSwitcher.h"
#include "vehicles/policeSirens.h"

namespace game {

// Pitch and roll go to zero while the heading is kept and turned: a car facing 80 degrees ends at
// 90.
void DrivingButtons::ResetPlayer() {
    if (!session) return;
    session->play_click();
    tp::GameObject* car = session->driven_car();
    if (!car) return;
    tp::Transform& t = car->transform();
    const glm::vec3 e = t.euler_angles();
    t.set_euler_angles({0.0f, e.y + kResetTurnDegrees, 0.0f});
    const glm::vec3 p = t.position();
    t.set_position({p.x, p.y + kResetLift, p.z});
}

void DrivingButtons::Booster() {
    ControlsSwitcher* cs = session ? session->switcher() : nullptr;
    if (!cs) return;
    // The flame's visibility is the record of the boost: hidden means this press turns it on
    // (power 20), visible means off (17).
    const bool on = !(cs->Boost && cs->Boost->active_in_hierarchy());
    if (cs->Boost) cs->Boost->set_active(on);
    if (auto* plane = cs->_apController) plane->max_engine_power = on ? kBoostPower : kCruisePower;
}

void DrivingButtons::Fly() {
    if (ControlsSwitcher* cs = session ? session->switcher() : nullptr) cs->Fly();
}

void DrivingButtons::SirenSet() {
    if (game::policeSirens* sirens = session ? session->sirens() : nullptr) sirens->AlarmSet();
}

}  // namespace game
