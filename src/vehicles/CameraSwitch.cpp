/*
 * Copies the driven vehicle's views into slots of fixed number, then shows one slot at a time.
 * NextCamera() works on those copies and never asks the vehicle again, so on_enable() has to run
 * after a change of vehicle.
 */
#include "vehicles/CameraSwitch.h"

#include "game/DriveEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Rendering.h"
#include "vehicles/ControlsSwitcher.h"

namespace game {

void CameraSwitch::on_enable() {
    tp::GameObject* vehicle = drive ? drive->driven_vehicle() : nullptr;
    if (!vehicle) return;
    controlsSwitcher = vehicle->get_component<ControlsSwitcher>();
    // A missing drive, vehicle or switcher ends the call early, and both lists keep the views they
    // had.
    if (!controlsSwitcher) return;
    const auto& views = controlsSwitcher->Cams;
    if (views.size() > objects.size() || views.size() > cams.size())
        tp::log("CameraSwitch: " + std::to_string(views.size()) + " vehicle cameras but " +
                std::to_string(objects.size()) + " view slots");
    for (size_t i = 0; i < views.size(); ++i) {
        if (i < objects.size()) objects[i] = views[i];
        if (i < cams.size()) cams[i] = views[i];
    }
}

void CameraSwitch::NextCamera() {
    int next = currentActiveObject + 1;
    // With 3 slots, index 2 gives 3 and wraps to 0. An empty list also gives 0, and the loop then
    // does nothing.
    if (next >= static_cast<int>(objects.size())) next = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const bool shown = static_cast<int>(i) == next;
        if (objects[i]) objects[i]->set_active(shown);
        if (i < cams.size() && cams[i])
            if (auto* camera = cams[i]->get_component<tp::Camera>()) camera->set_enabled(shown);
    }
    currentActiveObject = next;
}

void CameraSwitch::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"view", std::to_string(currentActiveObject)});
}

}  // namespace game
