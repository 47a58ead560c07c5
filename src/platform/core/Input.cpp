/*
 * Turns what the host feeds between frames into a state that holds still for one frame. Each name
 * is given an index once, and that index reaches its entry in both states_ and names_. Host calls
 * fill queues, and begin_frame() drops the previous frame's presses, then moves the queues over.
 * Held flags and axes skip the queues and change at once.
 */
#include "platform/core/Input.h"

namespace tp {

InputId Input::id(std::string_view name) {
    if (auto it = ids_.find(name); it != ids_.end()) return InputId{it->second};
    // The size before growing is the new index; entry 0 already exists, so the first name gets 1.
    const auto index = static_cast<uint32_t>(states_.size());
    ids_.emplace(std::string(name), index);
    names_.emplace_back(name);
    states_.emplace_back();
    return InputId{index};
}

InputId Input::find(std::string_view name) const {
    auto it = ids_.find(name);
    return it == ids_.end() ? InputId{} : InputId{it->second};
}

void Input::set_button_held(std::string_view button, bool held) {
    const InputId b = id(button);
    // Taken after id(), which may grow states_ and move its entries.
    State& s = at(b);
    // A tap shorter than a frame still counts: held true then false before begin_frame() leaves
    // the press queued, so button_down reads true while button_held reads false.
    if (held && !s.button_held && !s.button_down_queued) {
        s.button_down_queued = true;
        buttons_down_queued_.push_back(b);
    }
    s.button_held = held;
}

std::vector<Handle<Component>> Input::begin_frame() {
    for (InputId k : down_) at(k).key_down = false;
    down_.clear();
    for (InputId k : queued_down_) {
        // A key queued twice in one frame enters down_ once.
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
    // Drags add up between frames: (3,0) and (2,1) read as (5,1), then start again from zero.
    queued_drag_ = glm::vec2(0.0f);
    scroll_ = queued_scroll_;
    queued_scroll_ = 0.0f;
    std::vector<Handle<Component>> presses;
    presses.swap(queued_presses_);
    return presses;
}

std::vector<std::string> Input::queued_keys_down() const {
    std::vector<std::string> out;
    for (InputId k : queued_down_) out.push_back(names_[k.index]);
    return out;
}

std::set<std::string, std::less<>> Input::held_keys() const {
    std::set<std::string, std::less<>> out;
    for (size_t i = 1; i < states_.size(); ++i)
        if (states_[i].key_held) out.insert(names_[i]);
    return out;
}

std::map<std::string, float, std::less<>> Input::axes() const {
    std::map<std::string, float, std::less<>> out;
    for (size_t i = 1; i < states_.size(); ++i)
        if (states_[i].axis_set) out.emplace(names_[i], states_[i].axis);
    return out;
}

std::set<std::string, std::less<>> Input::held_buttons() const {
    std::set<std::string, std::less<>> out;
    for (size_t i = 1; i < states_.size(); ++i)
        if (states_[i].button_held) out.insert(names_[i]);
    return out;
}

std::set<std::string, std::less<>> Input::queued_buttons_down() const {
    std::set<std::string, std::less<>> out;
    for (InputId b : buttons_down_queued_) out.insert(names_[b.index]);
    return out;
}

}  // namespace tp
