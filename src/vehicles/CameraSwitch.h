// CameraSwitch: the gameplay HUD's camera button. Each time it becomes active it takes the views
// of the vehicle now driven (its ControlsSwitcher's Cams) into `objects` and `cams`; NextCamera()
// shows the next view and hides the others, cycling back to the first after the last.
// Depends on: platform core, render Camera, the drive's DriveEvents (its driven vehicle),
// ControlsSwitcher.
// Limits: both lists must have at least as many slots as the vehicle has cameras; views beyond a
// list's slots are left out with one log line. Empty entries are skipped.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Inspect.h"

namespace tp {
class GameObject;
}

namespace game {

class DriveEvents;
class ControlsSwitcher;

class CameraSwitch : public tp::Component, public tp::Inspectable {
public:
    std::vector<tp::GameObject*> objects;  // the views to cycle
    std::vector<tp::GameObject*> cams;     // whose Camera is switched; same indices as objects
    int currentActiveObject = 0;
    const DriveEvents* drive = nullptr;  // whose driven vehicle's views are taken
    ControlsSwitcher* controlsSwitcher = nullptr;

    void on_enable() override;
    void NextCamera();

    void inspect(std::vector<tp::StateField>& out) const override;
};

}  // namespace game
