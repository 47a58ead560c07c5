#include "platform/core/Input.h"

namespace tp {

InputId Input::id(std::string_view name) {
    if (auto it = ids_.find(name); it != ids_.end()) return InputId{it->second};
    const auto index = static_cast<uint32_t>(states_.size());
    ids_.emplace(std::string(name), index);
    states_.emplace_back();
    return InputId{index};
}

InputId Input::find(std::string_view name) const {
    auto it = ids_.find(name);
    return it == ids_.end() ? InputId{} : InputId{it->second};
}

void Input::set_button_held(std::string_view button, bool held) {
    const InputId b = id(button);
    State& s = at(b);
    if (held && !s.button_held && !s.button_down_queued) {
        s.button_down_queued = true;
        buttons_down_queued_.push_back(b);
    }
    s.button_held = held;
}

std::vector<std::string> Input::begin_frame() {
    for (InputId k : down_) at(k).key_down = false;
    down_.clear();
    for (InputId k : queued_down_) {
        if (!at(k).key_down) down_.push_back(k);
        at(k).key_down = true;
    }
    queued_down_.clear();
    for (InputId b : buttons_down_) at(b).button_down = false;
    buttons_down_.swap(buttons_down_queued_);
    buttons_down_queued_.clear();
    for (InputId b : buttons_down_) {
        at(b).button_down_queued = false;
        at(b).button_down = true;
    }
    drag_ = queued_drag_;
    queued_drag_ = glm::vec2(0.0f);
    scroll_ = queued_scroll_;
    queued_scroll_ = 0.0f;
    std::vector<std::string> presses;
    presses.swap(queued_presses_);
    return presses;
}

}  // namespace tp
