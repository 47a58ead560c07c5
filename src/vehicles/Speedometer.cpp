/*
 * Polls the driven vehicle's speed, converts it to whole km/h and touches the text only on a
 * change.
 */
#include "vehicles/Speedometer.h"

#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"

namespace game {

void Speedometer::update() {
    float speed = 0.0f;
    if (tp::GameObject* driven = vehicle ? vehicle() : nullptr)
        if (const auto* body = body_.on(*driven)) speed = body->speed();
    // 25 units/s gives 90. As shown_ starts at -1, even a first 0 is written.
    const int kmh = static_cast<int>(std::lround(speed * kKmhPerUnit));
    if (kmh == shown_) return;  // the text changes only when the number does
    shown_ = kmh;
    if (auto* text = text_.on(game_object())) text->text = std::to_string(kmh) + " km/h";
}

}  // namespace game
