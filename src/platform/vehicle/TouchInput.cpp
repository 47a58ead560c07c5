#include "platform/vehicle/TouchInput.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace tp {

namespace {
// Writes only changes, so an idle HUD control leaves the axis to the keyboard and the runner.
void write_axis(Input& in, const std::string& name, float before, float now) {
    if (now != before) in.set_axis(name, now);
}
}  // namespace

void VirtualAxis::update() {
    Input& in = engine().input();
    float target = 0.0f;
    if (!positive_button.empty() && in.button_held(positive_button)) target += 1.0f;
    if (!negative_button.empty() && in.button_held(negative_button)) target -= 1.0f;
    const float before = value_;
    if (sensitivity <= 0.0f) {
        value_ = target;
    } else {
        const float step = sensitivity * time().unscaled_delta_time;
        value_ += std::clamp(target - value_, -step, step);
    }
    write_axis(in, axis_name, before, value_);
}

void VirtualAxis::on_disable() {
    write_axis(engine().input(), axis_name, value_, 0.0f);
    value_ = 0.0f;
}

void VirtualJoystick::set_offset(glm::vec2 pixels) {
    glm::vec2 p = radius > 0.0f ? pixels / radius : glm::vec2(0.0f);
    const float len = glm::length(p);
    if (len > 1.0f) p /= len;
    position_ = p;
}

void VirtualJoystick::update() {
    Input& in = engine().input();
    write_axis(in, horizontal_axis, written_.x, position_.x);
    if (use_vertical) write_axis(in, vertical_axis, written_.y, position_.y);
    written_ = position_;
}

void VirtualJoystick::on_disable() {
    Input& in = engine().input();
    write_axis(in, horizontal_axis, written_.x, 0.0f);
    if (use_vertical) write_axis(in, vertical_axis, written_.y, 0.0f);
    position_ = written_ = glm::vec2(0.0f);
}

}  // namespace tp
