// FlightReadout: the HUD's altitude and heading in flight. Each frame it looks at the driven
// vehicle (what `vehicle` answers) and, while it flies, shows the object `shown` with `text`
// reading "ALT 84 m  HDG 045 NE": metres above the ground plane and the compass heading of its
// nose (0 north, +Z; 90 east, +X), in whole numbers; on the road or with no vehicle it hides it.
// The text changes only when a number does. Depends on ui Text, ControlsSwitcher.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {
class GameObject;
class Text;
}  // namespace tp

namespace game {

class ControlsSwitcher;

class FlightReadout : public tp::Component {
public:
    std::function<tp::GameObject*()> vehicle;  // the driven vehicle now, or null
    tp::GameObject* shown = nullptr;           // the read-out, shown only in flight
    tp::Text* text = nullptr;                  // its words

    // The words for an altitude (metres) and a heading (degrees, any turn).
    static std::string reading(float altitude, float heading);

    void update() override;

private:
    int altitude_ = -1000000, heading_ = -1;
    tp::ComponentLookup<ControlsSwitcher> switcher_;
};

}  // namespace game
