// Speedometer: the HUD's speed read-out. Each frame it writes the speed of the driven vehicle
// (what `vehicle` answers: the scene hands it the gameplay controller's Player, car or aeroplane)
// into the Text on its own object, in km/h, rounded to a whole number: "87 km/h". With no vehicle
// it reads "0 km/h". Depends on ui Text, physics Rigidbody.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {
class GameObject;
class Rigidbody;
class Text;
}  // namespace tp

namespace game {

class Speedometer : public tp::Component {
public:
    static constexpr float kKmhPerUnit = 3.6f;  // a world unit is a metre

    int shown_kmh() const { return shown_; }

    std::function<tp::GameObject*()> vehicle;  // the driven vehicle now, or null

    void update() override;

private:
    int shown_ = -1;
    tp::ComponentLookup<tp::Rigidbody> body_;
    tp::ComponentLookup<tp::Text> text_;
};

}  // namespace game
