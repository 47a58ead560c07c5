/*
 * Refreshes last_ even when the object has no car; a throttle of -0.4 reaches move() as 0 and
 * -0.4.
 */
#include "platform/vehicle/CarUserControl.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/CarController.h"

namespace tp {

void CarUserControl::fixed_update() {
    // Later changes to names have no effect.
    if (!ids_) ids_ = vehicle_input_ids(engine().input(), names);
    last_ = read_vehicle_controls(engine().input(), *ids_);
    CarController* car = car_.on(game_object());
    if (!car) return;
    car->move(last_.steer, std::max(0.0f, last_.throttle), std::min(0.0f, last_.throttle), last_.handbrake);
}

}  // namespace tp
