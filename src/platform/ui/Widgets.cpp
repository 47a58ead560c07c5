/*
 * Blinks an Image's alpha from a phase that wraps once per period.
 */
#include "platform/ui/Widgets.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace tp {

void Animator::update() {
    phase_ = std::fmod(phase_ + time().delta_time / period, 1.0f);
    if (auto* img = game_object().get_component<Image>())
        img->color.a = phase_ < 0.5f ? 1.0f : 0.25f;
}

void Animator::on_disable() {
    // A blink stopped in its dim half would otherwise stay at 0.25.
    if (auto* img = game_object().get_component<Image>()) img->color.a = 1.0f;
}

}  // namespace tp
