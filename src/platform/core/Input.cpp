#include "platform/core/Input.h"

namespace tp {

void Input::set_key_held(std::string_view key, bool held) {
    if (held)
        held_.emplace(key);
    else if (auto it = held_.find(key); it != held_.end())
        held_.erase(it);
}

void Input::set_button_held(std::string_view button, bool held) {
    if (held) {
        if (buttons_held_.emplace(button).second) buttons_down_queued_.emplace(button);
    } else if (auto it = buttons_held_.find(button); it != buttons_held_.end()) {
        buttons_held_.erase(it);
    }
}

std::vector<std::string> Input::begin_frame() {
    down_.clear();
    for (auto& k : queued_down_) down_.insert(std::move(k));
    queued_down_.clear();
    buttons_down_.swap(buttons_down_queued_);
    buttons_down_queued_.clear();
    drag_ = queued_drag_;
    queued_drag_ = glm::vec2(0.0f);
    scroll_ = queued_scroll_;
    queued_scroll_ = 0.0f;
    std::vector<std::string> presses;
    presses.swap(queued_presses_);
    return presses;
}

bool Input::key_down(std::string_view key) const { return down_.find(key) != down_.end(); }
bool Input::key_held(std::string_view key) const { return held_.find(key) != held_.end() || key_down(key); }

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::button_held(std::string_view button) const { return buttons_held_.find(button) != buttons_held_.end(); }
bool Input::button_down(std::string_view button) const { return buttons_down_.find(button) != buttons_down_.end(); }

}  // namespace tp
