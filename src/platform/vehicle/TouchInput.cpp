/*
 * Turns HUD button and stick state into writes on the engine's input axes, comparing each new
 * value with the control's own previous one. Ids are looked up on first use and kept, so renaming
 * an axis or button afterwards has no effect.
 */
#include "platform/vehicle/TouchInput.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace tp {

namespace {
// Writes only changes, so an idle HUD control leaves the axis to the keyboard and the runner.
void write_axis(Input& in, InputId axis, float before, float now) {
    if (now != before) in.set_axis(axis, now);
}
}  // namespace

void VirtualAxis::find_ids() {
    if (have_ids_) return;
    have_ids_ = true;
    Input& in = engine().input();
    axis_ = in.id(axis_name);
    if (!positive_button.empty()) positive_ = in.id(positive_button);
    if (!negative_button.empty()) negative_ = in.id(negative_button);
}

void VirtualAxis::update() {
    find_ids();
    Input& in = engine().input();
    float target = 0.0f;
    if (positive_ && in.button_held(positive_)) target += 1.0f;
    // Both buttons held at once cancel to 0.
    if (negative_ && in.button_held(negative_)) target -= 1.0f;
    const float before = value_;
    if (sensitivity <= 0.0f) {
        value_ = target;
    } else {
        const float step = sensitivity * time().unscaled_delta_time;
        // The step is cut to the distance left, which prevents overshoot: at sensitivity 3 and a
        // 0.1 s frame the step is 0.3, yet 0.9 moves only to 1.0.
        value_ += std::clamp(target - value_, -step, step);
    }
    write_axis(in, axis_, before, value_);
}

void VirtualAxis::on_disable() {
    find_ids();
    write_axis(engine().input(), axis_, value_, 0.0f);
    value_ = 0.0f;
}

void VirtualJoystick::set_offset(glm::vec2 pixels) {
    glm::vec2 p = radius > 0.0f ? pixels / radius : glm::vec2(0.0f);
    const float len = glm::length(p);
    // Beyond the rim only the direction counts: (300, 400) pixels at radius 100 gives (3, 4),
    // length 5, and so (0.6, 0.8).
    if (len > 1.0f) p /= len;
    position_ = p;
}

void VirtualJoystick::find_ids() {
    if (have_ids_) return;
    have_ids_ = true;
    horizontal_ = engine().input().id(horizontal_axis);
    vertical_ = engine().input().id(vertical_axis);
}

void VirtualJoystick::update() {
    find_ids();
    Input& in = engine().input();
    write_axis(in, horizontal_, written_.x, position_.x);
    if (use_vertical) write_axis(in, vertical_, written_.y, position_.y);
    written_ = position_;
}

void VirtualJoystick::on_disable() {
    find_ids();
    Input& in = engine().input();
    write_axis(in, horizontal_, written_.x, 0.0f);
    if (use_vertical) write_axis(in, vertical_, written_.y, 0.0f);
    position_ = written_ = glm::vec2(0.0f);
}

}  // namespace tp
